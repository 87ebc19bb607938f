#pragma once
// Test doubles for the acquisition worker: a scripted analyzer that can fail on command, a
// monochromator that cannot move, a heating control with scripted answers, and a scope that points
// the settings folder (and so "acqdebug.log") into a temporary folder.
#include "acquisition/AcqThread.h"
#include "acquisition/Analyzer.h"
#include "acquisition/HeatingControl.h"
#include "support/AppFolders.h"
#include "data/RegionInstruments.h"
#include "data/XPSRegion.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SettingsScope.h"

namespace ordexa::test {

// Three channels at -0.05, 0, +0.05 of the pass energy. Every exposure returns 10 * (c + 1) + n for
// channel c, n counting the exposures from 0, so every count tells which call measured it.
class TScriptedAnalyzer : public TAnalyzer {
public:
    enum class FailAt { Nothing, ResumeStandBy, Acquire, StandBy };

    FailAt failAt = FailAt::Nothing;
    int failAtCall = 0; // with FailAt::Acquire: the exposure (from 0) that throws
    std::string failMessage = "Detector not responding";
    // Runs at the start of each exposure with its number; tests stop, pause or block here.
    std::function<void(int call)> onAcquire;

    std::atomic<int> acquireCalls{0};
    std::atomic<int> standByCalls{0};
    std::atomic<int> resumeCalls{0};
    std::vector<double> energies;         // every setEnergy, in order (worker thread only)
    std::vector<double> regionParameters; // ekinStart, ekinEnd, epass, dwellMs, udet of the last call
    std::string lastMode;

    TScriptedAnalyzer() {
        channelCount = 3;
        chDelta = {-0.05, 0, 0.05};
    }
    std::string className() const override { return "TScriptedAnalyzer"; }
    void open() override { isOpened = true; }
    void close() override { isOpened = false; }
    void standBy() override {
        ++standByCalls;
        if (failAt == FailAt::StandBy)
            throw EAnalyzerException(failMessage);
        isStandBy = true;
    }
    void resumeStandBy() override {
        ++resumeCalls;
        if (failAt == FailAt::ResumeStandBy)
            throw EAnalyzerException(failMessage);
        isStandBy = false;
    }
    void setRegionParameters(double ekinStart, double ekinEnd, double epass, double dwellMs, double udet,
                             const std::string& mode) override {
        regionParameters = {ekinStart, ekinEnd, epass, dwellMs, udet};
        lastMode = mode;
    }
    void setRegionParameters(double, double, double, const std::string&) override {
        throw EAnalyzerException("not provided");
    }
    void setEnergy(double ekin) override { energies.push_back(ekin); }
    double getEnergy() override { return energies.empty() ? 0 : energies.back(); }
    void acquire(std::vector<double>& xdata, std::vector<double>& ydata) override {
        const int n = acquireCalls.load();
        if (onAcquire)
            onAcquire(n);
        if (failAt == FailAt::Acquire && n == failAtCall)
            throw EAnalyzerException(failMessage);
        xdata.assign(std::size_t(channelCount), 0.0);
        ydata.resize(std::size_t(channelCount));
        for (int c = 0; c < channelCount; ++c)
            ydata[std::size_t(c)] = 10.0 * (c + 1) + n;
        ++acquireCalls;
    }
};

// Far from every region's excitation energy and unable to move.
class TStuckMonochromator : public IRegionMonochromator {
public:
    void reload() override {}
    double energy() const override { return 400; }
    bool moveTo(double) override { return false; }
};

// HeatWaitEnd answers from a script (1 once the script is used up).
class TScriptedHeating : public IHeatingControl {
public:
    std::vector<int> waitResults;
    std::vector<std::string> calls;
    int StartMan() override {
        calls.push_back("StartMan");
        return 1;
    }
    int HeatWaitEnd() override {
        calls.push_back("HeatWaitEnd");
        const std::size_t i = waits_++;
        return i < waitResults.size() ? waitResults[i] : 1;
    }
    int HeatStart() override {
        calls.push_back("HeatStart");
        return 1;
    }
    int StartAuto() override {
        calls.push_back("StartAuto");
        return 1;
    }

private:
    std::size_t waits_ = 0;
};

// Settings and the settings folder ("acqdebug.log") in a temporary folder.
class AcqFoldersScope {
public:
    AcqFoldersScope() : previous_(appFolders()) {
        AppFolders folders = previous_;
        folders.configDir = withTrailingSeparator(settings_.folder());
        folders.commonDir = folders.configDir;
        setAppFolders(folders);
    }
    ~AcqFoldersScope() { setAppFolders(previous_); }
    const std::filesystem::path& folder() const { return settings_.folder(); }

private:
    SettingsScope settings_{"acq"};
    AppFolders previous_;
};

// The worker's error and main status texts.
struct Outcome {
    std::string error, status;
};

inline Outcome outcome(const TAcqThread& t) {
    Outcome o;
    std::string s2;
    double e;
    t.getState(o.error, o.status, s2, e);
    return o;
}

// 100 .. 101 eV kinetic in steps of 0.25 at pass energy 20, 1000 eV photons: with channels at -1, 0,
// +1 eV the analyzer starts 1 eV early (99) and needs trunc((101 + 1 - 99) / 0.25) + 2 = 14 steps a
// sweep.
inline std::unique_ptr<TXPSRegion> region14(int sweeps) {
    auto r = std::make_unique<TXPSRegion>();
    r->Title = "R";
    r->AxisBind = false;
    r->EStart = 100;
    r->EEnd = 101;
    r->EStep = 0.25;
    r->EPass = 20;
    r->EExcit = 1000;
    r->Dwell = 100;
    r->Sweeps = sweeps;
    r->Smart = false;
    r->UseMono = false;
    return r;
}

} // namespace ordexa::test
