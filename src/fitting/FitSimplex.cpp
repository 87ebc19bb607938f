// The downhill simplex (Nelder-Mead) over the free coefficients. Vertex 0 is the start; vertex k
// (1..n) is the start displaced along coefficient k-1 and takes part only when that coefficient is
// free. Vertices are full coefficient vectors; only free coordinates are ever set in the curve.
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"

#include "fitting/Curve.h"
#include "waves/Wave.h"

#include <cmath>
#include <limits>

namespace ordexa {

namespace {

// A NaN cost ranks above every number, so it is never taken for an improvement.
double rankable(double cost) {
    return std::isnan(cost) ? std::numeric_limits<double>::infinity() : cost;
}

// One run's simplex: its vertices are full coefficient vectors; only free coordinates are ever set in
// the curve.
class SimplexRun {
public:
    explicit SimplexRun(TFit& fit) : fit_(fit), coefs_(fit.problem().coefs()) {}

    TFitResult run() {
        const TFitProblem& problem = fit_.problem();
        const std::size_t n = coefs_.size();
        for (std::size_t j = 0; j < n; ++j)
            *coefs_[j].value = problem.clamped(*coefs_[j].value, int(j));

        std::vector<double> start(n);
        for (std::size_t j = 0; j < n; ++j)
            start[j] = *coefs_[j].value;
        std::vector<std::vector<double>> p(n + 1, start);
        participates_.assign(n + 1, 0);
        participates_[0] = 1;
        mpts_ = 1;
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (std::size_t k = 1; k <= n; ++k) {
            const TFitCoef& c = coefs_[k - 1];
            if (!c.active)
                continue;
            participates_[k] = 1;
            ++mpts_;
            const double relative = std::abs(start[k - 1]) / 10;
            double step = c.pos ? 0.2 : (relative == 0 ? 0.1 : relative);
            if (uniform(fit_.random()) < 0.5)
                step = -step;
            p[k][k - 1] += step;
        }
        trial_.assign(n, 0);

        std::vector<double> y(n + 1, std::numeric_limits<double>::infinity());
        fit_.fitCurve->update(fit_.data, -1);
        y[0] = rankable(fit_.getError(fit_.data));
        for (std::size_t k = 1; k <= n; ++k)
            if (participates_[k])
                y[k] = evalVertex(p[k]);

        std::vector<int> members;
        for (std::size_t k = 0; k <= n; ++k)
            if (participates_[k])
                members.push_back(int(k));

        fit_.iteration = 0;
        fit_.derr = 0;
        double eLast = y[0];
        int quiet = 0;
        TFitOutcome result = TFitOutcome::stepLimit;
        for (;;) {
            const Ranking rank = ranked(members, y);
            ++fit_.iteration;
            fit_.err = y[std::size_t(rank.lowest)];
            fit_.reportStep(double(fit_.iteration) / 10);
            if (fit_.zeroOrQuiet(eLast, quiet)) {
                result = TFitOutcome::zeroCost;
                break;
            }
            if (fit_.doStop) {
                result = TFitOutcome::stopped;
                break;
            }
            if (quiet > 2 * int(n)) {
                result = TFitOutcome::converged;
                break;
            }
            eLast = fit_.err;

            // With a single member nothing can move: every free coordinate is a member's.
            if (members.size() > 1)
                move(p, y, rank);
            if (fit_.iteration >= TFit::maxSteps) {
                result = TFitOutcome::stepLimit;
                break;
            }
        }

        // The model gets the lowest vertex, not whichever point was evaluated last.
        evalVertex(p[std::size_t(ranked(members, y).lowest)]);
        return fit_.resultOf(result);
    }

private:
    struct Ranking {
        int lowest;
        int highest;
        int nextHighest;
    };

    // Lowest (the later vertex on ties), highest and second highest among the members. The highest
    // pair starts from the first two members (with one member all three are it).
    static Ranking ranked(const std::vector<int>& members, const std::vector<double>& y) {
        int ilo = members[0];
        int ihi = members[0];
        int inhi = members[0];
        if (members.size() > 1) {
            const int a = members[0], b = members[1];
            if (y[std::size_t(a)] > y[std::size_t(b)]) {
                ihi = a;
                inhi = b;
            } else {
                ihi = b;
                inhi = a;
            }
        }
        for (int j : members) {
            const double yj = y[std::size_t(j)];
            if (yj <= y[std::size_t(ilo)])
                ilo = j;
            if (yj > y[std::size_t(ihi)]) {
                inhi = ihi;
                ihi = j;
            } else if (yj > y[std::size_t(inhi)] && j != ihi) {
                inhi = j;
            }
        }
        return {ilo, ihi, inhi};
    }

    // Reflects the highest vertex through the others, then expands, contracts or shrinks.
    void move(std::vector<std::vector<double>>& p, std::vector<double>& y, const Ranking& rank) {
        const int ilo = rank.lowest;
        const int ihi = rank.highest;
        const double reflected = tryVertex(p, y, ihi, -1);
        if (reflected <= y[std::size_t(ilo)]) {
            tryVertex(p, y, ihi, 2);
        } else if (reflected >= y[std::size_t(rank.nextHighest)]) {
            const double ysave = y[std::size_t(ihi)];
            const double contracted = tryVertex(p, y, ihi, 0.5);
            if (contracted >= ysave) {
                // Every vertex moves halfway toward the lowest; only members are evaluated, since
                // the others never take part.
                const std::size_t n = coefs_.size();
                for (std::size_t k = 0; k <= n; ++k) {
                    if (int(k) == ilo)
                        continue;
                    for (std::size_t j = 0; j < n; ++j)
                        p[k][j] = 0.5 * (p[k][j] + p[std::size_t(ilo)][j]);
                    if (participates_[k])
                        y[k] = evalVertex(p[k]);
                }
            }
        }
    }

    double evalVertex(const std::vector<double>& vertex) {
        for (std::size_t j = 0; j < coefs_.size(); ++j)
            if (coefs_[j].active)
                *coefs_[j].value = vertex[j];
        fit_.fitCurve->update(nullptr, -1);
        return rankable(fit_.getError(fit_.data));
    }

    double tryVertex(std::vector<std::vector<double>>& p, std::vector<double>& y, int ihi, double f) {
        const std::size_t n = coefs_.size();
        const std::vector<double>& high = p[std::size_t(ihi)];
        for (std::size_t j = 0; j < n; ++j) {
            if (!coefs_[j].active) {
                trial_[j] = high[j];
                continue;
            }
            double sum = 0;
            for (std::size_t k = 0; k < p.size(); ++k)
                if (participates_[k] && int(k) != ihi)
                    sum += p[k][j];
            const double centre = sum / double(mpts_ - 1);
            trial_[j] = fit_.problem().clamped(centre + f * (high[j] - centre), int(j));
        }
        const double cost = evalVertex(trial_);
        if (cost < y[std::size_t(ihi)]) {
            y[std::size_t(ihi)] = cost;
            p[std::size_t(ihi)] = trial_;
        }
        return cost;
    }

    TFit& fit_;
    std::vector<TFitCoef>& coefs_;
    std::vector<char> participates_;
    std::vector<double> trial_;
    int mpts_ = 0;
};

class SimplexFitMethod final : public IFitMethod {
public:
    std::string_view name() const override { return "simplex"; }
    TFitResult run(TFit& fit) const override { return SimplexRun(fit).run(); }
};

} // namespace

const IFitMethod& simplexFitMethod() {
    static const SimplexFitMethod method;
    return method;
}

} // namespace ordexa
