// Item.save, ordexa.export and Region.process: the workspace's save, export and data operations with
// the choices of `ordexa-cli convert`, `export` and `process`.
#include "python/PyFiles.h"

#include "python/PyItems.h"
#include "python/PyProgress.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "workspace/ExportForms.h"
#include "workspace/RegionOperationNames.h"
#include "workspace/Workspace.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

namespace py = pybind11;

namespace ordexa::python {

namespace {

TSaveForm saveFormNamed(const std::string& form) {
    if (form == "text")
        return TSaveForm::text;
    if (form == "binary")
        return TSaveForm::binary;
    throw EOrdexaError("form takes \"text\" or \"binary\", not \"" + form + "\"");
}

// The form is resolved before the progress or the workspace is touched, so a wrong form raises
// with nothing written; the path is made absolute against the current directory before the
// workspace sees it.
void saveItem(const TPyItem& item, const std::filesystem::path& path, const std::string& form, bool lossy,
              const py::object& progress) {
    TExperimentItem& it = item.get();
    const TSaveForm saveForm = saveFormNamed(form);
    TPyProgress report(progress);
    // The try encloses runBreakable because a refusal is not a break: it passes through
    // runBreakable unchanged and is caught here.
    try {
        runBreakable(report,
                     [&] { workspace().save(it, std::filesystem::absolute(path), saveForm, lossy, &report); });
    } catch (const ESaveRefused& e) {
        // The workspace's own reason is kept and the hint names the Python keyword (lossy=True) in
        // place of the command line's option.
        throw EOrdexaError("Not written: " + e.message() + " Pass lossy=True to write the binary form anyway.");
    }
}

// Builds an export request and returns the written paths as str, in the order the workspace lists
// them.
std::vector<std::string> exportItem(const TPyItem& item, const std::filesystem::path& path,
                                    const std::string& format, bool names, bool force, bool compress,
                                    const py::object& progress) {
    const TExperimentItem& it = item.get();
    const std::filesystem::path target = std::filesystem::absolute(path);
    // An empty format means the request is chosen from the target's extension (e.g. "out.nxs"
    // gives NeXus); otherwise the name picks it and the extension is not consulted.
    TExportRequest request = format.empty() ? exportRequestFor(target) : exportRequestNamed(format);
    // The three flags are set after the request is chosen, so they override whatever the named or
    // derived request held.
    request.names = names;
    request.overwrite = force;
    request.compress = compress;
    TPyProgress report(progress);
    std::vector<std::string> written;
    // The list is filled inside the breakable call; on a break runBreakable raises, so a partly
    // filled list is never returned.
    runBreakable(report, [&] {
        for (const std::filesystem::path& file : workspace().exportItem(it, target, request))
            written.push_back(file.string());
    });
    return written;
}

// Each positional value is turned into the text the command line would pass before the operation
// is parsed: process("smooth", 5) gives {"5"}, process("offset", 0.25) gives {"0.25"}, and True or
// a list raise TypeError.
std::string processRegion(const TPyRegion& item, const std::string& op, const py::args& values) {
    TXPSRegion& region = regionOf(item);
    std::vector<std::string> texts;
    for (const py::handle& value : values)
        texts.push_back(valueText(value));
    // Built once, on the first call, and handed to the parser for its messages about a wrong
    // operation or wrong values.
    static const std::string usage = std::string("usage: region.process(OPERATION, *values); ") + kRegionOperationNames;
    // The operation is parsed before `changing`, so a bad name or value raises before any view is
    // detached; the returned text is the history note the step adds.
    return changing(item, [&] { return workspace().process(region, regionOperationNamed(region, op, texts, usage)); });
}

} // namespace

// Item, Document and Region are fetched from the module rather than declared, so bindItems must
// have run on `m` first; otherwise m.attr raises.
void bindFiles(py::module_& m) {
    py::class_<TPyItem> item = py::reinterpret_borrow<py::class_<TPyItem>>(m.attr("Item"));
    item.def("save", &saveItem, py::arg("path"), py::arg("form") = "text", py::arg("lossy") = false, py::kw_only(),
             py::arg("progress") = py::none(),
             "Writes the item to `path` in the native file its extension names (.exp, .xps, .xpd), in the text "
             "or the binary form; a binary form that would drop data is refused unless `lossy`. A whole "
             "document saved in the text form is no longer changed.");
    py::class_<TPyDocument> document = py::reinterpret_borrow<py::class_<TPyDocument>>(m.attr("Document"));
    // The document is saved by wrapping its root item in a TPyItem sharing the same handle, so
    // Document.save goes through exactly the checks and messages of Item.save.
    document.def(
        "save",
        [](const TPyDocument& d, const std::filesystem::path& path, const std::string& form, bool lossy,
           const py::object& progress) { saveItem(TPyItem{{d.document, &d.get()}}, path, form, lossy, progress); },
        py::arg("path"), py::arg("form") = "text", py::arg("lossy") = false, py::kw_only(),
        py::arg("progress") = py::none(), "Saves the document's root item (Item.save).");
    py::class_<TPyRegion, TPyItem> region = py::reinterpret_borrow<py::class_<TPyRegion, TPyItem>>(m.attr("Region"));
    region.def("process", &processRegion, py::arg("operation"),
               "One data operation of the region view (smooth WIDTH, multiply C, offset C, xshift C, equidistant "
               "STEP [XVALUE], subtract-background, correct-formula A B, correct-calibration FILE) as one step of "
               "the document's history; returns the note line it adds.");
    // format="" is the default that means "from the extension"; names, force and compress map to
    // request.names, overwrite and compress.
    m.def("export", &exportItem, py::arg("item"), py::arg("path"), py::arg("format") = "", py::arg("names") = false,
          py::arg("force") = false, py::arg("compress") = false, py::kw_only(), py::arg("progress") = py::none(),
          "Writes the region, the regions of a folder, or a scan region's spectra as Igor Text (\"itx\", "
          "\"itx-pairs\"), a table (\"dat0\" .. \"dat6\") or a NeXus file (\"nexus\"); the format from the "
          "extension (.itx, .dat, .nxs) when not given. Returns the files written.");
}

} // namespace ordexa::python
