/*
 * Passes each named wave to a data exporter. When at least one is taken, it sets the axis
 * direction and name prefix, then hands the exporter to the interactive export dialogs.
 */
#include "ui/WaveExport.h"

#include "formats/DataExporter.h"
#include "ui/ExportDialogs.h"

namespace ordexa {

bool exportCurves(QWidget* parent, const std::vector<ExportCurve>& curves, bool reverseAxis,
                  const std::string& prefix) {
    TDataExporter exporter;
    for (const ExportCurve& c : curves)
        exporter.addWave(c.wave, c.name);
    if (exporter.count() == 0)
        return false;
    exporter.reverseAxis = reverseAxis;
    exporter.prefix = prefix;
    return exportInteractively(exporter, parent);
}

} // namespace ordexa
