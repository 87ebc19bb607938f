#pragma once
// A region with raw counts the suites can work out by hand: 2 channels, 2 sweeps, 3 energy steps
// from 100 eV in steps of 1 eV, dwell 0.5 s; the count of channel ch at step s of sweep w is
// 1 + 10·ch + 100·s + 1000·w. Kinetic energy axis, excitation 1486.6 eV; no display data yet.
#include "data/AcqData.h"
#include "data/XPSRegion.h"

#include <cstdint>
#include <memory>

namespace ordexa::test {

inline void fillRawCounts(TXPSRegion& region) {
    region.EExcit = 1486.6;
    region.AxisBind = false;
    region.Acq = std::make_unique<TAcqData>();
    TAcqData& acq = *region.Acq;
    acq.EKinStart = 100;
    acq.EKinDelta = 1;
    acq.dwell = 0.5;
    acq.setChannelCount(2);
    acq.setSweepCount(2);
    acq.setStepCounts(0, 0, 3);
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int step = 0; step < 3; ++step)
            for (int ch = 0; ch < 2; ++ch)
                acq.counts[std::size_t(ch + 2 * step + 6 * sweep)] = std::uint32_t(1 + 10 * ch + 100 * step + 1000 * sweep);
}

} // namespace ordexa::test
