#include "workspace/ScanViews.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

namespace {

void checkRegion(const TXPD& scan, int region) {
    if (region < 0 || region >= scan.regionCount())
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(region) + " (it has " +
                           formatInt(scan.regionCount()) + ")");
}

} // namespace

std::vector<TScanPointValue> scanPointValues(TXPD& scan, int region, const std::optional<std::string>& expression) {
    checkRegion(scan, region);
    scan.reg = region;
    if (expression) {
        scan.setPointExpression(*expression, region);
        if (!scan.fitExp)
            throw EOrdexaError("The expression \"" + *expression + "\" is empty");
        // Values cached for another quantity do not count.
        scan.clearArea();
    } else {
        scan.applyPointValueSettings();
    }
    std::vector<TScanPointValue> values;
    for (int p = 0; p < scan.getWaveCount(); ++p) {
        const double polar = scan.getPolAngle(p);
        for (int a = 0; a < scan.getWaveCount(p); ++a)
            values.push_back({polar, scan.getAzAngle(a), scan.getPoint(a, p, region, scan.fitpeak, scan.fitprm)});
    }
    return values;
}

TScanImage scanImage(TXPD& scan, const TScanImageRequest& request, IProgress* progress) {
    checkRegion(scan, request.region);
    if (request.projection && (*request.projection < 0 || *request.projection >= imagePlotCount))
        throw EOrdexaError("The projection must be 0 to 6");
    if (request.size && (request.size->first < 1 || request.size->second < 1))
        throw EOrdexaError("The size must be at least 1 x 1");
    scan.reg = request.region;
    if (request.projection)
        scan.setFrmVar(frPlot, TFrmValue(*request.projection));
    if (request.palette)
        scan.setFrmVar(frPal, TFrmValue(*request.palette));
    scan.applyPointValueSettings();
    // The energy maps are cut at the cursor.
    applyFormCursor(scan);

    TScanImage image;
    const auto [width, height] = request.size.value_or(std::pair{0, 0});
    computeImage(scan, progress, width, height, &image.axisX, &image.axisY);
    image.params = TImageParams::fromItem(scan);
    image.rows = scan.ImgData[std::size_t(scan.reg)];
    const double* prms = scan.PizzaPrms.data() + std::size_t(scan.reg) * 8;
    image.lowest = prms[0];
    image.highest = prms[1];
    return image;
}

TWave edacEnergyDependence(TXPD& scan, bool area, double halfWidth) {
    applyFormCursor(scan);
    const int regions = scan.regionCount();
    TWave w(regions);
    for (int r = 0; r < regions; ++r) {
        const std::string& title = scan.getRegion(r)->Title;
        std::size_t pos = 0;
        (void)nextWord(title, pos);
        w.X[std::size_t(r)] = StrToFloat(nextWord(title, pos));
        w.Y[std::size_t(r)] = area ? scan.getAngleAreaIntegral(r, halfWidth)
                                   : scan.getPoint(scan.az, scan.pol, r, scan.fitpeak, scan.fitprm);
    }
    w.setFullRange();
    return w;
}

TRgbImage scanPicture(TXPD& scan, IProgress* progress) {
    if (scan.regionCount() == 0)
        return {};
    TScanImageRequest request;
    request.region = std::clamp(scan.getFrmInt(frReg, 0), 0, scan.regionCount() - 1);
    (void)scanImage(scan, request, progress);
    const TImageParams params = TImageParams::fromItem(scan);
    double minimum = 0, maximum = 0;
    imageColorRange(scan, params, minimum, maximum);
    return drawImage(scan, params.palette, params.gamma, minimum, maximum);
}

} // namespace ordexa
