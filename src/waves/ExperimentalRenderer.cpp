/*
 * Runs the renderer's pipeline: it copies the source, applies the enabled filters in a fixed
 * order, builds a palette, allocates the bitmap, and draws either a Cartesian or a polar plot.
 * StageClock records after each stage the milliseconds since the previous stage ended, starting
 * from its own construction, so the stages together cover the whole render, with each interval
 * counted once.
 */
#include "waves/ExperimentalRenderer.h"

#include "waves/Double2DWave.h"
#include "waves/VokPalette.h"

#include <algorithm>
#include <chrono>

namespace ordexa {

namespace {

class StageClock {
public:
    explicit StageClock(std::vector<TExperimentalRenderer::Stage>& stages) : stages_(stages) {}
    void done(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        // Each entry is the time since the previous done call, or since construction for the first
        // one.
        stages_.push_back({name, std::chrono::duration<double, std::milli>(now - last_).count()});
        last_ = now;
    }

private:
    std::vector<TExperimentalRenderer::Stage>& stages_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace

void TExperimentalRenderer::assign(int n, int m) {
    sizeX = n;
    sizeY = m;
    dataRange = {0, double(m - 1), double(n - 1), 0};
    bitmapRect = {0, 0, n, m};
    viewRect = {-70, 70, 70, -70};
}

TVokPalette TExperimentalRenderer::makePalette(int palette, double gamma) {
    TVokPalette p;
    switch (palette) {
    case 1:
        p.setByColors({0, 0.3, 0.8, 1}, {0x000000, 0x0000FF, 0x00FFFF, 0xFFFFFF});
        break;
    case 2:
        p.setByColors({0, 0.5, 1}, {0x000000, 0x00FF00, 0x0000FF});
        break;
    // Any palette number other than 1 or 2 gets the two-stop default.
    default:
        p.setByColors({0, 1}, {0x000000, 0xFFFFFF});
        break;
    }
    p.gamma = gamma;
    return p;
}

TExperimentalRenderer::Result TExperimentalRenderer::render(const TDouble2DWave& source) const {
    Result result;
    StageClock clock(result.stages);
    // Working on a copy leaves the source wave unchanged.
    auto wave = TDouble2DWave::createCopy(source, true);
    clock.done("2D wave");
    if (smoothBefore) {
        wave->smooth(filterX, filterY, polar, filterHow);
        clock.done("Smooth Before");
    }
    if (highPass) {
        // High-pass subtracts a smoothed copy from the wave, value by value: 5 with a smoothed
        // value of 3 gives 2.
        auto smooth = TDouble2DWave::createCopy(*wave, true);
        smooth->smooth(filterX, filterY, polar, filterHow);
        for (std::size_t i = 0; i < wave->Data.size(); ++i)
            wave->Data[i] -= smooth->Data[i];
        // The subtraction bypasses the wave's methods, so the statistics must be marked stale here
        // for drawing to use the new range.
        wave->statValid = false;
        clock.done("HighPass");
    }
    if (localEq) {
        wave->localEqualization(filterX, filterY, polar, filterHow);
        clock.done("LocalEq");
    }
    if (smoothAfter) {
        wave->smooth(filterX, filterY, polar, filterHow);
        clock.done("Smooth After");
    }
    // This palette is local; drawing overwrites its min and max with the filtered wave's range.
    TVokPalette palette = makePalette(this->palette, gamma);
    // The bitmap reaches to the rectangle's right and bottom edges, and negative edges give a size
    // of 0.
    result.picture = TRgbImage(std::max(0, bitmapRect.Right), std::max(0, bitmapRect.Bottom));
    if (polar)
        wave->drawToBitmapPolar(dataRange, viewRect, result.picture, bitmapRect, &palette, interpolation);
    else
        wave->drawToBitmap2(dataRange, result.picture, bitmapRect, &palette, interpolation);
    clock.done("Draw");
    return result;
}

} // namespace ordexa
