/*
 * A dialog over a TDetectorNLCorrection shows an editable combo of earlier calibration files, the
 * calibration curve or an error text, and the first region before and after correction. Every
 * change of the combo's text runs fileChanged. It checks the name through the correction, draws
 * the curve, records a good name in the history file and calls drawResult, which enables OK from
 * the correction's state.
 */
#include "ui/DetectorNLCorrectionForm.h"

#include "data/DetectorNLCorrection.h"
#include "data/XPSRegion.h"
#include "support/AppFolders.h"
#include "support/Errors.h"
#include "ui/WavePlot.h"
#include "ui/logic/HistoryList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

std::filesystem::path detectorHistoryFile() {
    return configFile("history.ini");
}

DetectorNLCorrectionForm::DetectorNLCorrectionForm(TDetectorNLCorrection& correction, QWidget* parent)
    : QDialog(parent), correction_(correction) {
    setWindowTitle(QStringLiteral("Correction for detector non-linearity"));
    resize(640, 620);
    auto* layout = new QVBoxLayout(this);

    auto* calibration = new QGroupBox(QStringLiteral("Calibration curve"), this);
    auto* calLayout = new QVBoxLayout(calibration);
    calLayout->addWidget(
        new QLabel(QStringLiteral("Calibration file:  (XY text with optional header, X column = "
                                  "measured countrate, Y = correction factor)"),
                   calibration));
    auto* fileRow = new QHBoxLayout();
    file_ = new QComboBox(calibration);
    file_->setEditable(true);
    // Typed names are not added to the list; the history grows only through fileChanged.
    file_->setInsertPolicy(QComboBox::NoInsert);
    try {
        // A history that cannot be read leaves the list empty instead of stopping the dialog.
        HistoryList history(detectorHistoryFile(), nlCorrectionHistorySection);
        history.load();
        for (const std::string& entry : history.entries())
            file_->addItem(QString::fromStdString(entry));
    } catch (const EOrdexaError&) {
        // Without the names used before the box simply starts empty.
    }
    file_->setEditText(QString::fromStdString(correction.correctionFile));
    auto* open = new QPushButton(QStringLiteral("Open ..."), calibration);
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(open);
    calLayout->addLayout(fileRow);
    error_ = new QLabel(calibration);
    calibrationChart_ = new QCustomPlot(calibration);
    calibrationChart_->setMinimumHeight(160);
    calLayout->addWidget(error_);
    calLayout->addWidget(calibrationChart_, 1);
    layout->addWidget(calibration, 1);

    QString resultCaption = QStringLiteral("Correction result");
    // Only the first region is previewed, so the caption names it when there is more than one.
    if (correction.regions.size() > 1)
        resultCaption += QStringLiteral("  (showing region \"%1\")")
                             .arg(QString::fromStdString(correction.regions.front()->Title));
    resultGroup_ = new QGroupBox(resultCaption, this);
    auto* resLayout = new QVBoxLayout(resultGroup_);
    resLayout->addWidget(new QLabel(
        QStringLiteral("Corrected countrate = Measured countrate / Correction factor"), resultGroup_));
    resultChart_ = new QCustomPlot(resultGroup_);
    resultChart_->setMinimumHeight(180);
    resultChart_->legend->setVisible(true);
    resLayout->addWidget(resultChart_, 1);
    layout->addWidget(resultGroup_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, &DetectorNLCorrectionForm::openFile);
    // Connected after the box is filled and set, so those steps trigger no check; the explicit
    // call below does it once.
    connect(file_, &QComboBox::currentTextChanged, this, &DetectorNLCorrectionForm::fileChanged);
    fileChanged(file_->currentText());
}

void DetectorNLCorrectionForm::openFile() {
    // The file dialog starts in the folder of the name in the box. A cancelled dialog gives an
    // empty name and changes nothing; a chosen name reaches fileChanged through the text change.
    const QString start = QFileInfo(file_->currentText()).absolutePath();
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Calibration file"), start);
    if (!name.isEmpty())
        file_->setEditText(name);
}

void DetectorNLCorrectionForm::fileChanged(const QString& name) {
    // An empty problem text means the file is usable; otherwise the text replaces the chart and
    // the history is left alone.
    const std::string problem = correction_.checkFile(name.toStdString());
    // Cleared every time, so a curve from an earlier file never stays next to an error.
    calibrationChart_->clearGraphs();
    error_->setText(QString::fromStdString(problem));
    error_->setVisible(!problem.empty());
    calibrationChart_->setVisible(problem.empty());
    if (problem.empty()) {
        QCPGraph* g = displayWave(correction_.correctionWave, *calibrationChart_, nullptr, 0x0000FF, false);
        g->setName(QStringLiteral("Calibration"));
        rescaleToData(*calibrationChart_);
        try {
            // Each accepted name is written to the history at once, including names reached while
            // typing.
            HistoryList history(detectorHistoryFile(), nlCorrectionHistorySection);
            history.load();
            history.add(name.toStdString());
            history.save();
        } catch (const EOrdexaError&) {
            // The correction works without remembering the name.
        }
    }
    calibrationChart_->replot();
    drawResult();
}

void DetectorNLCorrectionForm::drawResult() {
    resultChart_->clearGraphs();
    // OK needs both a loaded curve and a region; with a region but no curve only "Before" is
    // drawn, and with no region the chart stays empty.
    const bool canCorrect = correction_.loaded() && !correction_.regions.empty();
    if (!correction_.regions.empty()) {
        const TXPSRegion& first = *correction_.regions.front();
        // The X axis runs reversed when the region's AxisBind is set.
        resultChart_->xAxis->setRangeReversed(first.AxisBind);
        QCPGraph* before = displayWave(first.DispData, *resultChart_, nullptr, 0x808080, false);
        before->setName(QStringLiteral("Before"));
        if (canCorrect) {
            TWave after = first.DispData;
            // The correction is applied to the local wave `after`, not to the region.
            correction_.makeCorrection(after);
            QCPGraph* g = displayWave(after, *resultChart_, nullptr, 0x000000, false);
            g->setName(QStringLiteral("After"));
        }
        rescaleToData(*resultChart_);
    }
    resultChart_->replot();
    ok_->setEnabled(canCorrect);
}

} // namespace ordexa
