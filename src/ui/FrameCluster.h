#pragma once
// TFrameCluster: the view of an atom cluster. Below the item's header, a chart of the cluster cut
// along "XY cut", "XZ cut" or "YZ cut", the atoms of the depth window drawn deepest first, paled and
// shifted with their depth (ui/logic/ClusterDrawing.h), and the six view settings the cluster keeps
// (its frmData; not part of the document). "Draw" and every change of a setting draw it again; the
// three buttons copy the chart as a bitmap, as SVG and as PDF; a click on an axis shows or hides the
// grid.
#include <QWidget>

#include <array>

class QButtonGroup;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace ordexa {

class ClusterAtomsLayer;
class IRegionViewHost;
class ItemView;
class TClusterItem;
struct ClusterPicture;

class TFrameCluster : public QWidget {
    Q_OBJECT
public:
    TFrameCluster(TClusterItem& cluster, IRegionViewHost& host, QWidget* parent = nullptr);
    ~TFrameCluster() override;

    TClusterItem& cluster() const { return cluster_; }
    ItemView* header() const { return header_; }
    QCustomPlot* chart() const { return chart_; }
    // The edit of setting `index` (ClusterSetting; not the display, which is a radio group).
    QDoubleSpinBox* settingEdit(int index) const;
    QRadioButton* displayButton(int display) const;
    // What was drawn last; empty after an error of the drawing.
    const ClusterPicture& picture() const;
    // The error of the last drawing, empty when it drew.
    QString drawError() const;

    // "Draw".
    void draw();
    void copyBitmap();
    void copySvg();
    void copyPdf();

signals:
    void itemChanged(class TExperimentItem* item);

private:
    void settingChanged();

    TClusterItem& cluster_;
    IRegionViewHost& host_;
    ItemView* header_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    ClusterAtomsLayer* atoms_ = nullptr;
    std::array<QDoubleSpinBox*, 6> edits_{};
    QButtonGroup* display_ = nullptr;
    QLabel* error_ = nullptr;
    bool loading_ = false;
};

} // namespace ordexa
