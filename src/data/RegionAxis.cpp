// Energies and spectra of a region: kinetic/binding conversion, the analyzer window of an
// acquisition, the display spectrum built from the channel data, transmission correction and the
// excitation energy.
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/Config.h"
#include "data/RegionExcitation.h"
#include "data/RegionInstruments.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/SimpleLock.h"

namespace ordexa {

// A negative channel is never enabled. A channel past the end of Channeltrons counts as enabled,
// so an empty list enables every channel.
bool TXPSRegion::isChannelEnabled(int channel) const {
    if (channel < 0)
        return false;
    if (std::size_t(channel) >= Channeltrons.size())
        return true;
    return Channeltrons[std::size_t(channel)];
}

// With a null wave and onlyWave false the display data is converted; with a null wave and onlyWave
// true nothing happens. Every X becomes E - X. For example, EExcit 1486.6 and WF 4.5 with
// AxisConvUsesWF give E = 1482.1, and kinetic 1000 becomes 482.1.
void TXPSRegion::switchAxis(TWave* w, bool onlyWave) {
    if (!w) {
        if (onlyWave)
            return;
        w = &DispData;
    }
    const double E = AxisConvUsesWF ? EExcit - WF : EExcit;
    // With E zero nothing is mirrored, but AxisBind still flips (unless onlyWave) and the wave is
    // still sorted.
    if (E != 0) {
        if (!onlyWave) {
            const double lo = std::min(EStart, EEnd);
            const double hi = std::max(EStart, EEnd);
            // AxisBind is still the old axis here. The window 280..290 with E 1482.1 becomes
            // EStart 1202.1, EEnd 1192.1 with a negative step when AxisBind is set; otherwise it
            // becomes 1192.1..1202.1 with a positive step.
            if (AxisBind) {
                EStart = E - lo;
                EEnd = E - hi;
                EStep = -std::abs(EStep);
            } else {
                EStart = E - hi;
                EEnd = E - lo;
                EStep = std::abs(EStep);
            }
        }
        for (double& x : w->X)
            x = E - x;
        // The range ends are mirrored and swapped so that x1 stays below x2: 280..290 becomes
        // 1192.1..1202.1.
        const double x1 = w->x1;
        w->x1 = E - w->x2;
        w->x2 = E - x1;
    }
    if (!onlyWave)
        AxisBind = !AxisBind;
    // The mirror x -> E - x reverses the point order, so the wave is sorted again.
    sortWave(*w);
}

void TXPSRegion::computeAcqParams(int channelCount) {
    computeAcqParams(channelCount, regionAnalyzer());
}

// A zero step leaves every acquisition value as it was. The step's sign is first made to follow
// the window's direction.
void TXPSRegion::computeAcqParams(int channelCount, const IRegionAnalyzer& analyzer) {
    if (EStep == 0)
        return;
    if ((EEnd - EStart) * EStep < 0)
        EStep = -EStep;

    AcqCh.assign(std::size_t(std::max(channelCount, 0)), 0.0);
    for (int c = 0; c < int(AcqCh.size()); ++c) {
        // Each channel's energy offset is channelDelta times EPass, negated on the binding axis.
        const double offset = analyzer.channelDelta(c) * EPass;
        AcqCh[std::size_t(c)] = AxisBind ? -offset : offset;
    }
    // lo and hi start at 1000 and -1000, so with no enabled channel they stay crossed at those
    // values.
    double lo = 1000;
    double hi = -1000;
    for (int c = 0; c < int(AcqCh.size()); ++c) {
        if (!isChannelEnabled(c))
            continue;
        lo = std::min(lo, AcqCh[std::size_t(c)]);
        hi = std::max(hi, AcqCh[std::size_t(c)]);
    }

    // Smart mode returns before the window is reordered. With window 100..110, lo -1, hi 1 and
    // NSets 5: AcqStart = 101 and AcqStep = (110 - 1 - 101) / 4 = 2. AcqStep is left unchanged
    // when NSets is below 2.
    if (Smart) {
        const double s = std::min(EStart, EEnd);
        const double e = std::max(EStart, EEnd);
        AcqStart = s - lo;
        if (NSets >= 2)
            AcqStep = (e - hi - AcqStart) / (NSets - 1);
        AcqCount = NSets;
        return;
    }
    // The window is stored in acquisition order: falling binding or rising kinetic energy.
    const bool descending = AxisBind;
    // Swapping the ends reverses the direction, so the step's sign is flipped with them.
    if (descending ? EStart < EEnd : EStart > EEnd) {
        std::swap(EStart, EEnd);
        EStep = -EStep;
    }
    const double s = EStart;
    const double e = EEnd;
    if (AxisBind) {
        AcqStart = s + hi;
        AcqCount = int(std::trunc(std::abs((e + lo - AcqStart) / EStep))) + 2;
    } else {
        AcqStart = s + lo;
        AcqCount = int(std::trunc(std::abs((e + hi - AcqStart) / EStep))) + 2;
    }
    AcqStep = EStep;
}

// Window 100..110 with step 0.5 is 20 steps, rounded half-even, giving 21 points. A zero step, a
// non-finite count or one at or above TWave::maxPointsWithoutData throws.
int TXPSRegion::displayPointCount() const {
    if (EStep == 0)
        throw EOrdexaError("Region \"" + Title + "\" has a zero energy step");
    const double steps = std::abs((EEnd - EStart) / EStep);
    if (!std::isfinite(steps) || steps >= double(TWave::maxPointsWithoutData))
        throw EOrdexaError("Region \"" + Title + "\": the energy window " + formatGeneral(EStart) + " to " +
                           formatGeneral(EEnd) + " with step " + formatGeneral(EStep) +
                           " has too many points");
    return int(roundHalfEven(steps)) + 1;
}

void TXPSRegion::computeDispWave() {
    computeDispWave(regionAnalyzer(), regionAcqLock());
}

void TXPSRegion::computeDispWave(const IRegionAnalyzer& analyzer, TSimpleLock* acqLock) {
    // Fails before anything changes: a window without a step has no points.
    const int n = Smart ? 0 : displayPointCount();

    std::vector<TWave> channels;
    if (acqLock) {
        // AcqData is copied under the acquisition lock's write guard; the rest works on the copy,
        // outside the lock.
        TSimpleLock::WriteGuard guard(*acqLock);
        channels = AcqData;
    } else
        channels = AcqData;

    // A calibration list shorter than the data is reset to 1.0 for every channel, so the indexing
    // below stays in range.
    if (ChannelCalib.size() < channels.size())
        ChannelCalib.assign(channels.size(), 1.0);
    const int analyzerChannels = std::max(analyzer.getChannelCount(), 0);
    const int usable = std::min(analyzerChannels, int(channels.size()));

    // Smart mode appends each enabled channel's points, scaled by its calibration and by 1000 over
    // Dwell; sortWave at the end orders them.
    if (Smart) {
        DispData.setLen(0);
        for (int c = 0; c < usable; ++c) {
            if (!isChannelEnabled(c))
                continue;
            const TWave& w = channels[std::size_t(c)];
            // A channel that has not yet received every set contributes the points it has.
            const int count = std::min(AcqCount, w.N());
            for (int k = 0; k < count; ++k)
                DispData.add(w.X[std::size_t(k)],
                             w.Y[std::size_t(k)] * ChannelCalib[std::size_t(c)] / Dwell * 1000);
        }
    } else {
        DispData.setLen(n);
        ChannelCalib.resize(std::size_t(analyzerChannels));
        for (int r = 0; r < n; ++r) {
            const double e = EStart + r * EStep;
            // On the binding axis the grid holds EExcit - e; switchAxis with onlyWave at the end
            // mirrors only the wave back, leaving the window and AxisBind alone.
            DispData.X[std::size_t(r)] = AxisBind ? EExcit - e : e;
            DispData.Y[std::size_t(r)] = 0;
        }
        TWave sampled(DispData);
        std::vector<double> sums(std::size_t(analyzerChannels), 0.0);
        double total = 0;
        int enabled = 0;
        for (int c = 0; c < usable; ++c) {
            if (!isChannelEnabled(c))
                continue;
            TWave& w = channels[std::size_t(c)];
            sortWave(w);
            sampled.fillY(0);
            sampled.addWave(&w, 1);
            double sum = 0;
            for (int r = 0; r < n; ++r) {
                DispData.Y[std::size_t(r)] += sampled.Y[std::size_t(r)];
                sum += sampled.Y[std::size_t(r)];
            }
            // A channel that sums to zero is taken as 1, so the calibration division below stays
            // finite.
            if (sum == 0)
                sum = 1;
            sums[std::size_t(c)] = sum;
            total += sum;
            ++enabled;
        }
        for (double& y : DispData.Y)
            y = y / Dwell * 1000;
        // Each enabled channel's calibration is the mean channel sum over its own sum. Sums of 100
        // and 300 give total 400 over 2 channels, so 2.0 and 0.667; all other channels get 1.0.
        // The division by enabled only runs for an enabled channel, so enabled is at least 1
        // there.
        for (int c = 0; c < analyzerChannels; ++c)
            ChannelCalib[std::size_t(c)] =
                (c < usable && isChannelEnabled(c)) ? total / sums[std::size_t(c)] / enabled : 1.0;
    }
    if (AxisBind)
        switchAxis(&DispData, true);
    sortWave(DispData);
    DispData.setFullRange();
    // The area is set to NaN, marking it as not known for the new data.
    DispData.area = TWave::NaN;
}

// Each Y is multiplied by kinetic^-FAT, where the kinetic energy is EExcit - x on the binding
// axis. FAT 0.5 at kinetic 400 gives a factor of 1/20. A zero EExcit or FAT leaves the wave as it
// is.
void TXPSRegion::getTransmissionCorrection(TWave& wave) const {
    if (EExcit == 0 || FAT == 0)
        return;
    for (int i = 0; i < wave.N(); ++i) {
        const double x = wave.X[std::size_t(i)];
        const double kinetic = AxisBind ? EExcit - x : x;
        wave.Y[std::size_t(i)] *= std::pow(kinetic, -FAT);
    }
}

// A null wave gives null; otherwise a corrected copy is returned and the given wave stays
// unchanged.
std::unique_ptr<TWave> TXPSRegion::getTransmissionCorrectionCopy(const TWave* wave) const {
    if (!wave)
        return nullptr;
    auto copy = std::make_unique<TWave>(*wave);
    getTransmissionCorrection(*copy);
    return copy;
}

namespace {

// Returns true without touching the monochromator when UseMono is off, and false only when a move
// fails, which leaves EExcit as it was.
bool updateExcitEnergyLocked(TXPSRegion& region, IRegionMonochromator& monochromator, TSimpleLock* acqLock) {
    if (!region.UseMono)
        return true;
    monochromator.reload();
    // 0.05 eV: a photon-energy scan in 1 eV steps must move the monochromator at every step.
    const double epsilon = getDefault("Monochromator", "energyEpsilon", 0.05);
    // For example, monochromator 1486.6 against EExcit 1486.62 differs by 0.02, below 0.05, so
    // nothing moves. An EExcit of 0 is never moved to; it adopts the monochromator's current
    // energy instead.
    if (std::abs(monochromator.energy() - region.EExcit) >= epsilon) {
        if (region.EExcit != 0) {
            if (!monochromator.moveTo(region.EExcit))
                return false;
        }
        const double reached = monochromator.energy();
        // With a lock, the new energy is written under its write guard, the same lock
        // computeDispWave takes for its copy.
        if (acqLock) {
            TSimpleLock::WriteGuard guard(*acqLock);
            region.EExcit = reached;
        } else
            region.EExcit = reached;
    }
    return true;
}

} // namespace

bool TXPSRegion::updateExcitEnergy() {
    return updateExcitEnergy(regionMonochromator());
}

bool TXPSRegion::updateExcitEnergy(IRegionMonochromator& monochromator) {
    return updateExcitEnergyLocked(*this, monochromator, nullptr);
}

// The member overloads pass no lock; this free form passes the acquisition lock on.
bool updateExcitEnergy(TXPSRegion& region, IRegionMonochromator& monochromator, TSimpleLock& acqLock) {
    return updateExcitEnergyLocked(region, monochromator, &acqLock);
}

} // namespace ordexa
