#pragma once
// The display of the VG import dialog: one detector image (energy along x, detector rows up), its
// row profile beside it (summed over the columns, with the intensity calibration, its threshold and
// the energy-shift curve), and its column profile below it (summed over the rows).
#include <QWidget>

#include <string>

class QCustomPlot;
class QCPColorMap;
class QLabel;

namespace ordexa {

class TDouble2DWave;
class TVGImport;

class VGImportDisplay : public QWidget {
    Q_OBJECT
public:
    explicit VGImportDisplay(QWidget* parent = nullptr);

    // Shows `wave` (null: nothing) under `name`, with the calibrations of `import`.
    void showWave(const TDouble2DWave* wave, const std::string& name, const TVGImport& import);

    QLabel* captionLabel() const { return caption_; }
    QLabel* sizeLabel() const { return size_; }
    QCustomPlot* image() const { return image_; }
    QCustomPlot* rowProfile() const { return rows_; }
    QCustomPlot* columnProfile() const { return columns_; }

private:
    QLabel* caption_ = nullptr;
    QLabel* size_ = nullptr;
    QCustomPlot* image_ = nullptr;
    QCPColorMap* map_ = nullptr;
    QCustomPlot* rows_ = nullptr;
    QCustomPlot* columns_ = nullptr;
};

} // namespace ordexa
