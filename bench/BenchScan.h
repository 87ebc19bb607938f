#pragma once
// The synthetic diffraction map the scan benchmarks work on: ROWS polar rows x POINTS azimuth points,
// one Au 4f region of CHANNELS points, each spectrum a peak on a sloping background with noise from a
// fixed seed.
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <cmath>
#include <memory>
#include <random>

namespace ordexa::bench {

inline std::unique_ptr<TXPD> makeScan(int rows, int points, int channels) {
    auto x = std::make_unique<TXPD>();
    x->Title = "Benchmark map";
    x->polStart = 0;
    x->polEnd = rows - 1;
    x->polStep = 1;
    x->azStart = 0;
    x->azEnd = points - 1;
    x->azStep = 1;
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Au 4f";
    region->Level = "Au4f";
    region->EStart = 90;
    region->EStep = -0.05;
    region->EEnd = region->EStart + region->EStep * (channels - 1);
    region->DispData.setLen(channels);
    for (int i = 0; i < channels; ++i)
        region->DispData.X[std::size_t(i)] = region->EStart + region->EStep * i;
    region->DispData.setFullRange();
    x->addChild(std::move(region));
    x->CreateDataSpace();
    x->setFrmData();
    std::mt19937_64 rng(4711);
    std::normal_distribution<double> noise(0, 1);
    const TWave& pattern = x->getRegion(0)->DispData;
    for (int p = 0; p < rows; ++p)
        for (int a = 0; a < points; ++a) {
            auto w = TWave::createCopy(&pattern);
            const double height = 4000 * (1 + 0.3 * std::cos(a * 0.1) * std::sin(p * 0.07));
            for (int i = 0; i < channels; ++i) {
                const double e = w->X[std::size_t(i)];
                w->Y[std::size_t(i)] = std::round(500 + 20 * (90 - e) +
                                                  height * std::exp(-0.5 * std::pow((e - 84) / 0.6, 2)) +
                                                  25 * noise(rng));
            }
            w->note = "measured";
            w->Az = x->getAzAngle(a);
            w->Pol = x->getPolAngle(p);
            x->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
        }
    return x;
}

} // namespace ordexa::bench
