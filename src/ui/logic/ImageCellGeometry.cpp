#include "ui/logic/ImageCellGeometry.h"

#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

bool hasArea(int w, int h) {
    return w > 0 && h > 0;
}

} // namespace

void ImageCellGeometry::setDestination(int width, int height) {
    destW_ = std::max(width, 0);
    destH_ = std::max(height, 0);
    clampAll();
}

void ImageCellGeometry::setPicture(int width, int height) {
    picW_ = std::max(width, 0);
    picH_ = std::max(height, 0);
    clampAll();
}

double ImageCellGeometry::minZoom() const {
    if (!hasArea(destW_, destH_) || !hasArea(picW_, picH_))
        return 100;
    return std::min(100.0 * destW_ / picW_, 100.0 * destH_ / picH_);
}

double ImageCellGeometry::fillZoom() const {
    if (!hasArea(destW_, destH_) || !hasArea(picW_, picH_))
        return 100;
    return std::max(100.0 * destW_ / picW_, 100.0 * destH_ / picH_);
}

int ImageCellGeometry::visibleWidth() const {
    return int(roundHalfEven(destW_ / zoom_ * 100));
}

int ImageCellGeometry::visibleHeight() const {
    return int(roundHalfEven(destH_ / zoom_ * 100));
}

double ImageCellGeometry::maxDX() const {
    return std::max(0.0, (picW_ - visibleWidth()) / 2.0);
}

double ImageCellGeometry::maxDY() const {
    return std::max(0.0, (picH_ - visibleHeight()) / 2.0);
}

void ImageCellGeometry::clampAll() {
    // A picture smaller than the cell at 1600 % keeps its fit-inside zoom.
    zoom_ = std::max(minZoom(), std::min(zoom_, maxZoom));
    dX_ = std::clamp(dX_, -maxDX(), maxDX());
    dY_ = std::clamp(dY_, -maxDY(), maxDY());
}

void ImageCellGeometry::setZoom(double zoom) {
    if (std::isfinite(zoom) && zoom > 0)
        zoom_ = zoom;
    clampAll();
}

void ImageCellGeometry::setOffsets(double dX, double dY) {
    dX_ = dX;
    dY_ = dY;
    clampAll();
}

void ImageCellGeometry::zoomFit() {
    dX_ = dY_ = 0;
    const double inside = minZoom();
    setZoom(std::abs(zoom_ - inside) <= 0.01 ? fillZoom() : inside);
}

CellRect ImageCellGeometry::sourceRect() const {
    const int sw = visibleWidth();
    const int sh = visibleHeight();
    const int x = int(std::floor((picW_ - sw) / 2.0 + dX_));
    const int y = int(std::floor((picH_ - sh) / 2.0 + dY_));
    CellRect r;
    r.x = std::max(x, 0);
    r.y = std::max(y, 0);
    r.width = std::max(0, std::min(x + sw, picW_) - r.x);
    r.height = std::max(0, std::min(y + sh, picH_) - r.y);
    return r;
}

int ImageCellGeometry::keyStep(bool shift, bool ctrl) const {
    double step = roundHalfEven(1000 / zoom_);
    if (shift && !ctrl)
        step *= 10;
    else if (ctrl && !shift)
        step = roundHalfEven(step / 10);
    return std::max(1, int(step));
}

bool ImageCellGeometry::applyKey(CellKey key, bool shift, bool ctrl) {
    const int step = keyStep(shift, ctrl);
    switch (key) {
    case CellKey::Left:
        setOffsets(dX_ - step, dY_);
        return true;
    case CellKey::Right:
        setOffsets(dX_ + step, dY_);
        return true;
    case CellKey::Up:
        setOffsets(dX_, dY_ - step);
        return true;
    case CellKey::Down:
        setOffsets(dX_, dY_ + step);
        return true;
    case CellKey::PadStar:
        zoomFit();
        return true;
    case CellKey::PadPlus:
        setZoom(zoom_ * (ctrl ? std::pow(2.0, 0.1) : 2.0));
        return true;
    case CellKey::PadMinus:
        setZoom(zoom_ / (ctrl ? std::pow(2.0, 0.1) : 2.0));
        return true;
    case CellKey::PadSlash:
        setZoom(100);
        return true;
    default:
        return false;
    }
}

bool ImageCellGeometry::isMoveOrZoomKey(CellKey key) {
    switch (key) {
    case CellKey::Left:
    case CellKey::Right:
    case CellKey::Up:
    case CellKey::Down:
    case CellKey::PadStar:
    case CellKey::PadPlus:
    case CellKey::PadMinus:
    case CellKey::PadSlash:
        return true;
    default:
        return false;
    }
}

void ImageCellGeometry::dragTo(double startDX, double startDY, int movedX, int movedY) {
    setOffsets(startDX - roundHalfEven(100 / zoom_ * movedX), startDY - roundHalfEven(100 / zoom_ * movedY));
}

} // namespace ordexa
