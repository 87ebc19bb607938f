/*
 * Builds the "Copy/Export" menu on a tool button and carries out its entries against the scan, the
 * chart and the host. The chart entries copy the plot or save it to a file. The spectrum entries
 * collect waves into a TDataExporter, with their names and the two ticked options, and pass it to
 * the interactive export dialog. The two 2-D entries take their labels from the scan's axis titles
 * each time the menu opens. The 3-D entry writes the current region directly, and errors from
 * these file writes go to the host's prompter.
 */
#include "ui/ScanRegionExport.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/RegionViewHost.h"
#include "ui/SaveFileQuestion.h"
#include "ui/ScanRegionChart.h"
#include "waves/Double2DWave.h"

#include <QMenu>
#include <QToolButton>

namespace ordexa {

// Parented to the button, this object lives as long as the menu it serves, and every action is
// tied to it.
ScanRegionExport::ScanRegionExport(TXPD& scan, ScanRegionChart& chart, IRegionViewHost& host, QToolButton& button,
                                   QWidget& view)
    : QObject(&button), xpd_(scan), chart_(chart), host_(host), view_(view) {
    menu_ = new QMenu(&button);
    menu_->addAction(QStringLiteral("Copy graph into clipboard as bitmap"), this, [this] { copyChartImage(*chart_.plot()); });
    menu_->addAction(QStringLiteral("Copy graph into clipboard as metafile"), this,
                     [this] { copyChartSvg(*chart_.plot(), QStringLiteral("Region")); });
    // Both metafile entries copy the chart as SVG.
    menu_->addAction(QStringLiteral("Copy graph into clipboard as enhanced metafile"), this,
                     [this] { copyChartSvg(*chart_.plot(), QStringLiteral("Region")); });
    menu_->addAction(QStringLiteral("Save graph into a file ..."), this, &ScanRegionExport::saveChartAsked);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Export this spectrum ..."), this, [this] { exportSpectra(TSpectraExport::cursor); });
    menu_->addAction(QStringLiteral("Export spectra of selected region ..."), this,
                     [this] { exportSpectra(TSpectraExport::region); });
    menu_->addAction(QStringLiteral("Export all spectra ..."), this, [this] { exportSpectra(TSpectraExport::all); });
    // The texts stay empty here and are filled in aboutToShow, since the axis titles can change
    // between openings.
    export2DAz_ = menu_->addAction(QString(), this, [this] { exportSpectra2DAsked(true); });
    export2DPol_ = menu_->addAction(QString(), this, [this] { exportSpectra2DAsked(false); });
    menu_->addAction(QStringLiteral("Export spectra of selected region as Igor 3D Wave..."), this,
                     &ScanRegionExport::exportRegion3DAsked);
    menu_->addSeparator();
    QAction* crop = menu_->addAction(QStringLiteral("Export spectra cropped by defined range"));
    crop->setCheckable(true);
    // The two checkable entries only set flags, which exportSpectra reads at the next export.
    connect(crop, &QAction::toggled, this, [this](bool on) { cropExports_ = on; });
    QAction* mesh = menu_->addAction(QStringLiteral("Normalize spectra to mesh current (divide by mc)"));
    mesh->setCheckable(true);
    connect(mesh, &QAction::toggled, this, [this](bool on) { meshExports_ = on; });
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const QString head = QStringLiteral("Export spectra of selected region and ");
        export2DAz_->setText(head + QString::fromStdString(xpd_.AzTitle) + QStringLiteral(" as Igor 2D Wave..."));
        export2DPol_->setText(head + QString::fromStdString(xpd_.PolTitle) + QStringLiteral(" as Igor 2D Wave..."));
    });
    button.setMenu(menu_);
}

void ScanRegionExport::exportRegion3D(const std::filesystem::path& file) const {
    xpd_.saveRegionToItx3D(xpd_.reg, file);
}

void ScanRegionExport::exportSpectra2D(const std::filesystem::path& file, bool alongAzimuth) const {
    // Along the azimuth the cursor's polar row is taken, otherwise its azimuth column; a null
    // result means that line holds no spectrum.
    const auto wave = xpd_.spectraAs2D(xpd_.reg, alongAzimuth, alongAzimuth ? xpd_.pol : xpd_.az);
    if (!wave)
        throw EOrdexaError("There is no spectrum to export on this line of the scan");
    wave->saveToITX(file, "");
}

void ScanRegionExport::exportSpectra(TSpectraExport which) {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    // Without a current region nothing is exported and no message is shown.
    if (!region)
        return;
    TDataExporter exporter;
    // Null and empty waves are skipped; each name is the given prefix followed by the scan's own
    // name for that spectrum.
    auto add = [&](const TWave* w, const std::string& before) {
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
        // Single-region exports set the exporter's prefix to the region title, while the
        // all-regions case puts each title before every name instead.
        exporter.prefix = region->Title;
        add(xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg), "");
        break;
    case TSpectraExport::region:
        exporter.prefix = region->Title;
        addRegion(xpd_.reg, "");
        break;
    case TSpectraExport::all:
        for (int r = 0; r < xpd_.regionCount(); ++r)
            if (const TXPSRegion* each = xpd_.getRegion(r))
                addRegion(r, each->Title);
        break;
    }
    // When nothing was collected, a status line appears instead of the dialog.
    if (exporter.count() == 0) {
        host_.showStatus("There is no spectrum to export");
        return;
    }
    // The exported axis follows the chart's direction.
    exporter.reverseAxis = chart_.reversed();
    exportInteractively(exporter, &view_);
}

void ScanRegionExport::saveChartAsked() {
    const QString file =
        askSaveFileName(&view_, QStringLiteral("Save graph"),
                        QStringLiteral("Bitmap (*.bmp);;PNG image (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        // The suffix of the chosen file decides the format written.
        chart_.save(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionExport::exportRegion3DAsked() {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    if (!region)
        return;
    // The region title is offered as the file name.
    const QString file = askSaveFileName(&view_, QStringLiteral("Export region"), QStringLiteral("Igor ITX files (*.itx)"),
                                         QString::fromStdString(region->Title));
    if (file.isEmpty())
        return;
    try {
        exportRegion3D(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionExport::exportSpectra2DAsked(bool alongAzimuth) {
    const QString file = askSaveFileName(&view_, QStringLiteral("Export 2D wave"), QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    try {
        exportSpectra2D(file.toStdString(), alongAzimuth);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

} // namespace ordexa
