#pragma once
// The instruments a region talks to: the analyzer (channel count and channel energy offsets, for
// the acquisition window and the display spectrum), the monochromator (the excitation energy) and
// the lock that guards the channel data while the acquisition worker fills them.
//
// The drivers implement these interfaces and install themselves; until they do, the null
// instruments answer: an analyzer with the remembered channel count and no channel offsets, and no
// monochromator (it cannot move). No lock is installed while no acquisition runs.
#include "support/SimpleLock.h"

namespace ordexa {

class IRegionAnalyzer {
public:
    virtual ~IRegionAnalyzer() = default;
    // The number of detector channels.
    virtual int getChannelCount() const = 0;
    // The energy offset of a channel as a fraction of the pass energy; 0 for an unknown channel.
    virtual double channelDelta(int channel) const = 0;
};

class IRegionMonochromator {
public:
    virtual ~IRegionMonochromator() = default;
    // Reads the instrument's state again (its energy in particular).
    virtual void reload() = 0;
    // The photon energy, eV.
    virtual double energy() const = 0;
    // Moves to `energy`; false when the instrument cannot (the caller then stops).
    virtual bool moveTo(double energy) = 0;
};

// The analyzer without a device: [Analyzer] LastChannelCount channels (default 9), all offsets 0.
class TNullRegionAnalyzer : public IRegionAnalyzer {
public:
    int getChannelCount() const override;
    double channelDelta(int) const override { return 0; }
};

// No monochromator: energy 0, every move fails.
class TNullRegionMonochromator : public IRegionMonochromator {
public:
    void reload() override {}
    double energy() const override { return 0; }
    bool moveTo(double) override { return false; }
};

// The installed instruments (never null: the null instruments when none is installed). The setters
// do not take ownership; passing nullptr reinstalls the null instrument. Install and remove them on
// the GUI thread, while no region uses them.
IRegionAnalyzer& regionAnalyzer();
void setRegionAnalyzer(IRegionAnalyzer* analyzer);
IRegionMonochromator& regionMonochromator();
void setRegionMonochromator(IRegionMonochromator* monochromator);

// The acquisition lock of the running worker, or nullptr while none runs.
TSimpleLock* regionAcqLock();
void setRegionAcqLock(TSimpleLock* lock);

} // namespace ordexa
