#include "ui/McdSweepsForm.h"

#include "data/AcqData.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "ui/WavePlot.h"
#include "waves/Wave.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// Channel curves in turn; red in the lowest byte.
const std::uint32_t channelColors[] = {0x0000C0, 0x008000, 0xC00000, 0x008080, 0x800080, 0x808000,
                                       0x0060FF, 0x00A0A0, 0xFF6000, 0x606060};

QListWidget* tickList(QWidget* parent, const QStringList& captions, const std::vector<bool>& ticked) {
    auto* list = new QListWidget(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions[i], list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(std::size_t(i) < ticked.size() && !ticked[std::size_t(i)] ? Qt::Unchecked
                                                                                    : Qt::Checked);
    }
    return list;
}

std::vector<bool> ticks(const QListWidget* list) {
    std::vector<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->checkState() == Qt::Checked);
    return out;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

McdSweepsForm::McdSweepsForm(TXPSRegion& region, QWidget* parent) : QDialog(parent), region_(region) {
    setWindowTitle(QStringLiteral("MCD & Sweeps information"));
    resize(900, 640);
    const TAcqData& acq = *region.Acq;
    auto* layout = new QVBoxLayout(this);
    info_ = new QLabel(QStringLiteral("%1 channels, %2 sweeps of %3 steps (%4 with the detector's head and "
                                      "tail), dwell %5, pass energy %6 eV")
                           .arg(acq.FChannelCount)
                           .arg(acq.FSweepCount)
                           .arg(acq.FStepCount)
                           .arg(acq.FTotalStepCount)
                           .arg(qs(formatGeneral(acq.dwell)), qs(formatGeneral(acq.EPass))),
                       this);
    layout->addWidget(info_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* lists = new QWidget(splitter);
    auto* listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    QStringList channelCaptions;
    std::vector<bool> enabled;
    for (int c = 0; c < acq.FChannelCount; ++c) {
        const TAcqChannel& ch = acq.channel[std::size_t(c)];
        channelCaptions << QStringLiteral("Channel %1  (shift %2, gain %3)")
                               .arg(c + 1)
                               .arg(qs(formatGeneral(ch.shift)), qs(formatGeneral(ch.gain)));
        enabled.push_back(ch.enabled);
    }
    QStringList sweepCaptions;
    for (int s = 0; s < acq.FSweepCount; ++s)
        sweepCaptions << QStringLiteral("Sweep %1").arg(s + 1);
    auto* channelBox = new QGroupBox(QStringLiteral("Channels"), lists);
    (new QVBoxLayout(channelBox))->addWidget(channels_ = tickList(channelBox, channelCaptions, enabled));
    auto* sweepBox = new QGroupBox(QStringLiteral("Sweeps"), lists);
    (new QVBoxLayout(sweepBox))->addWidget(sweeps_ = tickList(sweepBox, sweepCaptions, acq.useSweep));
    listsLayout->addWidget(channelBox, 1);
    listsLayout->addWidget(sweepBox, 1);

    auto* charts = new QWidget(splitter);
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    channelChart_ = new QCustomPlot(charts);
    channelChart_->xAxis->setLabel(QStringLiteral("Kinetic energy [eV] (each channel on its own energies)"));
    resultChart_ = new QCustomPlot(charts);
    resultChart_->legend->setVisible(true);
    resultChart_->xAxis->setRangeReversed(region.AxisBind);
    chartsLayout->addWidget(channelChart_, 1);
    chartsLayout->addWidget(resultChart_, 1);
    splitter->addWidget(lists);
    splitter->addWidget(charts);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(channels_, &QListWidget::itemChanged, this, &McdSweepsForm::redraw);
    connect(sweeps_, &QListWidget::itemChanged, this, &McdSweepsForm::redraw);
    redraw();
}

std::vector<bool> McdSweepsForm::channelSelection() const {
    return ticks(channels_);
}

std::vector<bool> McdSweepsForm::sweepSelection() const {
    return ticks(sweeps_);
}

void McdSweepsForm::redraw() {
    const std::vector<bool> channels = channelSelection();
    const std::vector<bool> sweeps = sweepSelection();
    const TAcqData& acq = *region_.Acq;
    channelChart_->clearGraphs();
    for (int c = 0; c < acq.FChannelCount; ++c) {
        if (!channels[std::size_t(c)])
            continue;
        TWave w;
        acq.fillWaveByOneChannel(w, c, sweeps);
        QCPGraph* g = displayWave(w, *channelChart_, nullptr, channelColors[std::size_t(c) % std::size(channelColors)],
                                  false);
        g->setName(QStringLiteral("Channel %1").arg(c + 1));
    }
    rescaleToData(*channelChart_);
    channelChart_->replot();

    resultChart_->clearGraphs();
    displayWave(region_.DispData, *resultChart_, nullptr, 0x808080, false)->setName(QStringLiteral("Shown now"));
    const std::optional<TWave> result = sweepSelectionResult(region_, channels, sweeps);
    if (result)
        displayWave(*result, *resultChart_, nullptr, 0x000000, false)->setName(QStringLiteral("Selection"));
    rescaleToData(*resultChart_);
    resultChart_->replot();
    ok_->setEnabled(result.has_value());
}

} // namespace ordexa
