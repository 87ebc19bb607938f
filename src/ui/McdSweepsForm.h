#pragma once
// The dialog "MCD & Sweeps information": the raw counts of a region's acquisition by channel, by
// sweep, over time (sweep after sweep) and as the resulting spectrum. In each list a check mark
// means "used for the spectrum" and a highlight "drawn in the chart"; on OK the caller applies the
// marks (channelSelection(), sweepSelection()).
#include "ui/logic/McdSweeps.h"

#include <QDialog>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QCustomPlot;
class QCPTextElement;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace ordexa {

class TXPSRegion;

class McdSweepsForm : public QDialog {
    Q_OBJECT
public:
    // The region must carry acquisition data.
    explicit McdSweepsForm(TXPSRegion& region, QWidget* parent = nullptr);

    QListWidget* channelList() const { return lists_[0].list; }
    QListWidget* sweepList() const { return lists_[1].list; }
    QLabel* channelUseLabel() const { return lists_[0].use; }
    QLabel* sweepUseLabel() const { return lists_[1].use; }
    QPushButton* markButton(QListWidget* list, McdMarkAction action) const;
    QPushButton* modeButton(McdMode mode) const { return modeButtons_[int(mode)]; }
    QSpinBox* groupBox() const { return group_; }
    QCheckBox* normalizeBox() const { return normalize_; }
    QPushButton* exportButton() const { return export_; }
    QCustomPlot* chart() const { return chart_; }
    QPushButton* okButton() const { return ok_; }
    QString chartTitle() const;

    McdMode mode() const { return mode_; }
    void setMode(McdMode mode);
    // The curves the chart draws now.
    const std::vector<McdCurve>& curves() const { return curves_; }

    // The marked channels and sweeps, one entry each.
    std::vector<bool> channelSelection() const;
    std::vector<bool> sweepSelection() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ItemList {
        QListWidget* list = nullptr;
        QLabel* use = nullptr;
        QPushButton* buttons[3] = {};     // Mark, Unmark, Copy mark
        McdMode mode = McdMode::Channels; // the view that draws this list's items
    };
    QWidget* makeList(ItemList& l, const QString& caption, const QStringList& lines,
                      const std::vector<bool>& marks, const std::vector<double>& bars);
    void applyMarks(ItemList& l, McdMarkAction action);
    void redraw();
    void exportChart();

    TXPSRegion& region_;
    ItemList lists_[2];
    QPushButton* modeButtons_[4] = {};
    QWidget* timeScanStrip_ = nullptr;
    QSpinBox* group_ = nullptr;
    QCheckBox* normalize_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* ok_ = nullptr;
    McdMode mode_ = McdMode::Result;
    std::vector<McdCurve> curves_;
    bool building_ = true;
};

} // namespace ordexa
