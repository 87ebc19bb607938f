// The scan region view's range editing: the " Set range" menu, the up-down shift of both borders, the
// copy of the cursor's range to every spectrum of the region, and a dragged border once released
// (the chart draws the drag). Each is one step of the document.
#include "ui/ScanRegionView.h"

#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "ui/RegionViewHost.h"
#include "ui/ScanRegionChart.h"
#include "ui/logic/RegionChartLogic.h"

#include <qcustomplot.h>

#include <QMenu>

#include <cmath>

namespace ordexa {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

bool ScanRegionView::setRange(double x1, double x2) {
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    // The ranges belong to the points: a calibration spectrum or their mean only shows them.
    if (!w || w->N() == 0 || !pointShown())
        return false;
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::setRange;
    op.region = xpd_.reg;
    op.pol = xpd_.pol;
    op.az = xpd_.az;
    op.value = x1;
    op.value2 = x2;
    if (w->x1 == std::min(x1, x2) && w->x2 == std::max(x1, x2))
        return false;
    return runOperation(op);
}

bool ScanRegionView::copyRangeToAll() {
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    if (!w || w->N() == 0 || std::isnan(w->x1) || std::isnan(w->x2))
        return false;
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::copyRange;
    op.region = xpd_.reg;
    op.value = w->x1;
    op.value2 = w->x2;
    return runOperation(op);
}

bool ScanRegionView::shiftRange(int direction) {
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    if (!w || w->N() < 2 || !pointShown())
        return false;
    const double d = rangeShiftStep(*w);
    double x1 = w->x1, x2 = w->x2;
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = w->getMinX();
        x2 = w->getMaxX();
    }
    // The arrows move the marks on the screen: on a reversed axis that is the other way in X.
    const double s = chart_->reversed() ? -direction : direction;
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::copyRange;
    op.region = xpd_.reg;
    op.value = x1 + s * d;
    op.value2 = x2 + s * d;
    return runOperation(op);
}

void ScanRegionView::rebuildSetRangeMenu() {
    setRangeMenu_->clear();
    const TWave* w = shownSpectrum();
    if (!w || w->N() == 0 || !pointShown())
        return;
    const QCPRange axis = chart_->plot()->xAxis->range();
    const std::vector<std::string> texts = setRangeMenuTexts(*w, axis.lower, axis.upper);
    setRangeMenu_->addAction(qs(texts[0]), this, [this] {
        if (const TWave* s = shownSpectrum(); s && s->N() > 0)
            setRange(s->X.front(), s->X.back());
    });
    setRangeMenu_->addAction(qs(texts[1]), this, [this] {
        const QCPRange r = chart_->plot()->xAxis->range();
        setRange(r.lower, r.upper);
    });
    setRangeMenu_->addAction(qs(texts[2]), this, [this] { typeRangeBorder(1); });
    setRangeMenu_->addAction(qs(texts[3]), this, [this] { typeRangeBorder(2); });
    setRangeMenu_->addSeparator();
    setRangeMenu_->addAction(QStringLiteral("Copy range to all other spectra"), this, [this] { copyRangeToAll(); });
}

void ScanRegionView::typeRangeBorder(int border) {
    const TWave* w = shownSpectrum();
    if (!w)
        return;
    const double old = border == 1 ? w->x1 : w->x2;
    std::string text = formatGeneral(old, 6);
    if (!host_.viewPrompter().askText("Set range border", rangeBorderPrompt(*w, border), text))
        return;
    double v = old;
    if (!tryParseDouble(trim(text), v))
        v = old; // the border keeps its value
    setRange(border == 1 ? v : w->x1, border == 2 ? v : w->x2);
}

} // namespace ordexa
