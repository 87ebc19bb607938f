#pragma once
// The Python classes of the module's items: Item (any item of a tree), Region, Scan and Document,
// each over a TItemRef (Session.h), and the read-only numpy views of a wave's values.
#include "python/Session.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace ordexa {

class TXPD;
class TXPSRegion;

namespace python {

struct TPyItem : TItemRef {};
struct TPyRegion : TPyItem {};
struct TPyScan : TPyItem {};
// An open document: not an item itself, but the holder of its tree, whose root is an item (a folder,
// a region, a scan, ...).
struct TPyDocument : TItemRef {};

// The Python object of `item` in `document`: a Region, a Scan, or an Item.
pybind11::object itemObject(const std::shared_ptr<TDocumentHandle>& document, TExperimentItem& item);
// The region or scan an argument names; ordexa.Error "... is not a region" / "... is not a scan".
TXPSRegion& regionOf(const TPyItem& item);
TXPD& scanOf(const TPyItem& item);

// A read-only numpy array over `values`, which belong to an item of `document`: no copy is made; the
// memory stays valid for the array's life (TViewKeeper).
pybind11::array_t<double> viewOf(TDocumentHandle& document, std::vector<double>& values);

// A value given to an operation or a set-up key as the command line gives it: text as it is, a number
// as the shortest text that reads back as the same double; TypeError for anything else.
std::string valueText(const pybind11::handle& value);

// Runs `change` on an item of `document` after its views have let go of the waves' memory.
template <class F> decltype(auto) changing(const TItemRef& ref, F&& change) {
    ref.get();
    ref.document->detachViews(true);
    return change();
}

void bindItems(pybind11::module_& m);

} // namespace python
} // namespace ordexa
