/*
 * Exposes a document's tree to Python: Item, Region, Scan and Document are light references
 * holding a shared document handle and an item pointer, and their methods call get() before use.
 * itemObject picks the Python class from the item's dynamic type. Region.x and Region.y are
 * read-only numpy arrays placed directly over the region's vectors; each array holds a shared
 * TViewKeeper that the document lists by weak pointer, and changes go through `changing`, which
 * detaches those views first. open reads a file through the workspace under a breakable progress
 * and wraps the result as a Document.
 */
#include "python/PyItems.h"

#include "python/PyProgress.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/ItemKeys.h"
#include "workspace/TreeListing.h"
#include "workspace/Workspace.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

namespace py = pybind11;

namespace ordexa::python {

namespace {

// Returns the keeper for one vector of the document, reusing a live one when found.
std::shared_ptr<TViewKeeper> keeperOf(TDocumentHandle& document, std::vector<double>& values) {
    // Keepers whose arrays are all gone are pruned first, so the list does not grow with every
    // array taken.
    std::erase_if(document.views, [](const std::weak_ptr<TViewKeeper>& w) { return w.expired(); });
    // Arrays over the same values share one keeper, so that the memory they read moves once.
    for (const std::weak_ptr<TViewKeeper>& weak : document.views) {
        std::shared_ptr<TViewKeeper> keeper = weak.lock();
        // Matching is by the vector's address, so x and y of one region get different keepers
        // while two reads of x share one.
        if (keeper && keeper->source == &values)
            return keeper;
    }
    // The document only lists the keeper weakly; the arrays' capsules own it, so it lives as long
    // as some array does.
    auto keeper = std::make_shared<TViewKeeper>();
    keeper->source = &values;
    document.views.push_back(keeper);
    return keeper;
}

py::list itemsOf(const TPyDocument& document) {
    py::list items;
    // The tree listing yields const items, while itemObject takes a mutable one, hence the
    // const_cast.
    for (const TTreeRow& row : treeRows(document.get()))
        items.append(itemObject(document.document, const_cast<TExperimentItem&>(*row.item)));
    return items;
}

py::object openDocument(const std::filesystem::path& file, const std::string& format, bool ignoreErrors,
                        const py::object& progress) {
    // No undo is passed, so on a break the error is raised and no Document is returned.
    TPyProgress report(progress);
    TOpenOptions options;
    options.format = format;
    options.ignoreErrors = ignoreErrors;
    TExperimentItem* document = nullptr;
    runBreakable(report, [&] { document = &workspace().open(file, options); });
    TPyDocument handle;
    handle.document = handleOf(*document);
    handle.item = document;
    return py::cast(handle);
}

} // namespace

py::array_t<double> viewOf(TDocumentHandle& document, std::vector<double>& values) {
    // An empty vector gives a fresh zero-length array that registers no keeper and shares no
    // memory.
    if (values.empty())
        return py::array_t<double>(0);
    // A heap copy of the shared pointer goes into the capsule that becomes the array's base; the
    // capsule's destructor deletes it when numpy frees the array, dropping that reference.
    auto* keeper = new std::shared_ptr<TViewKeeper>(keeperOf(document, values));
    py::capsule base(keeper, [](void* p) { delete static_cast<std::shared_ptr<TViewKeeper>*>(p); });
    py::array_t<double> array({values.size()}, {sizeof(double)}, values.data(), base);
    // The writeable flag is cleared so Python code cannot write into the region's data.
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

py::object itemObject(const std::shared_ptr<TDocumentHandle>& document, TExperimentItem& item) {
    TPyItem ref;
    ref.document = document;
    ref.item = &item;
    // Regions are tested first, then scans; any other kind is returned as a plain Item.
    if (dynamic_cast<TXPSRegion*>(&item))
        return py::cast(TPyRegion{ref});
    if (dynamic_cast<TXPD*>(&item))
        return py::cast(TPyScan{ref});
    return py::cast(ref);
}

namespace {

// The item as the kind the call needs, with the message the workspace gives for a path to another kind.
template <class Kind> Kind& itemOfKind(const TPyItem& item, const char* kind) {
    // get() runs first, then the cast; a mismatch names the item, e.g. "\"Survey\" is not a scan".
    TExperimentItem& it = item.get();
    auto* wanted = dynamic_cast<Kind*>(&it);
    if (!wanted)
        throw EOrdexaError("\"" + it.Title + "\" is not a " + kind);
    return *wanted;
}

} // namespace

// Python's bool is a subclass of int, so it is tested first to refuse True; ints and floats go
// through repr, giving 5 → "5" and 0.1 → "0.1", and e.g. a list raises TypeError naming "list".
std::string valueText(const py::handle& value) {
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (py::isinstance<py::bool_>(value) || !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error("a value is a number or text, not " +
                             py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    return py::repr(value).cast<std::string>();
}

TXPSRegion& regionOf(const TPyItem& item) {
    return itemOfKind<TXPSRegion>(item, "region");
}

TXPD& scanOf(const TPyItem& item) {
    return itemOfKind<TXPD>(item, "scan");
}

void bindItems(py::module_& m) {
    // Item is registered first, since Region and Scan are registered with it as their base.
    py::class_<TPyItem>(m, "Item", "An item of a document's tree.")
        .def_property_readonly("kind", [](const TPyItem& i) { return itemKindName(i.get()); },
                               "The kind as `ordexa-cli tree` prints it (\"XPSRegion\", \"XPD\", ...).")
        .def_property_readonly("title", [](const TPyItem& i) { return i.get().Title; })
        .def_property_readonly("path", [](const TPyItem& i) { return workspace().pathInDocument(i.get()); },
                               "The item's path as `ordexa-cli tree --paths` prints it.")
        .def_property_readonly("document",
                               [](const TPyItem& i) {
                                   // Called only for its check, so the document of an item whose
                                   // document is closed raises instead of returning a stale
                                   // handle.
                                   i.get();
                                   return TPyDocument{{i.document, i.document->item}};
                               })
        .def("__repr__", [](const TPyItem& i) {
            // Tests the handle directly instead of calling get(), so repr of an item of a closed
            // document gives text, not an error.
            if (!i.document || !i.document->item)
                return std::string("<ordexa item of a closed document>");
            return "<ordexa." + itemKindName(*i.item) + " " + workspace().pathInDocument(*i.item) + ">";
        });

    py::class_<TPyRegion, TPyItem>(m, "Region", "A region: one spectrum with its settings and fit model.")
        .def_property_readonly(
            "x", [](const TPyRegion& r) { return viewOf(*r.document, regionOf(r).DispData.X); },
            "The display data's X values: a read-only array over the region's own memory.")
        .def_property_readonly(
            "y", [](const TPyRegion& r) { return viewOf(*r.document, regionOf(r).DispData.Y); },
            "The display data's Y values: a read-only array over the region's own memory.")
        .def_property_readonly(
            "settings",
            [](const TPyRegion& r) {
                py::dict keys;
                for (const auto& [key, value] : regionKeys(regionOf(r)))
                    keys[py::str(key)] = value;
                return keys;
            },
            "The keys of the region's [Region] section and their values as a document holds them.");

    py::class_<TPyScan, TPyItem>(m, "Scan", "A scan: spectra over a grid of angles or photon energies.");

    py::class_<TPyDocument>(m, "Document", "An open file with its tree of items and its history of changes.")
        .def_property_readonly(
            "root", [](const TPyDocument& d) { return itemObject(d.document, d.get()); },
            "The item the file holds at its top: a folder, a region, a scan, ...")
        .def("items", &itemsOf, "Every item of the document in `ordexa-cli tree` order, the root first.")
        .def(
            "__getitem__",
            [](const TPyDocument& d, const std::string& path) {
                // The path is resolved by the workspace, which raises for a path that names no
                // item.
                return itemObject(d.document, workspace().itemIn(d.get(), path));
            },
            py::arg("path"))
        .def_property_readonly("closed", [](const TPyDocument& d) { return !d.document->item; })
        .def_property_readonly("changed", [](const TPyDocument& d) { return workspace().isChanged(d.get()); },
                               "Whether the document differs from the file it was opened from.")
        .def(
            "undo", [](const TPyDocument& d) { changing(d, [&] { workspace().undo(d.get()); }); },
            "Takes back the last change.")
        .def(
            "redo", [](const TPyDocument& d) { changing(d, [&] { workspace().redo(d.get()); }); },
            "Makes the last change taken back again.")
        .def(
            "close", [](const TPyDocument& d) { closeDocument(d.document); },
            "Closes the document; arrays taken from it keep the values they showed.")
        .def("__enter__", [](const py::object& self) { return self; })
        .def("__exit__", [](const TPyDocument& d, const py::args&) { closeDocument(d.document); })
        .def("__repr__", [](const TPyDocument& d) {
            if (!d.document->item)
                return std::string("<ordexa.Document (closed)>");
            return "<ordexa.Document " + d.document->item->Title + ">";
        });

    m.def("open", &openDocument, py::arg("path"), py::arg("format") = "", py::arg("ignore_errors") = false,
          py::kw_only(), py::arg("progress") = py::none(),
          "Reads a file the program opens (recognised by its content, or read as `format`) into a new "
          "document.");
}

} // namespace ordexa::python
