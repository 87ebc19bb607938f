// ordexa-cli scan-setup and scan-process: what the scan set-up view (Clear, typed set-up, axis
// captions, Accept) and the scan region view's operations do to a scan, each through the workspace's
// action for it, one step of the document's history; --out saves the document. Nothing is written
// unless every action asked for was done.
#include "cli/CliCommands.h"

#include "acquisition/ScanLimits.h"
#include "data/CommandStack.h"
#include "data/ScanSetup.h"
#include "data/XPD.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "workspace/ItemKeys.h"
#include "workspace/ScanOperationNames.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <optional>

namespace ordexa {

namespace {

constexpr const char* kSetupUsage =
    "usage: ordexa-cli scan-setup FILE PATH [--clear] [--set KEY=VALUE]... [--polar-title TEXT] "
    "[--azimuth-title TEXT] [--accept] [--out OUT]";
const std::string kProcessUsage = std::string("usage: ordexa-cli scan-process FILE PATH OPERATION [VALUE...] "
                                              "[--region R] [--point POL AZ] [--out OUT]; ") +
                                  kScanOperationNames;

const std::string& valueOf(const std::vector<std::string>& args, std::size_t i, const std::string& usage) {
    if (i + 1 >= args.size())
        throw EOrdexaError(args[i] + " needs a value; " + usage);
    return args[i + 1];
}

int wholeNumberOf(const std::string& text, const char* what, const std::string& usage) {
    int v = 0;
    if (!tryParseInt(text, v))
        throw EOrdexaError(std::string(what) + " must be a whole number, not \"" + text + "\"; " + usage);
    return v;
}

TXPD& openScan(TWorkspace& workspace, const std::string& file, const std::string& path) {
    TExperimentItem& document = workspace.open(file);
    if (path.empty()) {
        auto* scan = dynamic_cast<TXPD*>(&document);
        if (!scan)
            throw EOrdexaError("\"" + document.Title + "\" is not a scan");
        return *scan;
    }
    return workspace.scanAt(path);
}

void save(TWorkspace& workspace, TXPD& scan, const std::string& target) {
    if (!target.empty())
        workspace.save(workspace.documentOf(scan), std::filesystem::absolute(target), TSaveForm::text);
}

} // namespace

int runScanSetupCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                        std::ostream&) {
    std::vector<std::string> positional;
    TKeyValues keys;
    std::optional<std::string> polarTitle, azimuthTitle;
    bool accept = false, clear = false;
    std::string target;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--set") {
            const std::string& kv = valueOf(args, i++, kSetupUsage);
            const std::size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw EOrdexaError("--set takes KEY=VALUE, not \"" + kv + "\"");
            keys.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--polar-title") {
            polarTitle = valueOf(args, i++, kSetupUsage);
        } else if (a == "--azimuth-title") {
            azimuthTitle = valueOf(args, i++, kSetupUsage);
        } else if (a == "--accept") {
            accept = true;
        } else if (a == "--clear") {
            clear = true;
        } else if (a == "--out") {
            target = valueOf(args, i++, kSetupUsage);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || (keys.empty() && !polarTitle && !azimuthTitle && !accept && !clear))
        throw EOrdexaError(kSetupUsage);
    TXPD& scan = openScan(workspace, positional[0], positional[1]);
    TCommandStack& history = workspace.historyOf(scan);
    // One line per step recorded, named as the window's Undo names it.
    const auto recorded = [&](std::size_t before) {
        if (history.count() > before)
            out << history.undoText() << "\n";
    };

    // As a user goes through the set-up view: Clear frees the set-up (a scan read from a document is
    // accepted), the values are typed, Accept freezes them again.
    if (clear) {
        const std::size_t steps = history.count();
        workspace.clearScan(scan, manualAxisManipulator());
        recorded(steps);
    }
    if (!keys.empty()) {
        const TScanSetupValues before = TScanSetupValues::of(scan);
        const std::size_t steps = history.count();
        setScanSetupKeys(scan, keys);
        workspace.commitScanSetup(scan, before);
        recorded(steps);
    }
    for (const auto& [polar, title] : {std::pair{true, polarTitle}, std::pair{false, azimuthTitle}})
        if (title) {
            const std::size_t steps = history.count();
            workspace.setScanAxisTitle(scan, polar, *title);
            recorded(steps);
        }
    if (accept) {
        const std::size_t steps = history.count();
        workspace.acceptScan(scan, readScanLimits());
        recorded(steps);
    }
    save(workspace, scan, target);
    return 0;
}

int runScanProcessCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream&) {
    std::vector<std::string> positional;
    std::optional<int> region;
    std::optional<std::pair<int, int>> point;
    std::string target;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--region") {
            region = wholeNumberOf(valueOf(args, i++, kProcessUsage), "R", kProcessUsage);
        } else if (a == "--point") {
            const int pol = wholeNumberOf(valueOf(args, i++, kProcessUsage), "POL", kProcessUsage);
            const int az = wholeNumberOf(valueOf(args, i++, kProcessUsage), "AZ", kProcessUsage);
            point = std::pair{pol, az};
        } else if (a == "--out") {
            target = valueOf(args, i++, kProcessUsage);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 3)
        throw EOrdexaError(kProcessUsage);
    TXPD& scan = openScan(workspace, positional[0], positional[1]);
    const TScanSpectraOperation operation = scanOperationNamed(
        scan, positional[2], std::vector<std::string>(positional.begin() + 3, positional.end()), region,
        point, kProcessUsage);
    const int changed = workspace.processScan(scan, operation);
    save(workspace, scan, target);
    out << workspace.historyOf(scan).undoText() << "\t" << changed << " spectra\n";
    return 0;
}

} // namespace ordexa
