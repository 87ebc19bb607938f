// ordexa-cli measure-scan: a new scan measured with the simulated instruments
// (TWorkspace::measureNewScan); this file reads the arguments and turns SIGINT and SIGTERM into the
// Stop of the run.
#include "cli/CliCommands.h"

#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <csignal>
#include <iterator>
#include <filesystem>

namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli measure-scan OUT.exp [--kind angle|cis|mc|mc1d|ts] [--set KEY=VALUE]... "
                               "[--region-set KEY=VALUE]... [--sweeps N] [--quiet]";

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int) {
    stopSignal = 1;
}

// SIGINT and SIGTERM ask the run to stop while it lives; the previous handlers come back after.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previousInt_);
        ::sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

std::pair<std::string, std::string> keyValue(const std::string& option, const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw EOrdexaError(option + " takes KEY=VALUE, not \"" + text + "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

struct Args {
    TScanMeasureRequest request;
    bool quiet = false;
};

Args parseArgs(const std::vector<std::string>& args) {
    Args result;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quiet") {
            result.quiet = true;
            continue;
        }
        if (a != "--kind" && a != "--set" && a != "--region-set" && a != "--sweeps") {
            positional.push_back(a);
            continue;
        }
        if (i + 1 >= args.size())
            throw EOrdexaError(a + " needs a value; " + kUsage);
        const std::string& value = args[++i];
        if (a == "--kind") {
            static const std::pair<const char*, TXPDTyp> kinds[] = {
                {"angle", rtAcq}, {"cis", rtCIS}, {"mc", rtMC}, {"mc1d", rtMC1D}, {"ts", rtTS}};
            const auto* found = std::find_if(std::begin(kinds), std::end(kinds),
                                             [&value](const auto& k) { return value == k.first; });
            if (found == std::end(kinds))
                throw EOrdexaError("--kind takes angle, cis, mc, mc1d or ts, not \"" + value + "\"");
            result.request.kind = found->second;
        } else if (a == "--set") {
            result.request.scanSettings.push_back(keyValue(a, value));
        } else if (a == "--region-set") {
            result.request.regionSettings.push_back(keyValue(a, value));
        } else {
            int n = 0;
            if (!tryParseInt(value, n) || n < 1)
                throw EOrdexaError("--sweeps takes a number of sweeps of at least 1, not \"" + value + "\"");
            result.request.regionSettings.emplace_back("Sweeps", formatInt(n));
        }
    }
    if (positional.size() != 1)
        throw EOrdexaError(kUsage);
    result.request.out = std::filesystem::absolute(positional[0]);
    if (!sameTextAscii(result.request.out.extension().string(), ".exp"))
        throw EOrdexaError("The measured scan is saved as an .exp document, not \"" +
                           result.request.out.filename().string() + "\"");
    return result;
}

} // namespace

int runMeasureScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream&,
                          std::ostream& err) {
    Args parsed = parseArgs(args);
    // Progress, not a result: standard output stays for what scripts read.
    if (!parsed.quiet)
        parsed.request.onStatus = [&err](const std::string& text) {
            err << text << "\n";
            err.flush();
        };
    parsed.request.stopRequested = [] { return stopSignal != 0; };
    StopSignals signals;
    const TMeasureReport report = workspace.measureNewScan(parsed.request);
    if (!report.ok())
        throw EOrdexaError(report.status);
    return 0;
}

} // namespace ordexa
