#include "cli/Cli.h"

#include "cli/CliCommands.h"
#include "context/CoreContext.h"
#include "support/Version.h"
#include "support/Errors.h"

#include <exception>

namespace ordexa {

namespace {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args, std::ostream& out);
};

const Command kCommands[] = {
    {"xy", "xy FILE                  print the numbers of a plain-text/CSV file as X<TAB>Y lines",
     &runXyCommand},
    {"tree", "tree FILE                print the items of a document, one line each", &runTreeCommand},
    {"wave", "wave FILE [PATH]         print the display wave of a region as X<TAB>Y lines", &runWaveCommand},
    {"convert",
     "convert IN OUT [--binary] [--order LABEL] [--normalize]  save IN (any readable file, .itx and tables "
     "included) as a native .exp document, .xps region or .xpd scan",
     &runConvertCommand},
    {"measure", "measure OUT [--set KEY=VALUE]... [--sweeps N]  measure a new region with the simulator",
     &runMeasureCommand},
    {"fit", "fit FILE PATH [OPTIONS]  fit a region (--model FIT, --method quad|simplex|lm, --out OUT)",
     &runFitCommand},
    {"process", "process FILE PATH OP [VALUE...] [--out OUT]  a data operation on a region (smooth, multiply, ...)",
     &runProcessCommand},
    {"export", "export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6] [--names] [--force]  write the item "
               "at PATH as Igor Text or a table",
     &runExportCommand},
    {"plugins", "plugins                  list the plug-ins found, their functions and parameters",
     &runPluginsCommand},
    {"scan",
     "scan FILE PATH [--point POL AZ | --values [--expr TEXT]] [--region R]  the grid, a point or all values",
     &runScanCommand},
    {"image",
     "image FILE PATH [--region R] [--projection 0..6] [--size W H] [--palette N] [--out OUT.png] [--values OUT.txt]"
     "  a scan's image",
     &runImageCommand},
};

void printHelp(std::ostream& out) {
    out << "usage: ordexa-cli COMMAND [ARGS]\n\n"
           "  --version          print the program version\n"
           "  --help             print this text\n";
    for (const Command& c : kCommands)
        out << "  " << c.usage << "\n";
}

// One line, whatever the message holds.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
        try {
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()), out);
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
        status = runCli(args, out, err);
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
