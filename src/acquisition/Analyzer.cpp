/*
 * Provides the analyzer behaviour shared by all devices and holds the single process-wide
 * analyzer. When a device gives no channel count, channel offsets or lens modes, they come from
 * settings. setAnalyzer keeps the regions pointing at whichever analyzer is installed, and the
 * startup registration installs the simulator.
 */
#include "acquisition/Analyzer.h"

#include <typeinfo>

#include "acquisition/AnalSimulator.h"
#include "support/Config.h"
#include "data/Startup.h"
#include "support/NumberText.h"

namespace ordexa {

// The first matching test wins, so a type tested earlier is named even if a later test would also
// match. Any other exception is reported as "Exception".
std::string analyzerExceptionClassName(const std::exception& e) {
    if (dynamic_cast<const EAnalyzerException*>(&e))
        return "EAnalyzerException";
    if (dynamic_cast<const EDetectorException*>(&e))
        return "EDetectorException";
    if (dynamic_cast<const EFileError*>(&e))
        return "EFileError";
    if (dynamic_cast<const EConvertError*>(&e))
        return "EConvertError";
    if (dynamic_cast<const EOrdexaError*>(&e))
        return "EOrdexaError";
    return "Exception";
}

TAnalyzer::~TAnalyzer() {
    // A settings file that cannot be written must not turn freeing the analyzer into a crash.
    try {
        // The saved count is what getChannelCount answers later, while no device reports its own.
        setDefault("Analyzer", "LastChannelCount", channelCount);
    } catch (const std::exception&) {
    }
}

// The base accepts any parameter number and returns 1 without reading the value.
int TAnalyzer::setParameter(int, const TAnalyzerValue&) {
    return 1;
}

// The base returns 1 and leaves the value untouched.
int TAnalyzer::getParameter(int, TAnalyzerValue&) {
    return 1;
}

int TAnalyzer::getChannelCount() const {
    if (channelCount != 0)
        return channelCount;
    return getDefault("Analyzer", "LastChannelCount", 9);
}

// An index outside the configured offsets maps to 0, the nominal energy.
double TAnalyzer::channelDelta(int channel) const {
    if (channel < 0 || static_cast<std::size_t>(channel) >= chDelta.size())
        return 0;
    return chDelta[static_cast<std::size_t>(channel)];
}

// Offsets spread evenly from -0.1 to +0.1. With n 9: half is 4, i 0 gives -0.1, i 4 gives 0 and i
// 8 gives +0.1.
double defaultChannelDelta(int i, int n) {
    if (n <= 1)
        return 0;
    const double half = (n - 1) / 2.0;
    return (i - half) / half * 0.1;
}

std::vector<double> configuredChannelDeltas(int n) {
    std::vector<double> deltas(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (int i = 0; i < n; ++i) {
        // Keys count from 1, so channel 0 reads Channel1Delta.
        const std::string key = "Channel" + formatInt(i + 1) + "Delta";
        deltas[static_cast<std::size_t>(i)] = getDefault("Phoibos", key, defaultChannelDelta(i, n));
    }
    return deltas;
}

void AnalyzerLensModeNames(std::vector<std::string>& names) {
    names.clear();
    if (const TAnalyzer* current = analyzer()) {
        names = current->deviceLensModes();
        if (!names.empty())
            return;
    }
    // Setting names count from 0, and a missing name defaults to its own index.
    const int count = getDefault("Phoibos", "LensModeCount", 24);
    for (int k = 0; k < count; ++k) {
        const std::string index = formatInt(k);
        names.push_back(getDefault("Phoibos", "LensMode" + index + "Name", index));
    }
}

namespace {
std::unique_ptr<TAnalyzer> theAnalyzer;
} // namespace

TAnalyzer* analyzer() {
    return theAnalyzer.get();
}

void setAnalyzer(std::unique_ptr<TAnalyzer> next) {
    // Regions must never see a freed analyzer: detach it before it goes.
    setRegionAnalyzer(nullptr);
    // The old analyzer, whose destructor writes its channel count, goes before the new one is
    // installed, so analyzer() returns null in between.
    theAnalyzer.reset();
    theAnalyzer = std::move(next);
    setRegionAnalyzer(theAnalyzer.get());
}

void registerAnalyzerStartup(InstrumentSteps& steps) {
    // The first action installs a simulator with the default seed. The second removes the analyzer
    // through the same detaching path.
    steps.add(
        InstrumentSlot::Analyzer, [] { setAnalyzer(std::make_unique<TAnalSimulator>()); },
        [] { setAnalyzer(nullptr); });
}

} // namespace ordexa
