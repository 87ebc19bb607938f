// The position pre-search: all free positions move together, keeping their distances, to the best of
// 21 equally spaced places from the smallest to the largest X of the data.
#include "fitting/Fit.h"

#include "waves/Wave.h"
#include "fitting/Curve.h"

#include <cmath>

namespace ordexa {

void TFit::fitPosition(const TWave* aData) {
    guarded([&] {
        beginRun(aData);
        const double xmin = aData->getMinX();
        const double xmax = aData->getMaxX();
        const std::size_t n = coefs_.size();
        for (std::size_t j = 0; j < n; ++j)
            *coefs_[j].value = clamped(*coefs_[j].value, int(j));

        std::vector<std::size_t> positions;
        std::vector<double> remembered;
        double mean = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (!coefs_[j].pos)
                continue;
            positions.push_back(j);
            remembered.push_back(*coefs_[j].value);
            mean += *coefs_[j].value;
        }
        if (positions.empty())
            return TFitOutcome::converged;
        mean /= double(positions.size());

        fitCurve->update(aData, -1);
        const double eStart = getError(aData);
        auto placeAt = [&](double target) {
            for (std::size_t k = 0; k < positions.size(); ++k) {
                const std::size_t j = positions[k];
                if (coefs_[j].active)
                    *coefs_[j].value = clamped(remembered[k] - mean + target, int(j));
            }
            fitCurve->update(nullptr, -1);
            return getError(data);
        };

        int best = -1;
        double bestCost = 0;
        for (int k = 0; k <= 20; ++k) {
            const double cost = placeAt(xmin + (xmax - xmin) * k / 20);
            // The first of equal costs wins; a NaN cost never does.
            if (!std::isnan(cost) && (best < 0 || cost < bestCost)) {
                best = k;
                bestCost = cost;
            }
        }
        const bool better = best >= 0 && (std::isnan(eStart) || bestCost < eStart);
        if (better) {
            placeAt(xmin + (xmax - xmin) * best / 20);
        } else {
            // Back to the start values exactly (remembered - mean + mean need not round back).
            for (std::size_t k = 0; k < positions.size(); ++k)
                *coefs_[positions[k]].value = remembered[k];
            fitCurve->update(nullptr, -1);
            getError(data);
        }
        return TFitOutcome::converged;
    });
}

} // namespace ordexa
