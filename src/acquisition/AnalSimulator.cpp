/*
 * Computes the simulated analyzer's counts. The line tables feed simulatedPeak, simulatedSignal
 * sums the peaks at one binding and one kinetic energy, and simulatedCounts scales that sum for
 * one channel. acquire then samples every channel around the set kinetic energy and adds noise
 * drawn from the seeded generator.
 */
#include "acquisition/AnalSimulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "support/Config.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

// Position is a binding energy in the core and valence tables and a kinetic energy in the Auger
// table, matching the sign s that simulatedSignal passes for each.
struct Line {
    double height, width, position;
};

// Binding energies: Cu 2s, 2p1/2, 2p3/2, 3s, 3p doublet.
constexpr Line coreLines[] = {{7, 2, 1097},  {150, 1.2, 953}, {300, 1, 933},
                              {6, 1.3, 123}, {10, 2, 77},     {15, 2, 75}};
constexpr Line valenceLines[] = {{4, 0.3, 0}, {7, 0.7, 2}, {1, 2, 5}};
// Kinetic energies: LMM Auger lines.
constexpr Line augerLines[] = {{30, 5, 916}, {10, 0.8, 918}, {15, 7, 840}, {10, 10, 768}};

} // namespace

// The width grows with the pass energy: ep 20 gives w = wd*sqrt(2). l is the distance from the
// line, signed by s, so for both kinds of line l < 0 on the side of higher binding energy (lower
// kinetic energy). There the tail approaches 0.05*h*wd*(1-r), and it fades as r reaches 1 at |l| =
// 1000 eV. On the other side the Fermi-like denominator removes the tail.
double simulatedPeak(double s, double h, double wd, double e0, double x, double ep) {
    const double w = wd * std::sqrt(ep / 20 + 1);
    const double l = (e0 - x) * s;
    const double gauss = h * std::exp(-(l / w) * (l / w));
    const double r = std::min(1.0, std::sqrt(std::abs(l) / 1000));
    const double tail = 0.05 * h * wd * (1 - r) / (std::exp(l / w) + 1);
    return gauss + tail;
}

double simulatedSignal(double eb, double ekin, double ep) {
    double core = 0;
    for (const Line& line : coreLines)
        core += simulatedPeak(1, line.height, line.width, line.position, eb, ep);
    double valence = 0;
    for (const Line& line : valenceLines)
        valence += simulatedPeak(1, line.height, line.width, line.position, eb, ep);
    // This edge factor is 0.5 at eb 0, tends to 1 for negative eb and to 0 for positive eb, and
    // has a width of ep/10, which is 1 eV at pass energy 10.
    const double fermi = 1 / (std::exp(eb / (ep / 10)) + 1);
    double auger = 0;
    for (const Line& line : augerLines)
        auger += simulatedPeak(-1, line.height, line.width, line.position, ekin, ep);
    return core + valence * fermi + auger;
}

double simulatedCounts(int i, int n, double ekin, double hv, double wf, double ep, double dwellMs,
                       double meshCurrent) {
    const double eb = hv - ekin - wf;
    const double s = simulatedSignal(eb, ekin, ep);
    // The channel factor peaks mid-range: (i - n/2)/n/4 stays within about ±0.125, so the edge
    // channels lose under 1%. Counts grow with dwell and pass energy and are shared over the n
    // channels.
    double counts = std::cos((i - n / 2.0) / n / 4) * s * dwellMs * ep / 10 / n;
    // A ±10% ripple over the photon energy and a ±1% ripple over the kinetic energy (period about
    // 126 eV) follow.
    counts *= 0.1 * std::sin(hv) + 1;
    counts *= 0.01 * std::sin(ekin / 20) + 1;
    // A mesh current of 0 leaves the counts unscaled.
    if (meshCurrent != 0)
        counts *= meshCurrent;
    return counts;
}

// A negative configured count becomes 0 channels, and acquire then returns empty vectors.
TAnalSimulator::TAnalSimulator(std::uint64_t seed) : random_(seed) {
    channelCount = std::max(0, getDefault("Analyzer", "SimulationChannelCount", 9));
    chDelta = configuredChannelDeltas(channelCount);
}

// A time scale of 0, or a non-positive request, skips the sleep entirely.
void TAnalSimulator::wait(double milliseconds) const {
    const double scaled = milliseconds * timeScale_;
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

double TAnalSimulator::uniform() {
    // 53 random bits: the same sequence on every standard library.
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void TAnalSimulator::open() {
    wait(1000);
    isOpened = true;
}

void TAnalSimulator::close() {
    wait(1000);
    isOpened = false;
}

void TAnalSimulator::standBy() {
    wait(1000);
    isStandBy = true;
}

void TAnalSimulator::resumeStandBy() {
    wait(1000);
    isStandBy = false;
}

// Only the pass energy and the dwell are kept. The kinetic energy comes from setEnergy, into Ek.
void TAnalSimulator::setRegionParameters(double, double, double epass, double dwellMs, double,
                                         const std::string&) {
    dwelltime = dwellMs;
    Ep = epass;
}

void TAnalSimulator::setRegionParameters(double, double, double, const std::string&) {
    throw EAnalyzerException("The simulated analyzer needs the energy range with the region parameters.");
}

void TAnalSimulator::acquire(std::vector<double>& xdata, std::vector<double>& ydata) {
    const int n = channelCount;
    const auto size = static_cast<std::size_t>(std::max(0, n));
    xdata.resize(size);
    ydata.resize(size);
    // The exposure lasts the rounded dwell plus 1 ms, before scaling.
    wait(roundHalfEven(dwelltime) + 1);
    const double hv = excitation_.photonEnergy;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // Each channel sits at Ek + Ep*delta, jittered by up to ±0.1 eV. With the 9 default
        // channels and Ep 20, channel 0 is near Ek - 2 eV.
        const double ekin = Ek + Ep * channelDelta(i) + (uniform() * 0.2 - 0.1);
        const double counts = simulatedCounts(i, n, ekin, hv, WF, Ep, dwelltime, excitation_.meshCurrent);
        // Each channel takes three draws in a fixed order, which keeps a seeded run reproducible.
        // The noise only adds: up to half of sqrt(counts/10), then 0, 1 or 2 counts, before
        // rounding to whole counts.
        const double y = counts + uniform() * 0.5 * std::sqrt(counts / 10);
        const auto k = static_cast<double>(random_() % 3);
        ydata[c] = roundHalfEven(y + k);
        xdata[c] = ekin;
    }
}

} // namespace ordexa
