#pragma once
// The simulated analyzer: a synthetic photoelectron spectrum (core levels, a valence band with its
// Fermi edge, Auger lines) with counting noise, so that every acquisition mode runs without
// hardware. It sleeps for the switching times and the dwell time so that simulated runs take
// realistic time; tests scale those waits down with setTimeScale.
//
// The noise comes from a seeded generator: two simulators with the same seed, driven the same way,
// deliver the same counts.
#include <cstdint>
#include <random>

#include "acquisition/Analyzer.h"

namespace ordexa {

class TAnalSimulator : public TAnalyzer {
public:
    static constexpr std::uint64_t defaultSeed = 20240611;

    // channelCount from [Analyzer] SimulationChannelCount (default 9), chDelta from
    // [Phoibos] Channel<n>Delta (default: spread over -0.1 .. +0.1 of the pass energy).
    explicit TAnalSimulator(std::uint64_t seed = defaultSeed);

    std::string className() const override { return "TAnalSimulator"; }

    void open() override;
    void close() override;
    void standBy() override;
    void resumeStandBy() override;
    void setRegionParameters(double ekinStart, double ekinEnd, double epass, double dwellMs, double udet,
                             const std::string& mode) override;
    // Not provided by the simulator: throws EAnalyzerException.
    void setRegionParameters(double epass, double dwellMs, double udet, const std::string& mode) override;
    void setEnergy(double ekin) override { Ek = ekin; }
    double getEnergy() override { return Ek; }
    void acquire(std::vector<double>& xdata, std::vector<double>& ydata) override;

    // Multiplies every wait (1000 ms per switch, dwell + 1 ms per exposure); 0 makes it instant.
    void setTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    void reseed(std::uint64_t seed) { random_.seed(seed); }

    double dwelltime = 0; // ms, from the last setRegionParameters
    double Ep = 0;        // pass energy
    double Ek = 0;        // kinetic energy

private:
    void wait(double milliseconds) const;
    double uniform(); // [0, 1)

    std::mt19937_64 random_;
    double timeScale_ = 1;
};

// The simulator's peak: height h, width wd (broadened with the pass energy ep), position e0, seen at
// x; s = +1 for binding-energy lines, -1 for kinetic-energy lines.
double simulatedPeak(double s, double h, double wd, double e0, double x, double ep);
// The noise-free signal S (before the channel, dwell and photon-energy factors) at binding energy
// eb and kinetic energy ekin, for pass energy ep.
double simulatedSignal(double eb, double ekin, double ep);
// The noise-free counts of channel i of n before the noise: S with every factor applied.
double simulatedCounts(int i, int n, double ekin, double hv, double wf, double ep, double dwellMs,
                       double meshCurrent);

} // namespace ordexa
