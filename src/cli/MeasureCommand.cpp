// ordexa-cli measure: one new region measured with the simulated analyzer on the acquisition worker,
// saved as an experiment document.
#include "cli/CliCommands.h"

#include "acquisition/AcqThread.h"
#include "acquisition/AnalSimulator.h"
#include "acquisition/GuiThread.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <filesystem>
#include <mutex>
#include <utility>

namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli measure OUT [--set KEY=VALUE]... [--sweeps N] [--quiet]";

struct MeasureArgs {
    std::filesystem::path out;
    std::vector<std::pair<std::string, std::string>> sets;
    bool quiet = false;
};

MeasureArgs parseArgs(const std::vector<std::string>& args) {
    MeasureArgs result;
    std::vector<std::string> positional;
    std::string sweeps;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quiet") {
            result.quiet = true;
            continue;
        }
        if (a == "--set" || a == "--sweeps") {
            if (i + 1 >= args.size())
                throw EOrdexaError(a + " needs a value; " + kUsage);
            const std::string& value = args[++i];
            if (a == "--sweeps") {
                sweeps = value;
                continue;
            }
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0)
                throw EOrdexaError("--set takes KEY=VALUE, not \"" + value + "\"");
            result.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else
            positional.push_back(a);
    }
    if (positional.size() != 1)
        throw EOrdexaError(kUsage);
    result.out = std::filesystem::absolute(positional[0]);
    std::string ext = result.out.extension().string();
    if (!sameTextAscii(ext, ".exp"))
        throw EOrdexaError("The measured experiment is saved as an .exp document, not \"" +
                           result.out.filename().string() + "\"");
    if (!sweeps.empty()) {
        int n = 0;
        if (!tryParseInt(sweeps, n) || n < 1)
            throw EOrdexaError("--sweeps takes a number of sweeps of at least 1, not \"" + sweeps + "\"");
        result.sets.emplace_back("Sweeps", formatInt(n));
    }
    return result;
}

// The region's own section reader reads the values: the key lines of its section are replaced by
// the given ones and the section is read back.
std::unique_ptr<TXPSRegion> applySettings(std::unique_ptr<TXPSRegion> region,
                                          const std::vector<std::pair<std::string, std::string>>& sets) {
    if (sets.empty())
        return region;
    StringList lines;
    region->saveToStringList(lines, false);
    std::size_t end = 1;
    while (end < lines.size() && !(lines[end].size() > 0 && lines[end][0] == '['))
        ++end;
    for (const auto& [key, value] : sets) {
        if (value.find_first_of("\r\n") != std::string::npos)
            throw EOrdexaError("The value of " + key + " must be one line");
        bool found = false;
        for (std::size_t i = 1; i < end && !found; ++i) {
            const std::size_t eq = lines[i].find('=');
            if (eq == std::string::npos || !sameTextAscii(std::string_view(lines[i]).substr(0, eq), key))
                continue;
            // The reader compares keys exactly: the line keeps the section's spelling of the key.
            lines[i] = lines[i].substr(0, eq + 1) + value;
            found = true;
        }
        if (!found || sameTextAscii(key, "Ordexaversion"))
            throw EOrdexaError("\"" + key + "\" is not a key of the [Region] section");
    }
    auto fresh = std::make_unique<TXPSRegion>();
    int from = 0;
    try {
        fresh->loadFromStringList(lines, from);
    } catch (EOrdexaError& e) {
        e.addContext("The region keys given with --set cannot be read:");
        throw;
    }
    return fresh;
}

} // namespace

int runMeasureCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    const MeasureArgs parsed = parseArgs(args);

    // "Insert" -> "Region" on an empty tree: a new experiment with a new region as its child.
    ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
    ExperimentItemPtr item = createItemByTag(NewItemTag::Region);
    if (!experiment || !item || item->kind() != ItemKind::Region)
        throw EOrdexaError("Regions are not available in this build");
    std::unique_ptr<TXPSRegion> newRegion(static_cast<TXPSRegion*>(item.release()));
    newRegion->Title = "Untitled Region";
    newRegion = applySettings(std::move(newRegion), parsed.sets);
    auto& region = static_cast<TXPSRegion&>(*experiment->addChild(std::move(newRegion)));

    TAnalSimulator analyzer;
    TDirectGuiThread gui;
    std::mutex errMutex;
    std::string error;
    {
        TAcqThread thread(region, {&analyzer, &gui});
        // Progress, not a result: standard output stays for what scripts read.
        if (!parsed.quiet)
            thread.status().onStatusText = [&](const std::string& text) {
                std::lock_guard<std::mutex> lock(errMutex);
                err << text << "\n";
                err.flush();
            };
        thread.start();
        thread.waitFor();
        error = thread.status().errorMsg();
    }

    // What was measured is saved in any case, a failed measurement included.
    static_cast<TExperimentFolder&>(*experiment).saveToTxtFile(parsed.out);
    if (error != "OK")
        throw EOrdexaError(error);
    return 0;
}

} // namespace ordexa
