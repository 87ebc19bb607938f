// ordexa.fit, ordexa.fit_regions and ordexa.fit_scan: the workspace's fits of a region, of several
// regions in turn (the fit window's Fit all) and of a scan's points, with the options and defaults of
// `ordexa-cli fit` and `fit-scan`.
#include "python/PyFit.h"

#include "python/PyItems.h"
#include "python/PyProgress.h"
#include "data/RegionFit.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/TextUtils.h"
#include "workspace/FitTables.h"
#include "workspace/Workspace.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace py = pybind11;

namespace ordexa::python {

namespace {

// The Python FitResult. chi2 and reducedChi2 start as NaN; reducedChi2 stays NaN when the fit
// reports no uncertainty, and `problem` is only ever set by fit_regions.
struct TPyFitResult {
    py::dict values;
    py::dict errors;
    double chi2 = NAN;
    double reducedChi2 = NAN;
    int steps = 0;
    std::string warning;
    std::string problem;
};

// A model argument: None, a path (str or os.PathLike), or the text of a fit settings file, told apart
// by its first line, the header every such file begins with.
TFitModelSource modelSource(const py::object& model) {
    // None leaves both the file and the text empty.
    TFitModelSource source;
    if (model.is_none())
        return source;
    if (py::isinstance<py::str>(model)) {
        const std::string text = model.cast<std::string>();
        // Only the first line is examined: with no line break find_first_of gives npos and substr
        // takes the whole string; the line is trimmed and compared through sameTextAscii with the
        // header.
        const std::size_t end = text.find_first_of("\r\n");
        // A text that is not a settings file and not empty is taken as a path, e.g. "model.fit"
        // becomes an absolute path against the current directory.
        if (sameTextAscii(trim(text.substr(0, end)), fitSettingsHeader))
            source.text = text;
        else if (text.empty())
            throw EOrdexaError("The model is an empty text: give a fit settings file or its text");
        else
            source.file = std::filesystem::absolute(text);
        return source;
    }
    // Any other object must convert to a filesystem path (str or os.PathLike); one that does not
    // raises pybind11's cast error.
    source.file = std::filesystem::absolute(model.cast<std::filesystem::path>());
    return source;
}

// A Python warning (UserWarning), as ordexa-cli prints "warning: ..." lines; a filter that turns
// warnings into errors raises it.
void warn(const std::string& text) {
    // Stack level 2 attributes the warning to the Python line that called the module function; a
    // nonzero return means a filter raised, and error_already_set carries that exception out.
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) != 0)
        throw py::error_already_set();
}

// Copies a region fit report into a FitResult; coefficients are keyed by their printed names, so a
// repeated name keeps only the last value and error.
TPyFitResult resultOf(const TRegionFitReport& fitted) {
    TPyFitResult result;
    for (const TFittedCoefficient& c : fitted.coefficients) {
        result.values[py::str(c.name)] = c.value;
        result.errors[py::str(c.name)] = c.error;
    }
    result.chi2 = fitted.result.chi2;
    if (fitted.result.uncertainty)
        result.reducedChi2 = fitted.result.uncertainty->reducedChi2;
    result.steps = fitted.result.steps;
    result.warning = fitted.warning;
    return result;
}

// Region, model and method are all resolved before anything changes, so a wrong argument raises
// with the document untouched.
TPyFitResult fitRegion(const TPyItem& item, const py::object& model, const std::string& method,
                       const py::object& progress) {
    TXPSRegion& region = regionOf(item);
    const TFitModelSource source = modelSource(model);
    TFitRequest request;
    request.method = &fitMethodNamed(method);
    request.modelFile = source.file;
    request.modelText = source.text;
    TPyProgress report(progress);
    TRegionFitReport fitted;
    // Taken before the fit so that, on a break after the fit returned, the undo targets the
    // document holding the region.
    TExperimentItem& document = *item.document->item;
    // Views are detached first; on a break the partial fit is taken back with one undo of the
    // document and the break is raised.
    changing(item, [&] {
        runBreakable(
            report, [&] { fitted = workspace().fitRegion(region, request); },
            [&] { workspace().undo(document); });
    });
    // The warning is issued after the fit is committed, so a filter that turns it into an error
    // still leaves the fitted values as a step of the history.
    if (!fitted.warning.empty())
        warn("the fit " + fitted.warning);
    return resultOf(fitted);
}

// The steps of the list's region k of n as the part of the whole list done, so that the callable sees
// one progress from 0 to 100; a break ends the run in progress and starts no further region.
class TListProgress : public IProgress {
public:
    // A list of zero regions is counted as one, so the scaling never divides by zero.
    TListProgress(TPyProgress& callable, std::size_t regions)
        : callable_(callable), regions_(double(std::max<std::size_t>(regions, 1))) {}

    // Records which region the following core reports belong to and reports its percent at once.
    void at(std::size_t region, double percent) {
        region_ = region;
        FitEvent(percent);
    }
    // Scales a region's percent into the whole list: with 4 regions, region 1 at 50 % gives (1 +
    // 0.5) / 4 * 100 = 37.5. A break answer also sets `stop`, which the regions fit reads through
    // watch.stop.
    ProgressAnswer FitEvent(double percent) override {
        const ProgressAnswer answer =
            callable_.FitEvent((double(region_) + std::clamp(percent, 0.0, 100.0) / 100) / regions_ * 100);
        if (isUserBreak(answer))
            stop = true;
        return answer;
    }
    // Captions are dropped; only the percent reaches the callable.
    void ProgressCaption(const std::string&) override {}

    // Shared with the regions fit through watch.stop and read there to start no further region.
    std::atomic<bool> stop{false};

private:
    TPyProgress& callable_;
    double regions_;
    std::size_t region_ = 0;
};

// Every item is resolved to a region before any change, so one item that is not a region raises
// with nothing fitted.
std::vector<TPyFitResult> fitRegions(const std::vector<TPyItem>& items, const std::string& method,
                                     const py::object& progress) {
    std::vector<TXPSRegion*> regions;
    for (const TPyItem& item : items)
        regions.push_back(&regionOf(item));
    TFitSettings settings;
    settings.method = &fitMethodNamed(method);
    // Views are detached per item, so a document holding several of the regions is detached once
    // for each.
    for (const TPyItem& item : items)
        item.document->detachViews(true);
    TPyProgress report(progress);
    TListProgress list(report, regions.size());
    TRegionsFitWatch watch;
    watch.stop = &list.stop;
    // Each region is reported at 0 % when it starts and 100 % when it is done, which moves the
    // list's progress on even when the core reports nothing in between.
    watch.starting = [&](std::size_t k, TXPSRegion&) { list.at(k, 0); };
    watch.done = [&](std::size_t k, const TRegionsFitReport::Region&) { list.at(k, 100); };
    TRegionsFitReport fitted;
    runBreakable(
        report,
        [&] {
            // Installs the scaling progress inside runBreakable's own scope, so the core's reports
            // go through `list` rather than to the callable unscaled.
            ProgressScope scope(list);
            fitted = workspace().fitRegions(regions, settings, watch);
        },
        [&] {
            // Each region fitted is a step of its own document: taken back last first.
            for (auto it = fitted.regions.rbegin(); it != fitted.regions.rend(); ++it)
                if (it->fitted)
                    workspace().undo(workspace().documentOf(*it->region));
        });
    std::vector<TPyFitResult> results;
    // One result per entry of the report, in its order; a region passed over carries its reason in
    // `problem`, and each fit warning names its region by title.
    for (const TRegionsFitReport::Region& outcome : fitted.regions) {
        TPyFitResult result = resultOf(outcome.fit);
        result.problem = outcome.problem;
        if (!outcome.fit.warning.empty())
            warn("the fit of \"" + outcome.region->Title + "\" " + outcome.fit.warning);
        results.push_back(std::move(result));
    }
    return results;
}

// None means unbounded in both directions; otherwise exactly two numbers, taken as (from, to)
// without reordering.
std::pair<double, double> angleRange(const py::object& range, const char* name) {
    if (range.is_none())
        return {-INFINITY, INFINITY};
    const auto pair = range.cast<std::vector<double>>();
    if (pair.size() != 2)
        throw EOrdexaError(std::string(name) + " takes two angles (from, to)");
    return {pair[0], pair[1]};
}

// The table as a structured array, one float64 field per column.
py::array tableArray(const TScanFitTable& table) {
    // One "<f8" field per column name, in the table's column order.
    py::list fields;
    for (const std::string& column : table.columns)
        fields.append(py::make_tuple(column, "<f8"));
    py::object dtype = py::module_::import("numpy").attr("dtype")(fields);
    py::array array(py::dtype::from_args(dtype), std::vector<py::ssize_t>{py::ssize_t(table.rows.size())});
    auto* out = static_cast<double*>(array.mutable_data());
    // Rows are written back to back, each advancing the output by its own length, so each row is
    // expected to hold one value per column.
    for (const std::vector<double>& row : table.rows) {
        std::memcpy(out, row.data(), row.size() * sizeof(double));
        out += row.size();
    }
    return array;
}

// The scan is resolved first, then region and threads are checked, each before any change, so a
// negative value raises with the document untouched.
py::array fitScan(const TPyItem& item, int region, const py::object& model, const std::string& method,
                  const std::string& start, int threads, const py::object& polar, const py::object& azimuth,
                  const py::object& progress) {
    TXPD& scan = scanOf(item);
    if (region < 0)
        throw EOrdexaError("region takes a whole number from 0, not " + std::to_string(region));
    if (threads < 0)
        throw EOrdexaError("threads takes a whole number from 0 (one per core), not " + std::to_string(threads));
    TScanFitOptions options;
    options.region = region;
    options.method = &fitMethodNamed(method);
    options.start = scanFitStartNamed(start);
    options.threads = threads;
    // Fills the pair of limits from the (from, to) pair, unbounded when the argument is None.
    std::tie(options.polFrom, options.polTo) = angleRange(polar, "polar");
    std::tie(options.azFrom, options.azTo) = angleRange(azimuth, "azimuth");
    const TFitModelSource source = modelSource(model);
    TPyProgress report(progress);
    TScanFitReport fitted;
    TExperimentItem& document = *item.document->item;
    // Same pattern as fit: views detached, and on a break after the call returned the document's
    // last step is undone before the break is raised.
    changing(item, [&] {
        runBreakable(
            report,
            [&] { fitted = workspace().fitScan(scan, options, source); },
            [&] { workspace().undo(document); });
    });
    // The table is built even when points failed; failures are joined with line breaks and
    // followed by a count, e.g. "3 of 120 points could not be fitted (NaN in the array)".
    const TScanFitTable table = scanFitTable(scan, region, fitted);
    if (!table.failures.empty()) {
        std::string text;
        for (const std::string& failure : table.failures)
            text += failure + "\n";
        warn(text + std::to_string(fitted.failed) + " of " + std::to_string(fitted.points.size()) +
             " points could not be fitted (NaN in the array)");
    }
    return tableArray(table);
}

} // namespace

// Registers FitResult and the three fit functions; fit and fit_regions default to the "quad"
// method, fit_scan to "lm".
void bindFit(py::module_& m) {
    py::class_<TPyFitResult>(m, "FitResult", "What a fit of a region gave: the values `ordexa-cli fit` prints.")
        .def_readonly("values", &TPyFitResult::values, "The fitted coefficients by their printed names.")
        .def_readonly("errors", &TPyFitResult::errors,
                      "Their standard errors (Levenberg-Marquardt); NaN where `fit` prints NAN.")
        .def_readonly("chi2", &TPyFitResult::chi2)
        .def_readonly("reduced_chi2", &TPyFitResult::reducedChi2, "NaN from the methods that estimate no errors.")
        .def_readonly("steps", &TPyFitResult::steps)
        .def_readonly("warning", &TPyFitResult::warning, "Why the values cannot be trusted; empty when nothing "
                                                         "speaks against them.")
        .def_readonly("problem", &TPyFitResult::problem,
                      "Why fit_regions passed the region over and left it as it was (the message `fit` gives "
                      "for it); empty when it was fitted.")
        .def("__repr__", [](const TPyFitResult& r) {
            // The chi2 goes through Python's float repr, so an unset value shows as "nan".
            return "<ordexa.FitResult chi2=" + py::repr(py::float_(r.chi2)).cast<std::string>() + ">";
        });

    m.def("fit", &fitRegion, py::arg("region"), py::arg("model") = py::none(), py::arg("method") = "quad",
          py::kw_only(), py::arg("progress") = py::none(),
          "Fits the region with its model, or with `model` (a .fit file or its text) read into it first; the "
          "fitted values stay with the region as one step of its document's history.");
    m.def("fit_regions", &fitRegions, py::arg("regions"), py::arg("method") = "quad", py::kw_only(),
          py::arg("progress") = py::none(),
          "Fits each region in turn with its own model as `fit` fits it (the fit window's Fit all), with its "
          "1-based place in the list as the variable `index` (and `i`) of the model's expressions; each region "
          "fitted is one step of its own document's history. A region that cannot be fitted is passed over "
          "and left as it was. Returns one FitResult per region, in the list's order (`problem` says why one "
          "was passed over); a break takes every region of the call back.");
    m.def("fit_scan", &fitScan, py::arg("scan"), py::arg("region") = 0, py::arg("model") = py::none(),
          py::arg("method") = "lm", py::arg("start") = "model", py::arg("threads") = 0,
          py::arg("polar") = py::none(), py::arg("azimuth") = py::none(), py::kw_only(),
          py::arg("progress") = py::none(),
          "Fits the model of the scan's region `region` to every point spectrum (in the polar and azimuth "
          "ranges) on `threads` threads (0: one per core); a structured array (polar, azimuth, chi2, one "
          "field per coefficient), one row per point.");
}

} // namespace ordexa::python
