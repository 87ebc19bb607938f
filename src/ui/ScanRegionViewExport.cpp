// The scan region view's "Copy/Export": the chart as a picture, the spectra to the exporter (the one
// at the cursor, the region's, every region's), a line of the grid as an Igor 2-D wave and the
// region as a 3-D wave.
#include "ui/ScanRegionView.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/RegionViewHost.h"
#include "waves/Double2DWave.h"

#include <qcustomplot.h>

#include <QFileDialog>
#include <QFileInfo>

namespace ordexa {

// A failed write becomes an EOrdexaError, which saveChartAsked shows as an error message.
void ScanRegionView::saveChart(const std::filesystem::path& file) const {
    if (!saveChartImage(*chart_, QString::fromStdString(file.string()), QStringLiteral("Region")))
        throw EOrdexaError("Cannot write the chart to " + file.string());
}

void ScanRegionView::exportRegion3D(const std::filesystem::path& file) const {
    xpd_.saveRegionToItx3D(xpd_.reg, file);
}

void ScanRegionView::exportSpectra2D(const std::filesystem::path& file, bool alongAzimuth) const {
    // Along the azimuth the line is the cursor's polar row (pol fixed); otherwise the azimuth
    // index az is fixed and the line runs across the rows.
    const auto wave = xpd_.spectraAs2D(xpd_.reg, alongAzimuth, alongAzimuth ? xpd_.pol : xpd_.az);
    if (!wave)
        throw EOrdexaError("There is no spectrum to export on this line of the scan");
    wave->saveToITX(file, "");
}

void ScanRegionView::exportSpectra(TSpectraExport which) {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    // Without a current region nothing is exported and no status is shown.
    if (!region)
        return;
    TDataExporter exporter;
    auto add = [&](const TWave* w, const std::string& before) {
        // Spectra that are missing or have no points are skipped; each name is the given text
        // followed by the spectrum's export name.
        if (w && w->N() > 0)
            exporter.addWave(w, before + xpd_.spectrumExportName(*w), meshExports_, cropExports_);
    };
    auto addRegion = [&](int r, const std::string& before) {
        // A photon-energy scan has one row; the rows of other kinds are all exported.
        const int rows = xpd_.typ == rtCIS ? std::min(1, xpd_.getWaveCount()) : xpd_.getWaveCount();
        for (int p = 0; p < rows; ++p)
            for (int a = 0; a < xpd_.getWaveCount(p); ++a)
                add(xpd_.getWaveByIndex(a, p, r), before);
    };
    switch (which) {
    case TSpectraExport::cursor:
        exporter.prefix = region->Title;
        add(xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg), "");
        break;
    case TSpectraExport::region:
        exporter.prefix = region->Title;
        addRegion(xpd_.reg, "");
        break;
    // With every region, no common prefix is set; instead each region's title goes before the
    // names of its spectra.
    case TSpectraExport::all:
        for (int r = 0; r < xpd_.regionCount(); ++r)
            if (const TXPSRegion* each = xpd_.getRegion(r))
                addRegion(r, each->Title);
        break;
    }
    // When nothing was added, the status bar says so and no export dialog opens.
    if (exporter.count() == 0) {
        host_.showStatus("There is no spectrum to export");
        return;
    }
    // The export follows the chart's direction, so a reversed binding-energy axis stays reversed
    // in the files.
    exporter.reverseAxis = chart_->xAxis->rangeReversed();
    exportInteractively(exporter, this);
}

void ScanRegionView::saveChartAsked() {
    const QString filters = QStringLiteral("Bitmap (*.bmp);;PNG image (*.png);;SVG (*.svg);;PDF (*.pdf)");
    QString chosen;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save graph"), {}, filters, &chosen);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty()) {
        // The extension of the chosen type: "Bitmap (*.bmp)" gives ".bmp".
        const qsizetype star = chosen.indexOf(QLatin1Char('*'));
        // A filter without '*' falls back to ".bmp"; the part from '*' up to ')' is added only
        // when the typed name has no suffix.
        file += star >= 0 ? chosen.mid(star + 1, chosen.indexOf(QLatin1Char(')')) - star - 1) : QStringLiteral(".bmp");
    }
    try {
        saveChart(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionView::exportRegion3DAsked() {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    if (!region)
        return;
    // The region's title is offered as the file name.
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export region"),
                                                QString::fromStdString(region->Title),
                                                QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    // ".itx" is added only when the typed name has no suffix, so a name the user gave an extension
    // keeps it.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".itx");
    try {
        exportRegion3D(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionView::exportSpectra2DAsked(bool alongAzimuth) {
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export 2D wave"), {},
                                                QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".itx");
    try {
        exportSpectra2D(file.toStdString(), alongAzimuth);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

} // namespace ordexa
