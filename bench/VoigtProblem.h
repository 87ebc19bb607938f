#pragma once
// The standard fit problem of the benchmarks: Voigt peaks and a straight line on equidistant points
// with seeded noise, and one perturbed start. fit_bench fits it against its peers; python_bench fits it
// through the Python module and through the workspace.
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "waves/Wave.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ordexa::bench {

inline constexpr double kSigma = 0.5;

struct Problem {
    int peaks;
    int points;
    double step;
};
struct Peak {
    double pos, area, lwid, gwid;
};
struct Start {
    double k, q;
    std::vector<Peak> peaks;
};

inline std::string num(double v) {
    return formatGeneral(v, 17);
}

inline std::vector<Peak> truePeaks(const Problem& pr) {
    std::vector<Peak> peaks;
    for (int i = 0; i < pr.peaks; ++i)
        peaks.push_back({6 + 9.3 * i + 0.4 * std::sin(i), 60.0 + 15 * (i % 5), 0.3 + 0.05 * (i % 4),
                         1.0 + 0.08 * (i % 6)});
    return peaks;
}

// The start: positions off by up to 0.3, areas 20 % low, widths 25 % high, a flat line.
inline Start startValues(const Problem& pr) {
    Start s{0, 6, {}};
    int i = 0;
    for (const Peak& p : truePeaks(pr)) {
        s.peaks.push_back({p.pos + 0.3 * std::cos(1.7 * i), p.area * 0.8, p.lwid * 1.25, p.gwid * 1.25});
        ++i;
    }
    return s;
}

inline TWave makeData(const Problem& pr) {
    TCurveVar voigt(curvekind::voigt);
    std::mt19937_64 rng(20260101);
    std::normal_distribution<double> noise(0, kSigma);
    TWave w(pr.points);
    const std::vector<Peak> peaks = truePeaks(pr);
    for (int i = 0; i < pr.points; ++i) {
        const double x = i * pr.step;
        double y = 5 + 0.02 * x;
        for (const Peak& p : peaks) {
            voigt.coefs = {p.pos, p.area, p.lwid, p.gwid};
            y += voigt.getY(x);
        }
        // What the peers read back from the file is exactly what we fit.
        w.X[std::size_t(i)] = StrToFloat(num(x));
        w.Y[std::size_t(i)] = StrToFloat(num(y + noise(rng)));
    }
    return w;
}

inline std::unique_ptr<TMultiPeakCurve> makeModel(const Start& s) {
    auto model = std::make_unique<TMultiPeakCurve>();
    model->addPeak(std::make_unique<TCurveLinear>());
    for (std::size_t i = 0; i < s.peaks.size(); ++i)
        model->addPeak(std::make_unique<TCurveVar>(curvekind::voigt));
    *model->getCoef(0) = s.k;
    *model->getCoef(1) = s.q;
    for (int i = 0; i < int(s.peaks.size()); ++i) {
        const Peak& p = s.peaks[std::size_t(i)];
        const int g = 2 + 4 * i;
        *model->getCoef(g) = p.pos;
        *model->getCoef(g + 1) = p.area;
        *model->getCoef(g + 2) = p.lwid;
        *model->getCoef(g + 3) = p.gwid;
    }
    return model;
}

} // namespace ordexa::bench
