// Scan.values and Scan.image: a scan's point values and its image as the scan view computes them, the
// numbers of `ordexa-cli scan --values` and `image --values`. Scan.clear, set_setup, set_axis_title,
// accept and process: the scan views' actions as `ordexa-cli scan-setup` and `scan-process` run them,
// each one step of the document's history.
#include "python/PyScans.h"

#include "python/PyItems.h"
#include "python/PyProgress.h"
#include "acquisition/ScanLimits.h"
#include "data/ScanSetup.h"
#include "data/XPD.h"
#include "support/Errors.h"
#include "workspace/ItemKeys.h"
#include "workspace/ScanOperationNames.h"
#include "workspace/ScanViews.h"
#include "workspace/Workspace.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace py = pybind11;

namespace ordexa::python {

namespace {

// pointValues: the array's bytes are the vector's bytes copied at once, which relies on each point
// being three doubles in the field order polar, azimuth, value; the static_assert checks the size,
// and an empty result skips the copy and gives a zero-length array.
py::array pointValues(const TPyScan& item, int region, const std::optional<std::string>& expression) {
    TXPD& scan = scanOf(item);
    const std::vector<TScanPointValue> values = scanPointValues(scan, region, expression);
    py::list fields;
    for (const char* name : {"polar", "azimuth", "value"})
        fields.append(py::make_tuple(name, "<f8"));
    py::object dtype = py::module_::import("numpy").attr("dtype")(fields);
    py::array array(py::dtype::from_args(dtype), std::vector<py::ssize_t>{py::ssize_t(values.size())});
    static_assert(sizeof(TScanPointValue) == 3 * sizeof(double));
    if (!values.empty())
        std::memcpy(array.mutable_data(), values.data(), values.size() * sizeof(TScanPointValue));
    return array;
}

// The Python Image: the pixel values as float32 rows, the projection actually drawn with its
// caption, the value range, and each axis as caption, start and step.
struct TPyImage {
    py::array_t<float> values;
    int projection = 0;
    std::string caption;
    double lowest = 0, highest = 0;
    std::string xCaption, yCaption;
    double xStart = 0, xStep = 0, yStart = 0, yStep = 0;
};

// Nothing in the document changes here, so the breakable call has no undo and views are not
// detached.
TPyImage image(const TPyScan& item, int region, const std::optional<int>& projection,
               const std::optional<std::pair<int, int>>& size, const py::object& progress) {
    TXPD& scan = scanOf(item);
    TScanImageRequest request;
    request.region = region;
    request.projection = projection;
    request.size = size;
    TPyProgress report(progress);
    TScanImage computed;
    runBreakable(report, [&] { computed = scanImage(scan, request, &report); });
    const std::size_t rows = computed.rows.size();
    // The column count comes from the first row, and an empty image gives a 0 × 0 array.
    const std::size_t columns = rows ? computed.rows[0].size() : 0;
    TPyImage result;
    result.values = py::array_t<float>({rows, columns});
    float* out = result.values.mutable_data();
    // Rows are copied one after another, row 0 first, each advancing the output by its own length.
    for (const std::vector<float>& row : computed.rows)
        out = std::copy(row.begin(), row.end(), out);
    // The projection actually computed, which is the scan's own when `projection` was None.
    result.projection = computed.params.plot;
    result.caption = imagePlotCaption(scan, computed.params.plot);
    result.lowest = computed.lowest;
    result.highest = computed.highest;
    result.xCaption = computed.axisX.caption;
    result.xStart = computed.axisX.start;
    result.xStep = computed.axisX.step;
    result.yCaption = computed.axisY.caption;
    result.yStart = computed.axisY.start;
    result.yStep = computed.axisY.step;
    return result;
}

void clearScan(const TPyScan& item) {
    TXPD& scan = scanOf(item);
    // The clear goes through the manual axis manipulator and is one step of the history.
    changing(item, [&] { workspace().clearScan(scan, manualAxisManipulator()); });
}

// Keys are taken in the order the keywords were given, each value as the command line would type
// it: set_setup(polEnd=6) gives ("polEnd", "6").
bool setSetup(const TPyScan& item, const py::kwargs& keys) {
    TXPD& scan = scanOf(item);
    TKeyValues values;
    for (const auto& [key, value] : keys)
        values.emplace_back(key.cast<std::string>(), valueText(value));
    return changing(item, [&] {
        // The set-up is recorded after the views are detached and before the keys are applied, so
        // the commit can compare against it and return False when nothing changed.
        const TScanSetupValues before = TScanSetupValues::of(scan);
        setScanSetupKeys(scan, values);
        return workspace().commitScanSetup(scan, before);
    });
}

bool setAxisTitle(const TPyScan& item, const std::string& axis, const std::string& title) {
    // The axis is checked before the scan, so a wrong axis name raises even for an item that is
    // not a scan; "polar" selects the polar axis, "azimuth" the other.
    if (axis != "polar" && axis != "azimuth")
        throw EOrdexaError("axis takes \"polar\" or \"azimuth\", not \"" + axis + "\"");
    TXPD& scan = scanOf(item);
    return changing(item, [&] { return workspace().setScanAxisTitle(scan, axis == "polar", title); });
}

void acceptScan(const TPyScan& item) {
    TXPD& scan = scanOf(item);
    // The instrument limits are read at each call and passed to the accept, which clamps the
    // set-up into them.
    changing(item, [&] { workspace().acceptScan(scan, readScanLimits()); });
}

// The operation and its values are parsed before the progress or any change, so a bad name or
// value raises with the usage text and the scan untouched.
int processScan(const TPyScan& item, const std::string& op, const py::args& values, const std::optional<int>& region,
                const std::optional<std::pair<int, int>>& point, const py::object& progress) {
    TXPD& scan = scanOf(item);
    std::vector<std::string> texts;
    for (const py::handle& value : values)
        texts.push_back(valueText(value));
    static const std::string usage =
        std::string("usage: scan.process(OPERATION, *values, region=None, point=None); ") + kScanOperationNames;
    const TScanSpectraOperation operation = scanOperationNamed(scan, op, texts, region, point, usage);
    TPyProgress report(progress);
    int changed = 0;
    // No undo is passed, so a broken call raises without anything being taken back here; the count
    // is returned only when the call completes.
    changing(item, [&] { runBreakable(report, [&] { changed = workspace().processScan(scan, operation, &report); }); });
    return changed;
}

} // namespace

// Registers Image and adds the scan methods to the Scan class that bindItems registered, so
// bindItems must run on `m` first.
void bindScans(py::module_& m) {
    py::class_<TPyImage>(m, "Image", "A scan's image in one projection: the values behind the picture and its axes.")
        .def_readonly("values", &TPyImage::values,
                      "float32, one row per image row, row 0 (the bottom of the picture) first.")
        .def_readonly("projection", &TPyImage::projection)
        .def_readonly("caption", &TPyImage::caption, "The projection's caption.")
        .def_readonly("lowest", &TPyImage::lowest)
        .def_readonly("highest", &TPyImage::highest)
        .def_readonly("x_caption", &TPyImage::xCaption)
        .def_readonly("x_start", &TPyImage::xStart)
        .def_readonly("x_step", &TPyImage::xStep)
        .def_readonly("y_caption", &TPyImage::yCaption)
        .def_readonly("y_start", &TPyImage::yStart)
        .def_readonly("y_step", &TPyImage::yStep);

    // Borrowed from the module rather than declared, so the methods join the existing Scan class.
    py::class_<TPyScan, TPyItem> scan = py::reinterpret_borrow<py::class_<TPyScan, TPyItem>>(m.attr("Scan"));
    scan.def("values", &pointValues, py::arg("region") = 0, py::arg("expr") = py::none(),
             "The value of every grid point (polar-major) as a structured array (polar, azimuth, value): the "
             "quantity of the scan's point-value settings, or the expression `expr`.");
    scan.def("image", &image, py::arg("region") = 0, py::arg("projection") = py::none(), py::arg("size") = py::none(),
             py::kw_only(), py::arg("progress") = py::none(),
             "The image of a projection (0 .. 6; the scan's own when None) at the scan's stored cursor, in the "
             "natural size or `size` = (width, height).");
    scan.def("clear", &clearScan,
             "Clear of the set-up view: the scan's data discarded and its set-up editable again; one step.");
    scan.def("set_setup", &setSetup,
             "Set-up values typed in, by the keys `ordexa-cli scan-setup --set` takes (azStart, azEnd, azStep, "
             "azBS, polStart, polEnd, polStep, polBS, prm1 .. prm9, frm_N), e.g. set_setup(polEnd=6); one step. "
             "Refused, with nothing changed, for another key or an accepted set-up (clear() frees it). False "
             "when nothing changed.");
    scan.def("set_axis_title", &setAxisTitle, py::arg("axis"), py::arg("title"),
             "The caption of the \"polar\" or \"azimuth\" axis; one step. False when it is that already.");
    scan.def("accept", &acceptScan,
             "Accept of the set-up view: the set-up clamped into the instruments' limits, the grid taken from "
             "it and the scan made ready to be measured; one step. Refused for a grid that cannot be measured.");
    // `region` and `point` default to None and are passed through to the parser as optional
    // values.
    scan.def("process", &processScan, py::arg("operation"), py::arg("region") = py::none(),
             py::arg("point") = py::none(), py::arg("progress") = py::none(),
             "An operation of the scan region view on the point spectra (reinterpolate, smooth WIDTH, "
             "equidistant STEP [XVALUE], offset-mesh C, offset-to-zero, offset-point C, divide-by-mesh, "
             "correct-from CHANNELS FACTOR, set-range X1 X2, copy-range X1 X2) of the scan's current region, or "
             "`region`, at its cursor, or `point` = (polar index, azimuth index), as `ordexa-cli scan-process` "
             "runs it; one step. Returns how many spectra changed.");
}

} // namespace ordexa::python
