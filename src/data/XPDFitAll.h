#pragma once
// Fitting one region's model to every stored point spectrum of a scan, on every core. Each point is
// fitted on the road of a single spectrum's fit (RegionFit.h: its fit data, the run, its fitted values
// in `fitCoefs` and `area`). The region's own model is only read.
//
// The work is cut into pieces that do not depend on the number of threads (runs of at most
// kScanFitRun points along a polar row), and every piece fits with a model of its own, so the same
// scan gives the same bits on one thread and on all of them.
#include <cmath>
#include <string>
#include <vector>

namespace ordexa {

class IFitMethod;
class TXPD;

inline constexpr int kScanFitRun = 32;

enum class TScanFitStart {
    model,     // every point starts from the region's model
    neighbour, // a point starts from its fitted neighbour along the row (the model while there is none)
};

struct TScanFitOptions {
    int region = 0;
    // Levenberg-Marquardt when null.
    const IFitMethod* method = nullptr;
    // As for the fit of one spectrum (RegionFit.h): the stop threshold's exponent, the data reduction,
    // the position pre-search.
    int stopExponent = 4;
    int reduction = 1;
    bool quickPosition = false;
    TScanFitStart start = TScanFitStart::model;
    // 0: one per core.
    int threads = 0;
    // The angles of the points to fit, both ends included (the whole grid by default); either order.
    double polFrom = -INFINITY, polTo = INFINITY;
    double azFrom = -INFINITY, azTo = INFINITY;
    // The points in the polar range or in the azimuth range (a cross through the grid), instead of
    // those in both.
    bool cross = false;
};

// One point that had a spectrum in the chosen range.
struct TScanPointFit {
    int polIndex = 0;
    int azIndex = 0;
    bool fitted = false; // false: failed (error says why) or not reached before a stop
    double chi2 = NAN;
    std::string error;
};

struct TScanFitReport {
    // Polar-major order, as the grid stores the points.
    std::vector<TScanPointFit> points;
    int failed = 0;
    // A user break (through the progress callback) ended the run early; the points not reached are
    // as they were.
    bool stopped = false;
};

// Fits the points of region `options.region`. A point whose fit fails gets NaN as its area and no
// coefficients, and the run goes on. Progress (points done / total) goes to the current progress
// callback, from the calling thread only. EOrdexaError before anything is fitted when the region
// does not exist, has no fit model or its expressions do not compile.
TScanFitReport fitScanPoints(TXPD& scan, const TScanFitOptions& options);

} // namespace ordexa
