// The position pre-search: all free positions move together, keeping their distances, to the best of
// 21 equally spaced places from the smallest to the largest X of the data.
#include "fitting/Fit.h"

#include "fitting/Curve.h"
#include "waves/Wave.h"

#include <cmath>

namespace ordexa {

void TFit::fitPosition(const TWave* aData) {
    guarded([&] {
        beginRun(aData);
        const double xmin = aData->getMinX();
        const double xmax = aData->getMaxX();
        std::vector<TFitCoef>& coefs = problem_.coefs();
        const std::size_t n = coefs.size();
        for (std::size_t j = 0; j < n; ++j)
            *coefs[j].value = problem_.clamped(*coefs[j].value, int(j));

        std::vector<std::size_t> positions;
        std::vector<double> remembered;
        double mean = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (!coefs[j].pos)
                continue;
            positions.push_back(j);
            remembered.push_back(*coefs[j].value);
            mean += *coefs[j].value;
        }
        if (positions.empty())
            return TFitOutcome::converged;
        mean /= double(positions.size());

        fitCurve->update(aData, -1);
        const double eStart = getError(aData);
        auto placeAt = [&](double target) {
            for (std::size_t k = 0; k < positions.size(); ++k) {
                const std::size_t j = positions[k];
                if (coefs[j].active)
                    *coefs[j].value = problem_.clamped(remembered[k] - mean + target, int(j));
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
                *coefs[positions[k]].value = remembered[k];
            fitCurve->update(nullptr, -1);
            getError(data);
        }
        return TFitOutcome::converged;
    });
}

} // namespace ordexa
