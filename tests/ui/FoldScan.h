#pragma once
// A small hand-made diffraction map for the scan views' window tests: polar 0..60 in steps of 5,
// azimuth 0..350 in steps of 10, `fold` spots around the circle at polar 35; every point a peak on a
// sloping background over five energies 100, 100.5, .. 102 (the region's window), its height
// following the pattern.
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <cmath>
#include <memory>
#include <string>

namespace ordexa::test {

inline std::unique_ptr<TXPD> foldScan(int fold) {
    auto x = std::make_unique<TXPD>();
    x->Title = std::to_string(fold) + "-fold";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Cu 3p";
    region->AxisBind = false;
    region->EStart = 100;
    region->EEnd = 102;
    region->EStep = 0.5;
    for (int i = 0; i < 5; ++i)
        region->DispData.add(100 + 0.5 * i, 0);
    region->DispData.setFullRange();
    x->addChild(std::move(region));
    x->polStart = 0;
    x->polEnd = 60;
    x->polStep = 5;
    x->azStart = 0;
    x->azEnd = 350;
    x->azStep = 10;
    x->CreateDataSpace();
    for (int p = 0; p < x->getWaveCount(); ++p)
        for (int a = 0; a < x->getWaveCount(p); ++a) {
            auto w = TWave::createCopy(&x->getRegion(0)->DispData);
            const double spot =
                1 + std::cos(fold * a * 10 / 57.29577951308232) * std::exp(-std::pow((p * 5 - 35) / 12.0, 2));
            for (int i = 0; i < w->N(); ++i)
                w->Y[std::size_t(i)] = 100 * spot * std::exp(-std::pow((i - 2) / 1.2, 2)) + 10 + i;
            w->setFullRange();
            x->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
        }
    x->setFrmVar(frExpand, TFrmValue(2));
    x->setFrmVar(frPlot, TFrmValue(ipPolar));
    x->setFrmVar(frPal, TFrmValue(fold % 3 + 1));
    return x;
}

} // namespace ordexa::test
