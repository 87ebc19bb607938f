/*
 * Maps between a picture and the client area it is shown in, centred with its aspect ratio kept:
 * shownImageRect gives that rectangle, and pointerToImage and imageToPointer both convert through
 * it, so they stay inverse to each other. It also picks the plot numbers that get the polar cursor
 * and settings, and formats the cursor's radius and angle for the status bar.
 */
#include "ui/logic/ScanImageRules.h"

#include <cmath>
#include <cstdio>

namespace ordexa {

namespace {

constexpr double kPi = 3.1415926535897932385;

} // namespace

TShownRect shownImageRect(int w, int h, int cw, int ch) {
    TShownRect r;
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return r;
    // A client wider than the picture gets the full height with bars left and right; e.g. a
    // 200x100 picture in 400x100 gives width 200 and left 100.
    if (double(cw) / ch > double(w) / h) {
        r.height = ch;
        r.width = int(std::lround(double(ch) * w / h));
        r.left = (cw - r.width) / 2;
    } else {
        r.width = cw;
        r.height = int(std::lround(double(cw) * h / w));
        r.top = (ch - r.height) / 2;
    }
    return r;
}

TImagePixel pointerToImage(int w, int h, int cw, int ch, int px, int py) {
    const TShownRect r = shownImageRect(w, h, cw, ch);
    TImagePixel p;
    if (r.width <= 0 || r.height <= 0)
        return p;
    // The offset within the shown rectangle is scaled back to picture pixels; a point in a bar
    // gives a coordinate below 0 or beyond w.
    p.x = int(std::lround(double(px - r.left) / r.width * w));
    p.y = int(std::lround(double(py - r.top) / r.height * h));
    return p;
}

void imageToPointer(int w, int h, int cw, int ch, double x, double y, double& px, double& py) {
    const TShownRect r = shownImageRect(w, h, cw, ch);
    px = r.left + (w > 0 ? x / w * r.width : 0);
    py = r.top + (h > 0 ? y / h * r.height : 0);
}

bool imageHasPolarCursor(int plot) {
    return plot == 1 || plot == 2 || plot == 6;
}

bool imageShowsPizzaSettings(int plot) {
    return plot == 2 || plot == 6;
}

bool imageShowsPolarSettings(int plot) {
    return imageHasPolarCursor(plot);
}

void TPolarCursor::moveTo(int x, int y) {
    x_ = x;
    y_ = y;
    visible_ = enabled_;
}

void TPolarCursor::leave() {
    visible_ = false;
}

double TPolarCursor::radiusPixels() const {
    const double dx = x_ - cx_, dy = y_ - cy_;
    return std::sqrt(dx * dx + dy * dy);
}

double TPolarCursor::angle() const {
    return std::atan2(double(y_ - cy_), double(x_ - cx_));
}

std::string TPolarCursor::status() const {
    if (!visible_)
        return {};
    char text[64];
    // The angle is negated and turned into degrees, so a pointer above the centre (smaller y)
    // reads positive.
    std::snprintf(text, sizeof text, "(r=%5.2f, a=%5.2f)", radiusPixels() * perPixel_, -angle() * 180 / kPi);
    return text;
}

} // namespace ordexa
