#pragma once
// The window tests of the scan views start the same way a user does: open a file holding a scan,
// select the scan, and let the window show its views.
#include "data/XPD.h"
#include "ui/MainWindow.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <QString>

#include <filesystem>

namespace ordexa::test {

// Opens FILE in WINDOW and shows the last scan it holds; SCAN is that scan (null when the file holds
// none), the result its view (null when there is no scan or the window shows something else).
inline ScanView* showScanOf(MainWindow& window, const std::filesystem::path& file, TXPD*& scan) {
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    scan = nullptr;
    for (TExperimentItem* item : window.model().allItems())
        if (item->kind() == ItemKind::XPD)
            scan = static_cast<TXPD*>(item);
    if (!scan)
        return nullptr;
    window.selectItem(scan);
    window.updateViews();
    return qobject_cast<ScanView*>(window.currentView());
}

} // namespace ordexa::test
