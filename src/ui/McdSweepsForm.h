#pragma once
// The dialog "MCD & Sweeps information": the raw counts of a region's acquisition by channel and by
// sweep. The user ticks the channels and sweeps that make the spectrum and sees it against the
// spectrum shown now; on OK the caller applies the selection (selection()).
#include <QDialog>

#include <vector>

class QCustomPlot;
class QLabel;
class QListWidget;
class QPushButton;

namespace ordexa {

class TXPSRegion;

class McdSweepsForm : public QDialog {
    Q_OBJECT
public:
    // The region must carry acquisition data.
    explicit McdSweepsForm(TXPSRegion& region, QWidget* parent = nullptr);

    QListWidget* channelList() const { return channels_; }
    QListWidget* sweepList() const { return sweeps_; }
    QCustomPlot* channelChart() const { return channelChart_; }
    QCustomPlot* resultChart() const { return resultChart_; }
    QPushButton* okButton() const { return ok_; }

    // The ticked channels and sweeps, one entry each.
    std::vector<bool> channelSelection() const;
    std::vector<bool> sweepSelection() const;

private:
    void redraw();

    TXPSRegion& region_;
    QListWidget* channels_ = nullptr;
    QListWidget* sweeps_ = nullptr;
    QLabel* info_ = nullptr;
    QCustomPlot* channelChart_ = nullptr;
    QCustomPlot* resultChart_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace ordexa
