#pragma once
// The image browser: a scrolling grid of zoomable picture cells (TFocusImage), each captioned, and a
// single large picture in the same place; one of the two shows. The main window shows the pictures of
// several selected scans in it; a set of picture files loads into it too.
//
// Keys on a cell: Enter shows it alone, Space and Backspace move the focus to the next and the previous
// cell (round the ends); with "Zoom and pan together" (on by default) a move or zoom key on one cell
// moves or zooms every cell. A double click on a cell shows it alone, one on the single picture (or
// "Show thumbnails") returns to the grid; both raise clicked().
#include "ui/logic/ImageBrowserLayout.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;

namespace ordexa {

class IProgress;
class TFocusImage;
class BrowserSingleImage;

class ImageBrowser : public QWidget {
    Q_OBJECT
public:
    // The options come from the settings ([ImageBrowser]).
    explicit ImageBrowser(QWidget* parent = nullptr);
    ~ImageBrowser() override;

    // One cell per picture, captioned; no file names.
    void setPictures(const std::vector<QImage>& pictures, const QStringList& captions);
    // One cell per file name (full names): the picture of the file, none when it is missing or does not
    // decode, captioned with the name without folder. Every name is kept, found or not. The progress
    // receives 0, then 100·i/count before file i (a break stops the loading there), then 100.
    void loadFromFiles(const QStringList& fileNames, IProgress* progress = nullptr);

    int imageCount() const { return int(cells_.size()); }
    TFocusImage* cell(int index) const;
    QLabel* label(int index) const;
    const QStringList& fileNames() const { return fileNames_; }

    // -1 returns to the grid; an index outside the cells is ignored.
    void setSingleView(int index);
    bool singleView() const { return singleIndex_ >= 0; }
    int singleIndex() const { return singleIndex_; }
    const QImage& singlePicture() const;

    int columns() const { return options_.columns; }
    double imageRatio() const { return options_.ratio; }
    std::int32_t labelColor() const { return options_.labelColor; }
    void setColumns(int columns);
    void setImageRatio(double ratio);
    void setLabelColor(std::int32_t color);
    void setOptions(const BrowserOptions& options);

    bool zoomTogether() const;
    void setZoomTogether(bool together);

    // "Options ...": the three options in the parameter dialog. On OK the owner's handler is called
    // when it set one; otherwise the options go to the settings.
    void editOptions();
    void setOptionsChangeHandler(std::function<void()> handler) { optionsChanged_ = std::move(handler); }

    // The grid's width inside its scroll bars (the cells divide it).
    int gridClientWidth() const;

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearCells();
    TFocusImage* addCell(const QImage& picture, const QString& caption);
    void layoutCells();
    void applyLabelColor();
    void focusCell(int index);
    void passOnKey(TFocusImage* from, int key, Qt::KeyboardModifiers modifiers);
    void showSingleMenu(const QPoint& globalPos);

    BrowserOptions options_;
    std::vector<TFocusImage*> cells_;
    std::vector<QLabel*> labels_;
    QStringList fileNames_;
    int singleIndex_ = -1;

    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    BrowserSingleImage* single_ = nullptr;
    QMenu* cellMenu_ = nullptr;
    QAction* together_ = nullptr;
    std::function<void()> optionsChanged_;
};

} // namespace ordexa
