#pragma once
// The rules of the scan image view that need no widget: when the image is computed again (the redraw
// counter), where a pointer over the shown picture lands in the image, and the polar cursor drawn
// over the circle projections with the text it puts in the status bar.
#include <string>

namespace ordexa {

// The redraw counter: ticked every 50 ms; a change of the data's parameters sets it to 0, so the image
// is computed once, one second (20 ticks) after the last of a series of changes; "ReDraw" sets it to
// 19 (computed at the next tick). While nothing is pending it runs between 1000 and 2000 and never
// reaches the trigger.
class TImageRedrawCounter {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kTrigger = 20;
    static constexpr int kIdle = 1000;

    // A parameter that changes the image's data changed.
    void schedule() { count_ = 0; }
    // "ReDraw": at the next tick.
    void redrawSoon() { count_ = kTrigger - 1; }
    // Nothing pending (the image is current).
    void settle() { count_ = kIdle; }
    // One tick; true when the image is to be computed now.
    bool tick() {
        ++count_;
        if (count_ >= 2 * kIdle + 1)
            count_ = kIdle;
        return count_ == kTrigger;
    }
    bool pending() const { return count_ < kTrigger; }
    int count() const { return count_; }

private:
    int count_ = kIdle;
};

// A point of the image in its pixels.
struct TImagePixel {
    int x = 0, y = 0;
};

// Where a picture of w x h pixels is shown inside a client area of cw x ch with its aspect ratio
// kept and centred.
struct TShownRect {
    int left = 0, top = 0, width = 0, height = 0;
};
TShownRect shownImageRect(int w, int h, int cw, int ch);
// The pixel of a w x h picture under the client point (px, py) (may lie outside the picture).
TImagePixel pointerToImage(int w, int h, int cw, int ch, int px, int py);
// The client point shown at the pixel (x, y) of the picture (the inverse of pointerToImage).
void imageToPointer(int w, int h, int cw, int ch, double x, double y, double& px, double& py);

// Which projections show the polar cursor (the circle ones), the pizza settings and the polar plot
// settings.
bool imageHasPolarCursor(int plot);
bool imageShowsPizzaSettings(int plot);
bool imageShowsPolarSettings(int plot);

// The polar cursor over a circle projection: a line from the centre through the pointer and the
// circle through it. `perPixel` is the plot's unit per pixel of radius.
class TPolarCursor {
public:
    void setCenter(int x, int y) { cx_ = x; cy_ = y; }
    void setPerPixel(double perPixel) { perPixel_ = perPixel; }
    // Applies to the projection (false: no cursor, centre (0, 0)).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    int centerX() const { return cx_; }
    int centerY() const { return cy_; }

    // The pointer moved to (x, y) of the image: the cursor is drawn there.
    void moveTo(int x, int y);
    // The pointer left the image: the cursor is removed.
    void leave();
    bool visible() const { return visible_; }
    int x() const { return x_; }
    int y() const { return y_; }
    // Distance from the centre in pixels, and the angle (radians, counter-clockwise on the screen).
    double radiusPixels() const;
    double angle() const;
    // "(r=%5.2f, a=%5.2f)" with the radius in the plot's unit and the angle in degrees; "" while not
    // drawn.
    std::string status() const;

private:
    int cx_ = 0, cy_ = 0;
    double perPixel_ = 0;
    bool enabled_ = true;
    bool visible_ = false;
    int x_ = 0, y_ = 0;
};

} // namespace ordexa
