/*
 * Runs up to four optional in-place filters on a 2-D wave in a fixed order, then draws it into a
 * new RGB image through a palette picked by index. A StageClock marks time from its construction
 * or its previous mark, so each recorded time covers only the stage that just ran, and skipped
 * filters leave no entry.
 */
#include "plugins/ExperimentalRenderer.h"

#include "plugins/WaveFilters.h"
#include "support/Colors.h"
#include "waves/Double2DWave.h"

#include <chrono>

namespace ordexa {

namespace {

class StageClock {
public:
    // Starting the clock here makes the first recorded stage include nothing before
    // renderExperimental began.
    explicit StageClock(std::vector<TRendererStage>* stages) : stages_(stages), start_(now()) {}
    void done(const char* name) {
        const auto end = now();
        if (stages_)
            stages_->push_back({name, std::chrono::duration<double, std::milli>(end - start_).count()});
        // Restarting from this stage's end keeps the next time from including it. With a null
        // list, nothing is recorded but the mark still moves.
        start_ = end;
    }

private:
    static std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
    std::vector<TRendererStage>* stages_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace

TVokPalette rendererPalette(int index, double gamma) {
    TVokPalette p;
    switch (index) {
    case 1:
        // The stops run from 0 to 1 with one colour each: index 1 goes black, then red at 0.3,
        // yellow at 0.8 and white at 1.
        p.setByColors({0, 0.3, 0.8, 1},
                      {rgbColor(0, 0, 0), rgbColor(255, 0, 0), rgbColor(255, 255, 0), rgbColor(255, 255, 255)});
        break;
    case 2:
        p.setByColors({0, 0.5, 1}, {rgbColor(0, 0, 0), rgbColor(0, 255, 0), rgbColor(255, 0, 0)});
        break;
    default:
        p.setByColors({0, 1}, {rgbColor(0, 0, 0), rgbColor(255, 255, 255)});
        break;
    }
    p.gamma = gamma;
    return p;
}

TRgbImage renderExperimental(TDouble2DWave& wave, const TRendererSettings& s, const TWaveFilters& filters,
                             std::vector<TRendererStage>* stages) {
    StageClock clock(stages);
    // The filters change the caller's wave, so after the call it holds the filtered data, not the
    // original.
    if (s.smoothBefore.on) {
        filters.smooth(wave, s.smoothBefore.xWidth, s.smoothBefore.yWidth, s.smoothBefore.how);
        clock.done("Smooth Before");
    }
    if (s.highPass.on) {
        filters.highPass(wave, s.highPass.xWidth, s.highPass.yWidth, s.highPass.how);
        clock.done("HighPass");
    }
    if (s.localEq.on) {
        filters.localEqualization(wave, s.localEq.xWidth, s.localEq.yWidth, s.localEq.how);
        clock.done("LocalEq");
    }
    if (s.smoothAfter.on) {
        filters.smooth(wave, s.smoothAfter.xWidth, s.smoothAfter.yWidth, s.smoothAfter.how);
        clock.done("Smooth After");
    }
    TRgbImage image(s.width, s.height);
    TVokPalette palette = rendererPalette(s.palette, s.gamma);
    // The whole picture is the target, so range (and view in polar form) is stretched over width x
    // height.
    const TPixelRect all{0, 0, s.width, s.height};
    if (s.polar)
        wave.drawToBitmapPolar(s.range, s.view, image, all, &palette, s.interpolation);
    else
        wave.drawToBitmap2(s.range, image, all, &palette, s.interpolation);
    clock.done("Draw");
    return image;
}

} // namespace ordexa
