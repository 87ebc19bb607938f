#pragma once
// A one-channel analyzer that sees one line of known centre: a Gaussian peak or a rising edge (a
// Fermi-like step, high below its centre) on a background, with seeded noise, or a spectrum with
// nothing to follow (flat, zero counts, not a number). The centre is a kinetic energy, or follows the
// photon energy (hv - bindingEnergy) when bindingEnergy is set, as a core line does. It records the
// energies every region measurement visited, and the alerts a scan sounds.
#include "acquisition/Analyzer.h"
#include "acquisition/ScanAlert.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace ordexa::test {

class TLineAnalyzer : public TAnalyzer {
public:
    enum class Shape { Peak, Edge, Flat, Zero, NotANumber };
    std::atomic<Shape> shape{Shape::Peak};
    std::atomic<double> centre{101.6};
    std::atomic<double> bindingEnergy{0};
    double width = 0.3, height = 1000, background = 50, noise = 5, edgeWidth = 0.05;
    // Runs when a region measurement begins, with its number from 0 (search and measurement alike).
    std::function<void(int visit)> onVisit;

    TLineAnalyzer() {
        channelCount = 1;
        chDelta = {0};
    }
    std::string className() const override { return "TLineAnalyzer"; }
    void open() override { isOpened = true; }
    void close() override { isOpened = false; }
    void standBy() override { isStandBy = true; }
    void resumeStandBy() override { isStandBy = false; }
    void setRegionParameters(double, double, double, double dwellMs, double, const std::string&) override {
        int visit = 0;
        {
            std::lock_guard lock(mutex_);
            visits_.emplace_back();
            dwells_.push_back(dwellMs);
            visit = int(visits_.size()) - 1;
        }
        if (onVisit)
            onVisit(visit);
    }
    void setRegionParameters(double, double, double, const std::string&) override {}
    void setEnergy(double ekin) override {
        ek_ = ekin;
        std::lock_guard lock(mutex_);
        if (!visits_.empty())
            visits_.back().push_back(ekin + WF);
    }
    double getEnergy() override { return ek_; }
    void acquire(std::vector<double>& xdata, std::vector<double>& ydata) override {
        const double e = ek_ + WF;
        xdata.assign(1, e);
        ydata.assign(1, counts(e));
    }

    // The line's centre now (kinetic energy).
    double centreNow() const {
        const double eb = bindingEnergy.load();
        return eb > 0 ? excitation().photonEnergy - eb : centre.load();
    }
    std::vector<std::vector<double>> visits() const {
        std::lock_guard lock(mutex_);
        return visits_;
    }
    std::vector<double> dwells() const {
        std::lock_guard lock(mutex_);
        return dwells_;
    }

private:
    double counts(double e) {
        const double c = centreNow();
        switch (shape.load()) {
        case Shape::Peak:
            return background + height * std::exp(-((e - c) / width) * ((e - c) / width)) +
                   noise * gauss_(random_);
        case Shape::Edge:
            return background + height / (1 + std::exp((e - c) / edgeWidth)) + noise * gauss_(random_);
        case Shape::Flat:
            return background;
        case Shape::Zero:
            return 0;
        case Shape::NotANumber:
            return std::nan("");
        }
        return 0;
    }

    double ek_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::vector<double>> visits_;
    std::vector<double> dwells_;
    std::mt19937_64 random_{20261214};
    std::normal_distribution<double> gauss_{0.0, 1.0};
};

// The zero-count alerts of a scan, as the window would sound them.
class TAlertRecord : public IScanAlert {
public:
    void zeroCounts(const std::string& message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

} // namespace ordexa::test
