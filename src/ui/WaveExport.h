#pragma once
// The one road by which views export curves to a file: a list of waves with their names, and
// whether the energy axis runs reversed. The curves go to the exporter, which asks for their names,
// the file and its type (Igor Text or one of the tables).
#include <string>
#include <vector>

class QWidget;

namespace ordexa {

class TWave;

struct ExportCurve {
    const TWave* wave = nullptr;
    std::string name;
};

// The export-names dialog, the save dialog and the writer it chooses; false when cancelled or when
// nothing could be written (the error is shown). `prefix` goes before every name (the dialog lets the
// user change it).
bool exportCurves(QWidget* parent, const std::vector<ExportCurve>& curves, bool reverseAxis,
                  const std::string& prefix = {});

} // namespace ordexa
