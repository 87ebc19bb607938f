#include "ui/MainWindow.h"

#include "data/AppFolders.h"
#include "data/Config.h"
#include "data/Version.h"
#include "data/Wave.h"
#include "support/Errors.h"
#include "ui/WavePlot.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>
#include <qcustomplot.h>

namespace ordexa {

namespace {
const QString kPlacementSection = QStringLiteral("Window-Main");
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Ordexa"));
    resize(1200, 800);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    treeModel_ = new QStandardItemModel(this);
    treeModel_->setHorizontalHeaderLabels({tr("Experiments")});
    tree_ = new QTreeView(splitter);
    tree_->setModel(treeModel_);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->header()->setStretchLastSection(true);

    chart_ = new QCustomPlot(splitter);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    chart_->xAxis->setLabel(tr("X"));
    chart_->yAxis->setLabel(tr("Y"));
    splitter->addWidget(tree_);
    splitter->addWidget(chart_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 920});
    setCentralWidget(splitter);

    buildMenus();

    statusText_ = new QLabel(this);
    statusBar()->addWidget(statusText_, 1);
    statusText_->setText(tr("Ordexa %1 — settings in %2")
                             .arg(QString::fromStdString(programVersion()),
                                  QString::fromStdString(settingsFile().string())));

    restoreWindowPlacement(*this, kPlacementSection);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open data file..."), this, &MainWindow::openDataFileDialog);
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence::Quit);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About Ordexa"), this, &MainWindow::showAbout);
}

bool MainWindow::showDataFile(const QString& fileName, QString* error) {
    TWave wave;
    try {
        wave.loadFromPlainTextFile(fileName.toStdString());
    } catch (const EOrdexaError& e) {
        if (error)
            *error = QString::fromStdString(e.message());
        return false;
    }
    chart_->clearGraphs();
    QCPGraph* series = displayWave(wave, *chart_, nullptr, 0xC00000, false);
    series->setName(QFileInfo(fileName).fileName());
    chart_->rescaleAxes();
    chart_->replot();
    statusText_->setText(tr("%1: %2 points").arg(QFileInfo(fileName).fileName()).arg(wave.N()));
    return true;
}

void MainWindow::openDataFileDialog() {
    const QString name = QFileDialog::getOpenFileName(this, tr("Open data file"), QString(),
                                                      tr("Text data (*.txt *.csv *.dat *.xy);;All files (*)"));
    if (name.isEmpty())
        return;
    QString error;
    if (!showDataFile(QFileInfo(name).absoluteFilePath(), &error))
        reportError(tr("Open data file"), error);
}

void MainWindow::showAbout() {
    QMessageBox::about(this, tr("About Ordexa"),
                       tr("<b>Ordexa</b> %1<br>Measuring and processing electron-spectroscopy data.<br><br>"
                          "Settings: %2")
                           .arg(QString::fromStdString(getApplicationVersion({}, true)),
                                QString::fromStdString(settingsFile().string()).toHtmlEscaped()));
}

void MainWindow::reportError(const QString& title, const QString& message) {
    QMessageBox::warning(this, title, message);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!placementSaved_) {
        try {
            saveWindowPlacement(*this, kPlacementSection);
            placementSaved_ = true;
        } catch (const EOrdexaError& e) {
            // Closing goes on: a lost window placement is no reason to keep the user in.
            reportError(tr("Saving settings"), QString::fromStdString(e.message()));
        }
    }
    event->accept();
}

} // namespace ordexa
