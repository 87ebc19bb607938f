// An exact copy of a model's components: the same classes (never re-read by name, where a custom
// curve of the same name would take a built-in's place), values, limits, flags and expressions.
#include "fitting/MultiPeakCurve.h"

#include "fitting/CurveCustom.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "support/Errors.h"

namespace ordexa {

namespace {

// Builds an empty component of the source's concrete class: a TCurveVar with the same typ and
// axis, a custom curve anew from its name, the other listed classes by default construction; any
// other class throws.
std::unique_ptr<TCurve> sameKind(TCurve& c) {
    if (auto* v = dynamic_cast<TCurveVar*>(&c))
        return std::make_unique<TCurveVar>(v->typ, v->axis);
    if (dynamic_cast<TCurveGauss*>(&c))
        return std::make_unique<TCurveGauss>();
    if (dynamic_cast<TCurveLorenz*>(&c))
        return std::make_unique<TCurveLorenz>();
    if (dynamic_cast<TCurveGLSum*>(&c))
        return std::make_unique<TCurveGLSum>();
    if (dynamic_cast<TCurveGLProd*>(&c))
        return std::make_unique<TCurveGLProd>();
    if (dynamic_cast<TCurveLinear*>(&c))
        return std::make_unique<TCurveLinear>();
    if (dynamic_cast<TCurveCustom*>(&c))
        return createCustomCurve(c.name);
    throw EOrdexaError("The component \"" + c.name + "\" cannot be copied");
}

} // namespace

void TMultiPeakCurve::copyComponentsFrom(const TMultiPeakCurve& other) {
    // A non-const view of other, used only to read its expression texts.
    auto& from = const_cast<TMultiPeakCurve&>(other);
    deleteAllPeaks();
    axis = other.axis;
    for (int p = 0; p < other.peakCount(); ++p) {
        TCurve& src = *other.getPeak(p);
        std::unique_ptr<TCurve> c = sameKind(src);
        // A custom curve created anew may have a different coefficient count; only the leading
        // coefficients both share are copied.
        const int n = std::min(c->coefCount, src.coefCount);
        for (int j = 0; j < n; ++j) {
            c->coefs[std::size_t(j)] = src.coefs[std::size_t(j)];
            c->coefMin[std::size_t(j)] = src.coefMin[std::size_t(j)];
            c->coefMax[std::size_t(j)] = src.coefMax[std::size_t(j)];
            c->coefFix[std::size_t(j)] = src.coefFix[std::size_t(j)];
        }
        addPeak(std::move(c));
    }
    // Expressions are set only once every component is in place, since their global indices exist
    // only then; addPeak gave each new coefficient an empty text.
    for (int g = 0; g < coefCount && g < from.coefCount; ++g)
        setCoefCalc(g, from.getCoefCalcExp(g));
    compileExpressions();
}

} // namespace ordexa
