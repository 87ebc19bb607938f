#pragma once
// What a user can do with any chart of the program: double-click or Home shows all the data again,
// the cursor's X and Y go to the main window's status bar, and a right-click menu copies the chart as
// a picture, saves it as PNG, SVG or PDF, or copies its curves as text.
#include <QObject>
#include <QString>

#include <functional>

class QCustomPlot;
class QMenu;
class QWidget;

namespace ordexa {

// The chart drawn into `fileName` in the form its extension names (.svg, .pdf, .bmp, else PNG, adding
// ".png" when the name has another extension); false when the file cannot be written.
bool saveChartImage(QCustomPlot& chart, const QString& fileName, const QString& title);
// The chart as a picture on the clipboard.
void copyChartImage(QCustomPlot& chart);
// The chart as SVG (at least 400 x 300), the form its metafile copies take here.
QByteArray chartSvg(QCustomPlot& chart, const QString& title);
// The chart as SVG on the clipboard.
void copyChartSvg(QCustomPlot& chart, const QString& title);
// The chart as a PDF page on the clipboard (application/pdf).
void copyChartPdf(QCustomPlot& chart);
// The visible curves as text: per curve its name, then "X<TAB>Y" lines; curves apart by a blank line.
QString chartDataText(const QCustomPlot& chart);

class ChartTools : public QObject {
    Q_OBJECT
public:
    // Installed on `chart` (which owns it). `resetZoom` shows all the data (rescaleToData when none is
    // given); `title` names saved files.
    ChartTools(QCustomPlot& chart, std::function<void()> resetZoom = {}, QString title = {});

    void resetZoom();
    // The menu the right-click opens, filled; the caller runs it.
    void fillMenu(QMenu& menu);
    void setTitle(QString title) { title_ = std::move(title); }

    // " X = 284.5  Y = 1200" for the pixel position, as the status bar shows it.
    static QString cursorText(const QCustomPlot& chart, double px, double py);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu(const QPoint& pos);
    void saveImageAs();

    QCustomPlot& chart_;
    std::function<void()> resetZoom_;
    QString title_;
};

} // namespace ordexa
