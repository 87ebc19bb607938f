#pragma once
// The picture part of the scan image view: the image scaled into the panel with its aspect ratio
// kept, a bottom and a left axis strip (caption centred, start and end value at the ends), the colour
// bar at the right edge and the polar cursor over the circle projections. It only draws what it is
// given; the view computes.
#include "ui/logic/ScanImageRules.h"

#include <QImage>
#include <QWidget>

namespace ordexa {

struct TImageAxisText {
    bool visible = false;
    QString caption, start, end;
};

class ScanImageCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColorBarWidth = 20;

    explicit ScanImageCanvas(QWidget* parent = nullptr);

    void setImage(QImage image);
    const QImage& image() const { return image_; }
    void setAxes(const TImageAxisText& bottom, const TImageAxisText& left);
    // The colour bar: one colour per pixel of its height, bottom first.
    void setColorBar(QImage bar);
    const QImage& colorBar() const { return bar_; }
    TPolarCursor& cursor() { return cursor_; }
    // The scan's cursor point in image pixels (column NaN: the whole row); hidden with `shown` false.
    void setMarker(bool shown, double column = 0, double row = 0);
    bool markerShown() const { return marker_; }
    QPointF marker() const { return QPointF(markerColumn_, markerRow_); }

    // The rectangle the image takes in this widget's coordinates.
    QRect imageArea() const;

signals:
    // The pointer is over the image area at the image's pixel (may lie outside the image).
    void pointerMoved(TImagePixel pixel);
    void pointerLeft();
    void pressed(TImagePixel pixel);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TImagePixel pixelAt(QPoint p) const;
    int stripSize() const;

    QImage image_;
    QImage bar_;
    TImageAxisText bottom_, left_;
    TPolarCursor cursor_;
    bool marker_ = false;
    double markerColumn_ = 0, markerRow_ = 0;
};

} // namespace ordexa
