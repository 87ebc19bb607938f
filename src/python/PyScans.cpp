// Scan.values and Scan.image: a scan's point values and its image as the scan view computes them, the
// numbers of `ordexa-cli scan --values` and `image --values`.
#include "python/PyScans.h"

#include "python/PyItems.h"
#include "python/PyProgress.h"
#include "data/XPD.h"
#include "workspace/ScanViews.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace py = pybind11;

namespace ordexa::python {

namespace {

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

struct TPyImage {
    py::array_t<float> values;
    int projection = 0;
    std::string caption;
    double lowest = 0, highest = 0;
    std::string xCaption, yCaption;
    double xStart = 0, xStep = 0, yStart = 0, yStep = 0;
};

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
    const std::size_t columns = rows ? computed.rows[0].size() : 0;
    TPyImage result;
    result.values = py::array_t<float>({rows, columns});
    float* out = result.values.mutable_data();
    for (const std::vector<float>& row : computed.rows)
        out = std::copy(row.begin(), row.end(), out);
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

} // namespace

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

    py::class_<TPyScan, TPyItem> scan = py::reinterpret_borrow<py::class_<TPyScan, TPyItem>>(m.attr("Scan"));
    scan.def("values", &pointValues, py::arg("region") = 0, py::arg("expr") = py::none(),
             "The value of every grid point (polar-major) as a structured array (polar, azimuth, value): the "
             "quantity of the scan's point-value settings, or the expression `expr`.");
    scan.def("image", &image, py::arg("region") = 0, py::arg("projection") = py::none(), py::arg("size") = py::none(),
             py::kw_only(), py::arg("progress") = py::none(),
             "The image of a projection (0 .. 6; the scan's own when None) at the scan's stored cursor, in the "
             "natural size or `size` = (width, height).");
}

} // namespace ordexa::python
