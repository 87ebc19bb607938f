/*
 * Shows a set of pictures as a grid of zoomable cells in a vertical scroll area, or one of them
 * large in a single view, switching between the two pages of a stacked widget. Cells come from
 * setPictures (images in memory) or loadFromFiles (files read with progress), and layoutCells
 * places them from the options' column count and image ratio whenever the viewport or the options
 * change. The browser installs itself as event filter on the viewport, each cell and the single
 * view, so resizes, double clicks and Enter/Space/Backspace are handled centrally. With "Zoom and
 * pan together" checked, a move or zoom key on one cell is repeated on all the others.
 */
#include "ui/ImageBrowser.h"

#include "support/Progress.h"
#include "ui/EditForm.h"
#include "ui/FocusImage.h"
#include "ui/WavePlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordexa {

// The single large picture: stretched to the area (or shown at its size when smaller), with its
// aspect ratio kept when proportional.
class BrowserSingleImage : public QWidget {
public:
    explicit BrowserSingleImage(QWidget* parent) : QWidget(parent) {}

    void setPicture(const QImage& picture, const QString& fileName) {
        picture_ = picture;
        fileName_ = fileName;
        update();
    }
    const QImage& picture() const { return picture_; }
    const QString& fileName() const { return fileName_; }

    bool stretch = true;
    bool proportional = true;

    // Scales the picture when stretching or when it does not fit, then centres it; e.g. a 400x300
    // picture in an 800x800 area, stretched and proportional, becomes 800x600 at (0, 100), while
    // unstretched it stays 400x300 at (200, 250). Non-proportional scaling fills the whole area.
    QRect pictureRect() const {
        if (picture_.isNull())
            return {};
        QSize size = picture_.size();
        const QSize area = this->size();
        if (stretch || size.width() > area.width() || size.height() > area.height())
            size = proportional ? size.scaled(area, Qt::KeepAspectRatio) : area;
        return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (picture_.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), picture_);
    }

private:
    QImage picture_;
    QString fileName_;
};

namespace {

QImage readPicture(const QString& fileName) {
    QImage picture;
    // Pictures are JPEG files whatever they are called; another kind still loads by its content.
    if (fileName.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) || !picture.load(fileName, "JPG"))
        picture.load(fileName);
    return picture;
}

} // namespace

ImageBrowser::ImageBrowser(QWidget* parent) : QWidget(parent), options_(BrowserOptions::fromSettings()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is sized to the viewport width, so the horizontal bar is never needed; keeping the
    // vertical bar always shown keeps that width from changing as the grid grows or shrinks.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_ = new QWidget;
    scroll_->setWidget(grid_);
    // Not resizable: layoutCells sets the grid's size itself from the cell layout.
    scroll_->setWidgetResizable(false);
    // Viewport resizes reach eventFilter, which lays the cells out again for the new width.
    scroll_->viewport()->installEventFilter(this);
    stack_->addWidget(scroll_);

    single_ = new BrowserSingleImage(stack_);
    single_->setObjectName(QStringLiteral("ImageSingle"));
    single_->installEventFilter(this);
    stack_->addWidget(single_);

    cellMenu_ = new QMenu(this);
    together_ = cellMenu_->addAction(QStringLiteral("Zoom and pan together"));
    together_->setCheckable(true);
    together_->setChecked(true);
    cellMenu_->addAction(QStringLiteral("Options ..."), this, &ImageBrowser::editOptions);
}

ImageBrowser::~ImageBrowser() = default;

// Out-of-range indexes, negative ones included, give nullptr.
TFocusImage* ImageBrowser::cell(int index) const {
    return index >= 0 && index < imageCount() ? cells_[std::size_t(index)] : nullptr;
}

QLabel* ImageBrowser::label(int index) const {
    return index >= 0 && index < imageCount() ? labels_[std::size_t(index)] : nullptr;
}

const QImage& ImageBrowser::singlePicture() const {
    return single_->picture();
}

bool ImageBrowser::zoomTogether() const {
    return together_->isChecked();
}

void ImageBrowser::setZoomTogether(bool together) {
    together_->setChecked(together);
}

void ImageBrowser::clearCells() {
    // Going back to the grid first keeps the single view from holding a picture of a cell that is
    // about to be deleted.
    setSingleView(-1);
    for (TFocusImage* c : cells_)
        delete c; // its label goes with it
    cells_.clear();
    labels_.clear();
    fileNames_.clear();
}

TFocusImage* ImageBrowser::addCell(const QImage& picture, const QString& caption) {
    auto* cell = new TFocusImage(grid_);
    cell->setText(caption);
    cell->setCellMenu(cellMenu_);
    cell->installEventFilter(this);
    auto* label = new QLabel(caption, cell);
    // Mouse clicks pass through the caption to the cell below it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TranslucentBackground);
    connect(cell, &TFocusImage::shortCut, this,
            [this, cell](int key, Qt::KeyboardModifiers modifiers) { passOnKey(cell, key, modifiers); });
    cells_.push_back(cell);
    labels_.push_back(label);
    cell->show();
    cell->setPicture(picture);
    // A new cell starts at its smallest zoom, showing the whole picture.
    cell->setZoom(cell->cellGeometry().minZoom());
    return cell;
}

void ImageBrowser::setPictures(const std::vector<QImage>& pictures, const QStringList& captions) {
    clearCells();
    for (std::size_t i = 0; i < pictures.size(); ++i)
        addCell(pictures[i], int(i) < captions.size() ? captions[int(i)] : QString());
    applyLabelColor();
    layoutCells();
}

void ImageBrowser::loadFromFiles(const QStringList& fileNames, IProgress* progress) {
    // Without a progress object the current global one reports the loading.
    IProgress& report = progress ? *progress : currentProgress();
    clearCells();
    report.FitEvent(0);
    const int count = int(fileNames.size());
    for (int i = 0; i < count; ++i) {
        // Percent reported before each file: with 4 files it goes 0, 25, 50, 75, then 100 after
        // the loop. A user break stops loading, keeping the cells read so far.
        if (isUserBreak(report.FitEvent(100.0 * i / count)))
            break;
        const QString& name = fileNames[i];
        const QString shortName = QFileInfo(name).fileName();
        report.ProgressCaption(shortName.toStdString());
        // A missing file still gets a cell with an empty picture, so cells and fileNames_ stay in
        // step by index.
        const QImage picture = QFileInfo::exists(name) ? readPicture(name) : QImage();
        addCell(picture, shortName);
        fileNames_.append(name);
    }
    report.FitEvent(100);
    applyLabelColor();
    layoutCells();
    grid_->update();
}

int ImageBrowser::gridClientWidth() const {
    return scroll_->viewport()->width();
}

void ImageBrowser::layoutCells() {
    const int width = gridClientWidth();
    // The view goes back to the top, since cell positions change with the new layout.
    scroll_->verticalScrollBar()->setValue(0);
    // The grid is at least one pixel high, even with no pictures.
    grid_->resize(width, std::max(1, browserGridHeight(imageCount(), width, options_.columns, options_.ratio)));
    for (int i = 0; i < imageCount(); ++i) {
        TFocusImage* c = cells_[std::size_t(i)];
        // A picture shown whole stays whole in the new size; one the user zoomed keeps its zoom.
        const bool whole = std::abs(c->zoom() - c->cellGeometry().minZoom()) < 0.01;
        const BrowserCellRect r = browserCellRect(i, width, options_.columns, options_.ratio);
        c->setGeometry(r.x, r.y, r.width, r.height);
        // The caption sits 2 pixels inside the cell's top-left corner, 20 pixels high and 3 pixels
        // narrower than the cell, never below zero width.
        labels_[std::size_t(i)]->setGeometry(2, 2, std::max(0, r.width + 1 - 4), 20);
        // Setting the same picture again lets the cell recompute its geometry for the new size
        // before the smallest zoom is applied.
        if (whole && !c->picture().isNull()) {
            c->setPicture(c->picture());
            c->setZoom(c->cellGeometry().minZoom());
        }
    }
}

void ImageBrowser::applyLabelColor() {
    for (QLabel* l : labels_) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colorFromRgbLow(std::uint32_t(options_.labelColor)));
        l->setPalette(pal);
    }
}

void ImageBrowser::setColumns(int columns) {
    // Zero or negative column counts are ignored and the layout is left as it is.
    if (columns <= 0)
        return;
    options_.columns = columns;
    layoutCells();
}

void ImageBrowser::setImageRatio(double ratio) {
    options_.ratio = ratio;
    // The new ratio passes through valid() like any other option set.
    options_ = options_.valid();
    layoutCells();
}

void ImageBrowser::setLabelColor(std::int32_t color) {
    options_.labelColor = color;
    // Only the captions are recoloured; the layout does not depend on the colour.
    applyLabelColor();
}

void ImageBrowser::setOptions(const BrowserOptions& options) {
    options_ = options.valid();
    applyLabelColor();
    layoutCells();
}

void ImageBrowser::setSingleView(int index) {
    // An index past the last picture is ignored; any negative index means back to the grid.
    if (index >= imageCount())
        return;
    singleIndex_ = std::max(-1, index);
    if (singleIndex_ < 0) {
        single_->setPicture({}, {});
        stack_->setCurrentWidget(scroll_);
        return;
    }
    single_->setPicture(cells_[std::size_t(index)]->picture(),
                        index < fileNames_.size() ? fileNames_[index] : QString());
    stack_->setCurrentWidget(single_);
}

void ImageBrowser::focusCell(int index) {
    if (imageCount() == 0)
        return;
    // Wraps around: with 5 cells, index 5 focuses cell 0 and index -1 focuses cell 4.
    index = (index % imageCount() + imageCount()) % imageCount();
    cells_[std::size_t(index)]->setFocus();
    scroll_->ensureWidgetVisible(cells_[std::size_t(index)], 0, 0);
}

void ImageBrowser::passOnKey(TFocusImage* from, int key, Qt::KeyboardModifiers modifiers) {
    if (!zoomTogether() || !TFocusImage::isMoveOrZoomKey(key, modifiers))
        return;
    // Every other cell repeats the key, so zoom and pan stay matched across the grid; the cell the
    // key came from has already handled it.
    for (TFocusImage* c : cells_)
        if (c != from)
            c->processKey(key, modifiers, false);
}

void ImageBrowser::editOptions() {
    int columns = options_.columns;
    double ratio = options_.ratio;
    TColor color = options_.labelColor;
    // The fields edit local copies, so cancelling the form leaves the options untouched.
    std::vector<EditField> fields = {EditField::of(ratio, QStringLiteral("Image Ratio")),
                                     EditField::of(columns, QStringLiteral("Number of columns")),
                                     EditField::color(color, QStringLiteral("Label color"))};
    if (EditForm(fields, QStringLiteral("Set browser options"), 1, 250, false, this) != QDialog::Accepted)
        return;
    setOptions({columns, ratio, color});
    // A registered callback takes over saving; without one the options are written to the
    // settings.
    if (optionsChanged_)
        optionsChanged_();
    else
        options_.saveToSettings();
}

void ImageBrowser::showSingleMenu(const QPoint& globalPos) {
    QMenu menu(this);
    QAction* stretch = menu.addAction(QStringLiteral("Stretch"));
    stretch->setCheckable(true);
    stretch->setChecked(single_->stretch);
    QAction* proportional = menu.addAction(QStringLiteral("Proportional"));
    proportional->setCheckable(true);
    proportional->setChecked(single_->proportional);
    menu.addSeparator();
    QAction* copyImage = menu.addAction(QStringLiteral("Copy image to clipboard"));
    QAction* copyName = menu.addAction(QStringLiteral("Copy filename to clipboard"));
    // The filename item is hidden when the picture came without one, as with setPictures.
    copyName->setVisible(!single_->fileName().isEmpty());
    menu.addSeparator();
    QAction* thumbnails = menu.addAction(QStringLiteral("Show thumbnails"));
    QAction* chosen = menu.exec(globalPos);
    if (chosen == stretch)
        single_->stretch = !single_->stretch;
    else if (chosen == proportional)
        single_->proportional = !single_->proportional;
    else if (chosen == copyImage)
        QApplication::clipboard()->setImage(single_->picture());
    else if (chosen == copyName)
        QApplication::clipboard()->setText(single_->fileName());
    else if (chosen == thumbnails) {
        setSingleView(-1);
        emit clicked();
    }
    // Repaints so a changed Stretch or Proportional setting takes effect at once.
    single_->update();
}

bool ImageBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Resize)
            layoutCells();
        // Viewport events still go on to normal handling after the layout is updated.
        return QWidget::eventFilter(watched, event);
    }
    if (watched == single_) {
        // Double-clicking the large picture returns to the thumbnails; returning true keeps the
        // event from the view itself.
        if (event->type() == QEvent::MouseButtonDblClick) {
            setSingleView(-1);
            emit clicked();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            showSingleMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Any other watched object is a cell if it is found in cells_; its position gives the picture
    // index.
    const auto it = std::find(cells_.begin(), cells_.end(), watched);
    if (it == cells_.end())
        return QWidget::eventFilter(watched, event);
    const int index = int(it - cells_.begin());
    if (event->type() == QEvent::MouseButtonDblClick) {
        setSingleView(index);
        emit clicked();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            setSingleView(index);
            emit clicked();
            return true;
        case Qt::Key_Space:
            // Space and Backspace move the focus to the next or previous cell, wrapping at either
            // end through focusCell.
            focusCell(index + 1);
            return true;
        case Qt::Key_Backspace:
            focusCell(index - 1);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ordexa
