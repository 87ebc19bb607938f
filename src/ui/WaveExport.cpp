#include "ui/WaveExport.h"

#include "support/StringListFile.h"
#include "waves/Wave.h"

#include <QFileDialog>

namespace ordexa {

void writeCurveList(const std::string& file, const std::vector<ExportCurve>& curves) {
    StringList lines;
    for (const ExportCurve& c : curves) {
        if (!c.wave)
            continue;
        lines.push_back(c.name);
        c.wave->saveToStringList(lines, true, true, false, false);
        lines.emplace_back();
    }
    SaveStringList_UTF8(lines, file);
}

bool exportCurves(QWidget* parent, const std::vector<ExportCurve>& curves, bool reverseAxis) {
    // The table lists X as stored; the axis direction matters only to formats that draw a graph.
    (void)reverseAxis;
    QFileDialog dialog(parent, QStringLiteral("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("List: XY (*.dat)"));
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    if (!curves.empty())
        dialog.selectFile(QString::fromStdString(curves.front().name) + QStringLiteral(".dat"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    writeCurveList(dialog.selectedFiles().front().toStdString(), curves);
    return true;
}

} // namespace ordexa
