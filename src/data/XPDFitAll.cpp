#include "data/XPDFitAll.h"

#include "data/RegionFit.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define ORDEXA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORDEXA_THREAD_SANITIZER 1
#endif
#endif
#ifndef ORDEXA_THREAD_SANITIZER
#define ORDEXA_THREAD_SANITIZER 0
#endif

namespace ordexa {

namespace {

using Clock = std::chrono::steady_clock;

// The region's model as a piece of work rebuilds it: the text form for its structure and the exact
// values, limits and fixed flags (the text keeps 15 digits).
struct ModelSnapshot {
    TAxis axis = axisKin;
    StringList text;
    std::vector<double> values, lower, upper;
    std::vector<char> fixed;
};

ModelSnapshot snapshotOf(TMultiPeakCurve& model) {
    ModelSnapshot s;
    s.axis = model.axis;
    model.saveToStringList(s.text);
    for (int g = 0; g < model.coefCount; ++g) {
        s.values.push_back(*model.getCoef(g));
        s.lower.push_back(*model.getCoefMin(g));
        s.upper.push_back(*model.getCoefMax(g));
        s.fixed.push_back(*model.getCoefFix(g) ? 1 : 0);
    }
    return s;
}

std::unique_ptr<TMultiPeakCurve> modelFrom(const ModelSnapshot& s) {
    auto model = std::make_unique<TMultiPeakCurve>();
    model->axis = s.axis;
    int line = 0;
    model->loadFromStringList(s.text, line, nullptr, false, s.axis);
    const std::string compileError = model->compileExpressions();
    if (!compileError.empty())
        throw EOrdexaError("Fit model: " + compileError);
    if (model->coefCount != int(s.values.size()))
        throw EOrdexaError("The fit model could not be copied for the fit of every point");
    for (int g = 0; g < model->coefCount; ++g) {
        const auto k = std::size_t(g);
        *model->getCoef(g) = s.values[k];
        *model->getCoefMin(g) = s.lower[k];
        *model->getCoefMax(g) = s.upper[k];
        *model->getCoefFix(g) = s.fixed[k] != 0;
    }
    return model;
}

// A run of consecutive points of one polar row: indexes into the list of points.
struct Run {
    std::size_t first = 0, end = 0;
};

struct PointRef {
    TWave* wave = nullptr;
};

class ScanFitter {
public:
    ScanFitter(TXPD& scan, const TScanFitOptions& o, TMultiPeakCurve& regionModel)
        : options_(o), settings_(settingsOf(o)), snapshot_(snapshotOf(regionModel)), caller_(std::this_thread::get_id()), progress_(currentProgress()) {
        collectPoints(scan);
    }

    TScanFitReport run() {
        threads_ = options_.threads > 0 ? options_.threads : tbb::info::default_concurrency();
        const int threads = threads_;
        // More threads than cores are asked for on purpose (to prove that the results do not change):
        // the pool's limit is raised for the run.
        std::optional<tbb::global_control> limit;
        if (threads > tbb::info::default_concurrency())
            limit.emplace(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
        tbb::task_arena arena(threads);
        if (options_.start == TScanFitStart::neighbour)
            runNeighbourChains(arena);
        else
            forEachRun(arena, [&](std::size_t r) { fitRun(runs_[r], snapshot_.values, false); });
        progress_.FitEvent(100);

        TScanFitReport report;
        report.points = std::move(results_);
        report.stopped = stop_.load();
        for (const TScanPointFit& p : report.points)
            report.failed += !p.fitted && !p.error.empty();
        return report;
    }

private:
    void collectPoints(TXPD& scan) {
        const double pLo = std::min(options_.polFrom, options_.polTo), pHi = std::max(options_.polFrom, options_.polTo);
        const double aLo = std::min(options_.azFrom, options_.azTo), aHi = std::max(options_.azFrom, options_.azTo);
        for (int p = 0; p < scan.getWaveCount(); ++p) {
            const double pol = scan.getPolAngle(p);
            const bool polIn = pol >= pLo && pol <= pHi;
            if (!polIn && !options_.cross)
                continue;
            const std::size_t rowFirstRun = runs_.size();
            Run run{points_.size(), points_.size()};
            for (int a = 0; a < scan.getWaveCount(p); ++a) {
                const double az = scan.getAzAngle(a);
                TWave* w = scan.getWaveByIndex(a, p, options_.region);
                const bool azIn = az >= aLo && az <= aHi;
                if (!w || !(options_.cross ? polIn || azIn : azIn))
                    continue;
                points_.push_back({w});
                TScanPointFit r;
                r.polIndex = p;
                r.azIndex = a;
                results_.push_back(r);
                if (points_.size() - run.first == std::size_t(kScanFitRun)) {
                    run.end = points_.size();
                    runs_.push_back(run);
                    run.first = points_.size();
                }
            }
            run.end = points_.size();
            if (run.end > run.first)
                runs_.push_back(run);
            if (runs_.size() > rowFirstRun)
                rowRuns_.emplace_back(rowFirstRun, runs_.size());
        }
    }

    // body(i) for every i below count, on the arena's threads (the calling thread among them).
    template <class Body> void forEachIndex(tbb::task_arena& arena, std::size_t count, Body body) {
#if ORDEXA_THREAD_SANITIZER
        // ThreadSanitizer cannot see the hand-overs inside the prebuilt oneTBB library and reports its
        // task objects as races; under it the same loop runs on plain threads, so that the check covers
        // the fits themselves.
        (void)arena;
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                body(i);
        };
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads_; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread& t : helpers)
            t.join();
#else
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                              [&](const tbb::blocked_range<std::size_t>& r) {
                                  for (std::size_t i = r.begin(); i != r.end(); ++i)
                                      body(i);
                              },
                              tbb::simple_partitioner());
        });
#endif
    }

    template <class Body> void forEachRun(tbb::task_arena& arena, Body body) { forEachIndex(arena, runs_.size(), body); }

    // The first point of every run is fitted first, so that the runs can then go in parallel: the first
    // of each row from the first of the row before (one chain down the rows, on this thread), the others
    // of a row from the one before them in that row (rows in parallel). Then every run from its first
    // point on. Which start each point gets depends on the grid alone.
    void runNeighbourChains(tbb::task_arena& arena) {
        std::vector<std::vector<double>> headCoefs(runs_.size());
        std::optional<std::vector<double>> chain;
        const std::unique_ptr<TMultiPeakCurve> chainModel = modelFrom(snapshot_);
        for (const auto& [firstRun, endRun] : rowRuns_) {
            TMultiPeakCurve* model = chainModel.get();
            const std::size_t head = runs_[firstRun].first;
            if (fitPoint(*model, head, chain ? *chain : snapshot_.values))
                chain = coefsOf(*model);
            headCoefs[firstRun] = chain ? *chain : snapshot_.values;
        }
        forEachIndex(arena, rowRuns_.size(), [&](std::size_t row) {
            const auto [firstRun, endRun] = rowRuns_[row];
            if (endRun - firstRun < 2)
                return;
            std::unique_ptr<TMultiPeakCurve> model = modelFrom(snapshot_);
            std::vector<double> last = headCoefs[firstRun];
            for (std::size_t r = firstRun + 1; r < endRun; ++r) {
                if (fitPoint(*model, runs_[r].first, last))
                    last = coefsOf(*model);
                headCoefs[r] = last;
            }
        });
        forEachRun(arena, [&](std::size_t r) { fitRun({runs_[r].first + 1, runs_[r].end}, headCoefs[r], true); });
    }

    static std::vector<double> coefsOf(const TMultiPeakCurve& model) {
        std::vector<double> c;
        model.saveCoefs(c);
        return c;
    }

    void fitRun(const Run& run, const std::vector<double>& start, bool chained) {
        if (run.first >= run.end)
            return;
        std::unique_ptr<TMultiPeakCurve> model = modelFrom(snapshot_);
        std::vector<double> from = start;
        for (std::size_t i = run.first; i < run.end; ++i)
            if (fitPoint(*model, i, from) && chained)
                model->saveCoefs(from);
    }

    // Fits point i from `start`; true when it was fitted.
    bool fitPoint(TMultiPeakCurve& model, std::size_t i, const std::vector<double>& start) {
        if (stop_.load(std::memory_order_relaxed))
            return false;
        TWave& w = *points_[i].wave;
        TScanPointFit& r = results_[i];
        try {
            const std::unique_ptr<TWave> data = fitDataOf(w, settings_.reduction);
            if (data->N() == 0)
                throw EOrdexaError("no data inside the fit range");
            model.loadCoefs(start);
            model.update(data.get(), -1);
            // A single fit's steps are no progress of the whole run, and a break is the run's to honour.
            NullProgress quiet;
            ProgressScope scope(quiet);
            const TFitResult result = runFit(model, settings_);
            if (!std::isfinite(result.chi2))
                throw EOrdexaError("chi2 is not a number: the spectrum or the model gives values that are not numbers");
            storeFittedValues(w, model);
            r.chi2 = result.chi2;
            r.fitted = true;
        } catch (const std::exception& e) {
            r.error = e.what();
            w.fitCoefs.clear();
            w.area = TWave::NaN;
        }
        done_.fetch_add(1, std::memory_order_relaxed);
        reportProgress();
        return r.fitted;
    }

    // The progress callback belongs to the calling thread: only that thread reports, at most every
    // 100 ms, while it takes its share of the points.
    void reportProgress() {
        if (std::this_thread::get_id() != caller_)
            return;
        const Clock::time_point now = Clock::now();
        if (now - lastReport_ < std::chrono::milliseconds(100))
            return;
        lastReport_ = now;
        const double percent = points_.empty() ? 100 : 100.0 * double(done_.load()) / double(points_.size());
        if (isUserBreak(progress_.FitEvent(percent)))
            stop_.store(true);
    }

    static TFitSettings settingsOf(const TScanFitOptions& o) {
        TFitSettings s;
        s.method = o.method ? o.method : &levenbergMarquardtFitMethod();
        s.stopExponent = o.stopExponent;
        s.reduction = o.reduction;
        s.quickPosition = o.quickPosition;
        return s;
    }

    const TScanFitOptions& options_;
    const TFitSettings settings_;
    const ModelSnapshot snapshot_;
    const std::thread::id caller_;
    int threads_ = 1;
    IProgress& progress_;
    std::vector<PointRef> points_;
    std::vector<TScanPointFit> results_;
    std::vector<Run> runs_;
    // Per polar row that has points: its runs, [first, end) in runs_.
    std::vector<std::pair<std::size_t, std::size_t>> rowRuns_;
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> stop_{false};
    // The first point reports at once: a break is honoured from the start.
    Clock::time_point lastReport_{};
};

} // namespace

TScanFitReport fitScanPoints(TXPD& scan, const TScanFitOptions& options) {
    TXPSRegion* region = scan.getRegion(options.region);
    if (!region)
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(options.region) +
                           " (it has " + formatInt(scan.regionCount()) + ")");
    TMultiPeakCurve& model = region->fitcurve;
    if (model.peakCount() == 0)
        throw EOrdexaError("The region \"" + region->Title + "\" has no fit model");
    const std::string compileError = model.compileExpressions();
    if (!compileError.empty())
        throw EOrdexaError("Fit model: " + compileError);
    if (options.threads < 0)
        throw EOrdexaError("The number of threads cannot be negative");

    ScanFitter fitter(scan, options, model);
    TScanFitReport report = fitter.run();
    scan.modified = true;
    return report;
}

} // namespace ordexa
