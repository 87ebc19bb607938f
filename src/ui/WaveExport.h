#pragma once
// The one road by which views export curves to a file: a list of waves with their names, and
// whether the energy axis runs reversed. Today the curves are written as a list of X/Y tables
// (each curve's name, its points one per line, an empty line); the full exporter with its names
// dialog and file types takes this function's place.
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace ordexa {

class TWave;

struct ExportCurve {
    const TWave* wave = nullptr;
    std::string name;
};

// Asks for a file name and writes the curves; false when cancelled. Errors are thrown (EFileError).
bool exportCurves(QWidget* parent, const std::vector<ExportCurve>& curves, bool reverseAxis);
// Writes the curves to `file` as exportCurves does, without asking (atomically).
void writeCurveList(const std::string& file, const std::vector<ExportCurve>& curves);

} // namespace ordexa
