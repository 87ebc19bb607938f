#pragma once
// The core's pictures in Qt: a QImage over the same bytes, no copy.
#include "support/RgbImage.h"

#include <QImage>

namespace ordexa {

// Valid while `image` lives and keeps its size; a QImage copy made from it detaches as usual.
inline QImage asQImage(const TRgbImage& image) {
    return QImage(image.bits(), image.width(), image.height(), image.stride(), QImage::Format_RGB888);
}

} // namespace ordexa
