#pragma once
// A diffraction map to fit: at every grid point two Voigt peaks on a Shirley background, with
// amplitudes that vary smoothly over the grid and seeded noise. The scan's one region carries the
// model to fit, started away from the truth. Shared by the fit-all tests and the fit-all benchmark.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>

namespace ordexa::test {

struct SyntheticScan {
    int rows = 30;
    int points = 60;
    int channels = 120;
    double noise = 4; // standard deviation of the counts
    unsigned seed = 7;

    // The true areas of the two peaks at a grid point.
    double area1(int p, int a) const {
        return 1000 * (1 + 0.5 * std::sin(2 * std::numbers::pi * p / rows) * std::cos(2 * std::numbers::pi * a / points));
    }
    double area2(int p, int a) const {
        return 600 * (1 + 0.4 * std::cos(std::numbers::pi * p / rows) * std::sin(2 * std::numbers::pi * a / points));
    }

    static std::string modelText(double ofs, double k, double a1, double a2, double pos1, double pos2, double lwid,
                                 double gwid) {
        auto n = [](double v) { return formatGeneral(v); };
        return "PeakType Shirley_B\nofs\t" + n(ofs) + "\tFalse\t-INF\tINF\t\namp\t" + n(k) +
               "\tFalse\t0\tINF\t\nPeakType Voigt\npos\t" + n(pos1) + "\tFalse\t80\t88\t\namp\t" + n(a1) +
               "\tFalse\t0\tINF\t\nlwid\t" + n(lwid) + "\tFalse\t0\t5\t\ngwid\t" + n(gwid) +
               "\tFalse\t0.001\t5\t\nPeakType Voigt\npos\t" + n(pos2) + "\tFalse\t84\t92\t\namp\t" + n(a2) +
               "\tFalse\t0\tINF\t\nlwid\t" + n(lwid) + "\tFalse\t0\t5\tlwid2\t\ngwid\t" + n(gwid) +
               "\tFalse\t0.001\t5\tgwid2\t\n";
    }

    static void setModel(TMultiPeakCurve& model, const std::string& text) {
        StringList lines;
        std::size_t from = 0;
        for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
            lines.push_back(text.substr(from, nl - from));
        int line = 0;
        model.loadFromStringList(lines, line, nullptr, false, model.axis);
        model.compileExpressions();
    }

    std::unique_ptr<TXPD> make() const {
        auto x = std::make_unique<TXPD>();
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "two peaks";
        for (int i = 0; i < channels; ++i)
            region->DispData.add(80 + 12.0 * i / (channels - 1), 0);
        region->DispData.setFullRange();
        setModel(region->fitcurve, modelText(15, 0.02, 800, 450, 83.8, 88.8, 0.3, 1.2));
        x->addChild(std::move(region));
        x->Title = "synthetic map";
        x->polStart = 0;
        x->polStep = 2;
        x->polEnd = 2.0 * (rows - 1);
        x->azStart = 0;
        x->azStep = 360.0 / points;
        x->azEnd = x->azStep * (points - 1);
        x->CreateDataSpace();

        // The noise-free spectrum is the model's fixed point: the Shirley background follows the data
        // it lies under, so a few rounds of "peaks + background of the spectrum so far" settle it.
        TMultiPeakCurve truth;
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0, noise);
        const TWave& axis = x->getRegion(0)->DispData;
        for (int p = 0; p < rows; ++p)
            for (int a = 0; a < points; ++a) {
                setModel(truth, modelText(20, 0.04, area1(p, a), area2(p, a), 84, 88.5, 0.4, 1.0));
                auto w = TWave::createCopy(&axis);
                for (int round = 0; round < 8; ++round) {
                    truth.update(w.get(), -1);
                    TWave next = *w;
                    for (int i = 0; i < w->N(); ++i)
                        next.Y[std::size_t(i)] = truth.getYbyIndex(i);
                    w->Y = next.Y;
                }
                for (double& y : w->Y)
                    y += gauss(random);
                w->Pol = x->getPolAngle(p);
                w->Az = x->getAzAngle(a);
                x->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
            }
        return x;
    }
};

} // namespace ordexa::test
