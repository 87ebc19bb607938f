/*
 * Runs a filters2d filter over a wave's values in place. The grid is described by the data
 * pointer, the two sizes, and each axis's start and step. Results go into a separate buffer that
 * is then swapped in, and the statistics are marked stale.
 */
#include "waves/Double2DFilters.h"
#include "waves/Double2DWave.h"
#include "support/Progress.h"

namespace ordexa {

namespace {

bool reportToProgress(void* context, double percent) {
    static_cast<IProgress*>(context)->FitEvent(percent);
    // Returns false whatever FitEvent answers, so the progress object's reply is never passed back
    // to the filter.
    return false;
}

void applyFilter(TDouble2DWave& w, filters2d::Filter which, double xWid, double yWid, bool polar, int how,
                 IProgress* progress) {
    const filters2d::GridView grid{w.Data.data(),      w.xLen(),           w.yLen(),          w.DimInfo[0].start,
                                   w.DimInfo[0].step, w.DimInfo[1].start, w.DimInfo[1].step};
    // Every result is computed from the unfiltered values before any is written back.
    std::vector<double> out(w.Data.size());
    filters2d::filter2D(which, grid, xWid, yWid, polar, how, out.data(), progress ? &reportToProgress : nullptr,
                        progress);
    // After the swap, the old values leave with `out`.
    w.Data.swap(out);
    // This makes the next drawing recompute min and max from the filtered values.
    w.statValid = false;
}

} // namespace

void TDouble2DWave::smooth(double xWid, double yWid, bool polar, int how, IProgress* progress) {
    applyFilter(*this, filters2d::Filter::Smooth, xWid, yWid, polar, how, progress);
}

void TDouble2DWave::localEqualization(double xWid, double yWid, bool polar, int how, IProgress* progress) {
    applyFilter(*this, filters2d::Filter::LocalEqualization, xWid, yWid, polar, how, progress);
}

} // namespace ordexa
