#include "cli/Cli.h"

#include "cli/CliCommands.h"
#include "context/CoreContext.h"
#include "support/Version.h"
#include "support/Errors.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace ordexa {

namespace {

// `usage` is the synopsis, two or more blanks, then what the command does: the help aligns the two.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

const Command kCommands[] = {
    {"xy", "xy FILE                  print a plain-text/CSV table as open reads it, X<TAB>Y lines per curve",
     &runXyCommand},
    {"tree", "tree FILE [--paths]  print the items of a document, one line each; --paths adds each item's PATH",
     &runTreeCommand},
    {"wave", "wave FILE [PATH]         print the display wave of a region as X<TAB>Y lines", &runWaveCommand},
    {"convert",
     "convert IN OUT [--binary [--lossy]] [--order LABEL] [--normalize]  save IN (any readable file, .itx and "
     "tables included) as a native .exp document, .xps region or .xpd scan; a binary form that would drop data "
     "is refused unless --lossy",
     &runConvertCommand},
    {"measure",
     "measure OUT [--set KEY=VALUE]... [--sweeps N] [--quiet]  measure a new region with the simulator; "
     "the status lines go to standard error, --quiet drops them",
     &runMeasureCommand},
    {"measure-scan",
     "measure-scan OUT.exp [--kind angle|cis] [--set KEY=VALUE]... [--region-set KEY=VALUE]... [--sweeps N] "
     "[--quiet]  measure a new angle map or photon-energy scan with the simulated instruments; --set takes the "
     "scan's keys (azStart, azEnd, azStep, azBS, polStart, polEnd, polStep, polBS, frm_N), --region-set the "
     "region's; OUT.exp is rewritten after every point; SIGINT or SIGTERM stop the run and keep what was "
     "measured",
     &runMeasureScanCommand},
    {"fit", "fit FILE PATH [OPTIONS]  fit a region (--model FIT, --method quad|simplex|lm, --out OUT)",
     &runFitCommand},
    {"fit-scan",
     "fit-scan FILE PATH [OPTIONS]  fit every point of a scan on all cores (--region R, --model FIT, --method "
     "lm|quad|simplex, --start model|neighbour, --threads N, --polar FROM TO, --azimuth FROM TO, --out OUT, "
     "--fits FITSFILE)",
     &runFitScanCommand},
    {"process", "process FILE PATH OP [VALUE...] [--out OUT]  a data operation on a region (smooth, multiply, ...)",
     &runProcessCommand},
    {"export", "export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6|nexus] [--names] [--force] [--compress]  "
               "write the item at PATH as Igor Text, a table or a NeXus (NXmpes) file",
     &runExportCommand},
    {"copy", "copy FILE PATH...         print the items at the paths as the window's Copy puts them on the clipboard",
     &runCopyCommand},
    {"paste",
     "paste FILE TARGET CLIP|- [--after] [--out OUT]  paste the items CLIP holds (what copy printed; - for standard "
     "input) into TARGET, or after it with --after, as the window's Paste does; prints each new item's PATH",
     &runPasteCommand},
    {"move",
     "move FILE PATH (--to TARGET [--copy] [--notes|--no-notes] | --up | --down) [--out OUT]  drop the item on "
     "TARGET as a drag in the tree does (--copy copies), or move the items one place up or down among their "
     "siblings (Alt+Up/Down; several PATHs); prints the PATHs after the move",
     &runMoveCommand},
    {"plugins", "plugins                  list the plug-ins found, their functions and parameters",
     &runPluginsCommand},
    {"scan",
     "scan FILE PATH [--point POL AZ | --values [--expr TEXT]] [--region R]  the grid, a point or all values",
     &runScanCommand},
    {"scan-setup",
     "scan-setup FILE PATH [--clear] [--set KEY=VALUE]... [--polar-title TEXT] [--azimuth-title TEXT] [--accept] "
     "[--out OUT]  what the scan set-up view does, in this order: Clear, set-up keys typed in (azStart, azEnd, "
     "azStep, azBS, polStart, polEnd, polStep, polBS, prm1..prm9, frm_N; refused while the set-up is accepted, as "
     "a scan read from a file is), the axis captions, Accept; each a step, printed by name",
     &runScanSetupCommand},
    {"scan-process",
     "scan-process FILE PATH OP [VALUE...] [--region R] [--point POL AZ] [--out OUT]  an operation of the scan "
     "region view on a scan's spectra (reinterpolate, smooth, equidistant, offset-mesh, offset-to-zero, "
     "offset-point, divide-by-mesh, correct-from, set-range, copy-range) on the current region at the cursor "
     "unless chosen; prints the step and how many spectra changed",
     &runScanProcessCommand},
    {"image",
     "image FILE PATH [--region R] [--projection 0..6] [--size W H] [--palette N] [--out OUT.png] [--values OUT.txt]"
     "  a scan's image",
     &runImageCommand},
};

struct UsageParts {
    std::string synopsis;
    std::string description;
};

UsageParts splitUsage(const char* usage) {
    const std::string text = usage;
    const std::size_t gap = text.find("  ");
    if (gap == std::string::npos)
        return {text, {}};
    return {text.substr(0, gap), text.substr(text.find_first_not_of(' ', gap))};
}

constexpr const char* kPathHelp =
    "A PATH names an item from the document's top: every ancestor in brackets, then the item's title,\n"
    "separated by backslashes, e.g. \"[My sample]\\[Folder]\\C 1s\"; a title that siblings share takes\n"
    "its position among them, \"C 1s[2]\". `ordexa-cli tree FILE --paths` prints the path of every item.\n"
    "Quote paths in the shell: they hold brackets, blanks and backslashes.\n";

void printHelp(std::ostream& out) {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"--version", "print the program version"},
        {"--help", "print this text"},
        {"COMMAND --help", "print the usage of one command"},
    };
    for (const Command& c : kCommands) {
        UsageParts parts = splitUsage(c.usage);
        rows.emplace_back(std::move(parts.synopsis), std::move(parts.description));
    }
    // Synopses longer than this get their description on a line of its own.
    constexpr std::size_t kColumn = 30;
    out << "usage: ordexa-cli COMMAND [ARGS]\n\n";
    for (const auto& [synopsis, description] : rows) {
        out << "  " << synopsis;
        if (synopsis.size() < kColumn)
            out << std::string(kColumn - synopsis.size(), ' ');
        else
            out << "\n  " << std::string(kColumn, ' ');
        out << "  " << description << "\n";
    }
    out << "\n" << kPathHelp;
}

void printCommandHelp(const Command& c, std::ostream& out) {
    const UsageParts parts = splitUsage(c.usage);
    out << "usage: ordexa-cli " << parts.synopsis << "\n\n" << parts.description << "\n";
    const std::string_view synopsis = parts.synopsis;
    if (synopsis.find("PATH") != std::string_view::npos)
        out << "\n" << kPathHelp;
}

// One line, whatever the message holds.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

int runCli(CoreContext& core, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        printHelp(err);
        return 2;
    }
    const std::string& name = args[0];
    if (name == "--version") {
        out << "ordexa-cli " << programVersion() << "\n";
        return 0;
    }
    if (name == "--help" || name == "help") {
        printHelp(out);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (name != c.name)
            continue;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
            printCommandHelp(c, out);
            return 0;
        }
        try {
            TWorkspace workspace(core);
            return c.run(workspace, rest, out, err);
        } catch (const std::exception& e) {
            out.flush();
            err << "error: " << oneLine(e.what()) << "\n";
            return 1;
        }
    }
    err << "error: unknown command \"" << oneLine(name) << "\" (ordexa-cli --help lists the commands)\n";
    return 2;
}

int runCliProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int status = 0;
    try {
        CoreContext core(CoreRole::Batch);
        status = runCli(core, args, out, err);
        out.flush();
        core.finish();
    } catch (const std::exception& e) {
        // Start-up or exit: the settings could not be read or written back.
        out.flush();
        err << "error: " << oneLine(e.what()) << "\n";
        return status ? status : 1;
    }
    return status;
}

} // namespace ordexa
