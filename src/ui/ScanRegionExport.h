#pragma once
// The scan region view's "Copy/Export" menu: the chart to the clipboard or a file, the spectra to the
// exporter (the one at the cursor, the region's, every region's; cropped to their ranges and divided
// by the mesh current as the menu's two ticks say), a line of the grid as an Igor text 2-D wave and the
// region as a 3-D wave. It writes files only; the scan is not changed.
#include <QObject>

#include <filesystem>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace ordexa {

class IRegionViewHost;
class ScanRegionChart;
class TXPD;

// Which spectra go to the exporter.
enum class TSpectraExport { cursor, region, all };

class ScanRegionExport : public QObject {
    Q_OBJECT
public:
    // The menu is put on `button`; the file dialogs open over `view`.
    ScanRegionExport(TXPD& scan, ScanRegionChart& chart, IRegionViewHost& host, QToolButton& button, QWidget& view);

    QMenu* menu() const { return menu_; }

    // The current region's spectra as a 3-D Igor text wave.
    void exportRegion3D(const std::filesystem::path& file) const;
    // The spectra of the cursor's polar row (`alongAzimuth`) or of its azimuth column as an Igor text
    // 2-D wave; EOrdexaError when that line holds no spectrum.
    void exportSpectra2D(const std::filesystem::path& file, bool alongAzimuth) const;
    // The exporter's curves of the chosen spectra, with their names.
    void exportSpectra(TSpectraExport which);

private:
    void saveChartAsked();
    void exportRegion3DAsked();
    void exportSpectra2DAsked(bool alongAzimuth);

    TXPD& xpd_;
    ScanRegionChart& chart_;
    IRegionViewHost& host_;
    QWidget& view_;
    QMenu* menu_ = nullptr;
    QAction* export2DAz_ = nullptr;
    QAction* export2DPol_ = nullptr;
    bool cropExports_ = false, meshExports_ = false;
};

} // namespace ordexa
