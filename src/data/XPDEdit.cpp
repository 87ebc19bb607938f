// Operations that change the point spectra themselves: merging another scan in, correcting a detector
// shift, averaging calibration spectra, copying fit settings over every point, and converting the
// energy axis.
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

// Returns how many grid slots were changed. With srcReg -1 each region merges into the same region
// of src, and differing region counts return 0 without adding a note. Otherwise only region srcReg
// of src goes into the current region reg. The polar and azimuth limits are inclusive.
int TXPD::mergeData(const TXPD& src, int srcReg, double cDst, double cSrc, double cAdd, double dstPolFrom,
                    double dstPolTo, double dstAzFrom, double dstAzTo, double srcPolOfs, double srcAzOfs) {
    std::vector<std::pair<int, int>> pairs; // (target region, source region)
    if (srcReg == -1) {
        if (src.regionCount() != regionCount())
            return 0;
        for (int r = 0; r < regionCount(); ++r)
            pairs.emplace_back(r, r);
    } else {
        pairs.emplace_back(reg, srcReg);
    }
    int merged = 0;
    for (const auto& [dst, from] : pairs)
        for (int p = 0; p < getWaveCount(); ++p) {
            const double polAngle = getPolAngle(p);
            if (polAngle < dstPolFrom || polAngle > dstPolTo)
                continue;
            for (int a = 0; a < getWaveCount(p); ++a) {
                const double azAngle = getAzAngle(a);
                if (!(azAngle >= dstAzFrom && azAngle <= dstAzTo))
                    continue;
                auto& slot = Waves[std::size_t(p)][std::size_t(a)];
                if (dst < 0 || dst >= int(slot.size()))
                    continue;
                // The source spectrum is looked up by angle, shifted by the offsets: a point at
                // polar 30 with srcPolOfs 2 takes the source at polar 32.
                const TWave* source = src.getWave(azAngle + srcAzOfs, polAngle + srcPolOfs, from);
                if (TWave* target = slot[std::size_t(dst)].get()) {
                    // An existing target is scaled with cDst and cAdd, then cSrc times the source
                    // Y is added over the shorter of the two. With 100 target points and 80 source
                    // points, only the first 80 change.
                    target->multiplyYByAndAdd(cDst, cAdd);
                    if (source) {
                        const std::size_t n = std::min(target->Y.size(), source->Y.size());
                        for (std::size_t i = 0; i < n; ++i)
                            target->Y[i] += cSrc * source->Y[i];
                    }
                    target->area = TWave::NaN;
                    ++merged;
                } else if (source) {
                    auto copy = TWave::createCopy(source);
                    copy->multiplyYByAndAdd(cSrc, cAdd);
                    // The copy sits at this grid point: its angles are the point's.
                    copy->Az = azAngle;
                    copy->Pol = polAngle;
                    copy->area = TWave::NaN;
                    slot[std::size_t(dst)] = std::move(copy);
                    ++merged;
                }
            }
        }
    addNote("Merged with " + src.path());
    return merged;
}

// Works on region reg from the given point to the end of the grid: the rest of that polar row,
// then every later row in full. A negative index starts at 0.
void TXPD::correctFrom(int azIndex, int polIndex, int EShift, double Multiply) {
    const TWave* start = getWaveByIndex(azIndex, polIndex, reg);
    // For a spectrum whose X falls, the shift is turned round, so the same EShift moves the
    // samples the other way.
    if (start && start->N() > 1 && start->X.back() < start->X.front())
        EShift = -EShift;
    for (int p = std::max(polIndex, 0); p < getWaveCount(); ++p)
        for (int a = p == polIndex ? std::max(azIndex, 0) : 0; a < getWaveCount(p); ++a) {
            TWave* w = getWaveByIndex(a, p, reg);
            if (!w || w->N() == 0)
                continue;
            w->multiplyYBy(Multiply);
            std::vector<double>& y = w->Y;
            const int n = int(y.size());
            // Y is scaled first, then moved by whole samples, with the freed end filled with the
            // edge value. For example, Y = [1,2,3,4,5] with shift 2 gives [1,1,1,2,3], and with -2
            // gives [3,4,5,5,5]. The clamp turns a shift longer than the spectrum into a full
            // fill.
            const int shift = std::clamp(EShift, -n, n);
            if (shift > 0) {
                const double first = y.front();
                std::move_backward(y.begin(), y.end() - shift, y.end());
                std::fill(y.begin(), y.begin() + shift, first);
            } else if (shift < 0) {
                const double last = y.back();
                std::move(y.begin() - shift, y.end(), y.begin());
                std::fill(y.end() + shift, y.end(), last);
            }
            w->area = TWave::NaN;
        }
}

// Null when no calibration row has this region. Otherwise it is a copy of the first present
// spectrum, keeping its X and other fields, with every other present Y added through addY and the
// sum divided by the count: Y values 2, 4 and 6 at one sample give 4.
std::unique_ptr<TWave> TXPD::avgCalibWaves(int region) const {
    std::unique_ptr<TWave> mean;
    int count = 0;
    for (int p = 0; p < int(CalibWaves.size()); ++p) {
        const TWave* w = getCalibWave(p, region);
        if (!w)
            continue;
        if (!mean)
            mean = TWave::createCopy(w);
        else
            mean->addY(w, 1);
        ++count;
    }
    if (mean)
        for (double& y : mean->Y)
            y /= count;
    return mean;
}

// Acts on region reg only. The region model's coefficients overwrite each point's set first.
// Coefficient index coef of src is then put on top, only where both src and the point have that
// index, and a negative coef copies none.
void TXPD::copyRegSettings(const TWave& src, bool range, bool fit, int coef) {
    const TXPSRegion* region = getRegion(reg);
    std::vector<double> coefs;
    if (fit && region)
        region->fitcurve.saveCoefs(coefs);
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a) {
            TWave* w = getWaveByIndex(a, p, reg);
            if (!w)
                continue;
            if (range) {
                w->x1 = src.x1;
                w->x2 = src.x2;
            }
            if (fit && region)
                w->fitCoefs = coefs;
            if (coef >= 0 && coef < int(w->fitCoefs.size()) && coef < int(src.fitCoefs.size()))
                w->fitCoefs[std::size_t(coef)] = src.fitCoefs[std::size_t(coef)];
        }
}

// An index with no region changes nothing; otherwise the region switches each present point
// spectrum of that region.
void TXPD::switchEnergyAxis(int region) {
    TXPSRegion* r = getRegion(region);
    if (!r)
        return;
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a)
            if (TWave* w = getWaveByIndex(a, p, region))
                r->switchAxis(w, true);
    // The calibration spectra lie on the same axis as the points: left behind, they would no longer
    // match the spectra they calibrate.
    for (int p = 0; p < int(CalibWaves.size()); ++p)
        if (TWave* w = getCalibWave(p, region))
            r->switchAxis(w, true);
}

} // namespace ordexa
