/*
 * Free functions render a QCustomPlot to a file, to the clipboard or to text. ChartTools, a child
 * object of one chart, filters that chart's events and builds its right-click menu from those
 * functions. After the constructor, double-click and Home go to resetZoom, and mouse moves write
 * coordinates to the main window's status bar. The only state besides the chart is resetZoom_ and
 * title_.
 */
#include "ui/ChartTools.h"

#include "support/NumberText.h"
#include "ui/SaveFileQuestion.h"
#include "ui/WavePlot.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeData>
#include <QClipboard>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QPdfWriter>
#include <QPageSize>
#include <qcustomplot.h>

#include <algorithm>

namespace ordexa {

namespace {

QString number(double v) {
    return QString::fromStdString(formatGeneral(v, 6));
}

} // namespace

// The extension is tested lower-cased, so "Plot.SVG" counts as SVG, yet the file is written under
// the name as given.
bool saveChartImage(QCustomPlot& chart, const QString& fileName, const QString& title) {
    const QString lower = fileName.toLower();
    if (lower.endsWith(QStringLiteral(".svg"))) {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(chart.size());
        svg.setViewBox(QRect(QPoint(0, 0), chart.size()));
        svg.setTitle(title);
        QCPPainter painter;
        if (!painter.begin(&svg))
            return false;
        chart.toPainter(&painter, chart.width(), chart.height());
        return painter.end();
    }
    if (lower.endsWith(QStringLiteral(".pdf")))
        return chart.savePdf(fileName);
    if (lower.endsWith(QStringLiteral(".bmp")))
        return chart.saveBmp(fileName);
    // Anything else becomes PNG: "plot.png" and "plot" are both saved as "plot.png", and
    // "plot.jpg" as "plot.jpg.png".
    return chart.savePng(lower.endsWith(QStringLiteral(".png")) ? fileName : fileName + QStringLiteral(".png"));
}

void copyChartImage(QCustomPlot& chart) {
    QApplication::clipboard()->setPixmap(chart.toPixmap());
}

QByteArray chartSvg(QCustomPlot& chart, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // A minimum canvas: a 300 x 200 chart is drawn into a 400 x 300 SVG, while a 640 x 480 one
    // keeps its size.
    const int w = std::max(chart.width(), 400), h = std::max(chart.height(), 300);
    generator.setSize(QSize(w, h));
    generator.setViewBox(QRect(0, 0, w, h));
    generator.setTitle(title);
    QCPPainter painter;
    painter.begin(&generator);
    chart.toPainter(&painter, w, h);
    painter.end();
    return buffer.data();
}

void copyChartSvg(QCustomPlot& chart, const QString& title) {
    // The clipboard takes ownership of the QMimeData, so it is allocated here and never deleted.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), chartSvg(chart, title));
    QApplication::clipboard()->setMimeData(data);
}

void copyChartPdf(QCustomPlot& chart) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QSizeF(chart.width(), chart.height()), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(72);
        QCPPainter painter;
        if (!painter.begin(&pdf))
            return;
        chart.toPainter(&painter, chart.width(), chart.height());
        painter.end();
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/pdf"), buffer.data());
    QApplication::clipboard()->setMimeData(data);
}

QString chartDataText(const QCustomPlot& chart) {
    QString text;
    for (int g = 0; g < chart.graphCount(); ++g) {
        const QCPGraph* graph = chart.graph(g);
        // Hidden and empty graphs are skipped, but the fallback name counts every graph: with
        // graph 0 hidden, an unnamed graph 1 is headed "Curve 2".
        if (!graph->visible() || graph->data()->isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += (graph->name().isEmpty() ? QStringLiteral("Curve %1").arg(g + 1) : graph->name()) +
                QLatin1Char('\n');
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            text += number(it->key) + QLatin1Char('\t') + number(it->value) + QLatin1Char('\n');
    }
    return text;
}

ChartTools::ChartTools(QCustomPlot& chart, std::function<void()> resetZoom, QString title)
    : QObject(&chart), chart_(chart), resetZoom_(std::move(resetZoom)), title_(std::move(title)) {
    // Strong focus lets the Home key reach the chart, and mouse tracking brings moves without a
    // pressed button. The custom policy makes right-clicks emit customContextMenuRequested.
    chart.setFocusPolicy(Qt::StrongFocus);
    chart.setMouseTracking(true);
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    chart.installEventFilter(this);
    connect(&chart, &QCustomPlot::customContextMenuRequested, this, &ChartTools::showMenu);
}

// A given function decides what all the data is; either way the chart is replotted here, so that
// function need not do it.
void ChartTools::resetZoom() {
    if (resetZoom_)
        resetZoom_();
    else
        rescaleToData(chart_);
    chart_.replot();
}

QString ChartTools::cursorText(const QCustomPlot& chart, double px, double py) {
    return QStringLiteral("X = %1  Y = %2")
        .arg(number(chart.xAxis->pixelToCoord(px)), number(chart.yAxis->pixelToCoord(py)));
}

// A left double-click and Home are consumed after resetting the zoom, so the plot never sees them.
// Mouse moves only update the status bar and still pass on to the plot.
bool ChartTools::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            resetZoom();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home) {
            resetZoom();
            return true;
        }
        break;
    case QEvent::MouseMove:
        // The main window's status bar, wherever the chart is placed in it.
        if (auto* window = qobject_cast<QMainWindow*>(chart_.window())) {
            const QPointF p = static_cast<QMouseEvent*>(event)->position();
            window->statusBar()->showMessage(cursorText(chart_, p.x(), p.y()));
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ChartTools::fillMenu(QMenu& menu) {
    connect(menu.addAction(QStringLiteral("Zoom to all")), &QAction::triggered, this, &ChartTools::resetZoom);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Copy")), &QAction::triggered, this, [this] { copyChartImage(chart_); });
    connect(menu.addAction(QStringLiteral("Save image (PNG, SVG, PDF) ...")), &QAction::triggered, this,
            &ChartTools::saveImageAs);
    connect(menu.addAction(QStringLiteral("Copy data")), &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(chartDataText(chart_)); });
}

// pos is in the chart's own coordinates, hence mapToGlobal; exec blocks until the menu closes, so
// a menu on the stack is enough.
void ChartTools::showMenu(const QPoint& pos) {
    QMenu menu(&chart_);
    fillMenu(menu);
    menu.exec(chart_.mapToGlobal(pos));
}

// An empty name from the question ends without saving; a write failure is reported with the name.
void ChartTools::saveImageAs() {
    const QString name = askSaveFileName(
        &chart_, QStringLiteral("Save image"),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), title_);
    if (name.isEmpty())
        return;
    if (!saveChartImage(chart_, name, title_))
        QMessageBox::warning(&chart_, QStringLiteral("Save image"),
                             QStringLiteral("Cannot write \"%1\"").arg(name));
}

} // namespace ordexa
