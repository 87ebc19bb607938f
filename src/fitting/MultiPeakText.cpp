// The multi-peak model's line-oriented text form, embedded in region sections, scan fit files and fit
// settings files, and the component names it accepts.
#include "fitting/MultiPeakCurve.h"

#include "fitting/CurveCustom.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

struct Builtin {
    std::string_view token;
    int kind; // a TCurveVar kind, or one of the closed-form codes below
    enum AxisRule { kin, bind, byDefault, model } axis;
};

constexpr int linearLine = 100, gauss = 101, lorenz = 102, glSum = 103, glProd = 104;

constexpr Builtin builtins[] = {
    {"prm", curvekind::prm, Builtin::kin},
    {"linear", linearLine, Builtin::kin},
    {"linear_b", curvekind::linear, Builtin::kin},
    {"shirley", curvekind::shirleyB, Builtin::byDefault},
    {"shirley_b", curvekind::shirleyB, Builtin::bind},
    {"shirley_k", curvekind::shirleyK, Builtin::kin},
    {"fermiedge_b", curvekind::fermiEdgeB, Builtin::bind},
    {"fermiedge_k", curvekind::fermiEdgeK, Builtin::kin},
    {"compbck", curvekind::compBck, Builtin::model},
    {"rangedshirley", curvekind::rangedShirley, Builtin::byDefault},
    {"rangedshirley_k", curvekind::rangedShirley, Builtin::kin},
    {"rangedshirley_b", curvekind::rangedShirley, Builtin::bind},
    {"rangedlinear", curvekind::rangedLinear, Builtin::byDefault},
    {"rangedlinear_k", curvekind::rangedLinear, Builtin::kin},
    {"rangedlinear_b", curvekind::rangedLinear, Builtin::bind},
    // The loss backgrounds integrate toward higher kinetic energy: the model's axis says which way.
    {"tougaard", curvekind::tougaard, Builtin::model},
    {"tougaard3", curvekind::tougaard3, Builtin::model},
    {"shirleyactive", curvekind::shirleyActive, Builtin::model},
    {"gauss", gauss, Builtin::kin},
    {"lorenz", lorenz, Builtin::kin},
    {"g+l", glSum, Builtin::kin},
    {"g*l", glProd, Builtin::kin},
    {"voigt", curvekind::voigt, Builtin::kin},
    {"d-s", curvekind::doniachSunjic, Builtin::byDefault},
    {"d-s_k", curvekind::doniachSunjic, Builtin::kin},
    {"d-s_b", curvekind::doniachSunjic, Builtin::bind},
    {"d-s\u00b0g", curvekind::doniachSunjicGauss, Builtin::byDefault},
    {"d-s\u00b0g_k", curvekind::doniachSunjicGauss, Builtin::kin},
    {"d-s\u00b0g_b", curvekind::doniachSunjicGauss, Builtin::bind},
    {"l\u00b0g", curvekind::lorentzGauss, Builtin::kin},
    {"2xg*l", curvekind::doubletGL, Builtin::byDefault},
    {"2xl\u00b0g", curvekind::doubletLG, Builtin::byDefault},
    {"2xvoigt", curvekind::doubletVoigt, Builtin::byDefault},
    {"2xd-s\u00b0g", curvekind::doubletDSG, Builtin::byDefault},
    {"2xd-s\u00b0g_k", curvekind::doubletDSG, Builtin::kin},
    {"2xd-s\u00b0g_b", curvekind::doubletDSG, Builtin::bind},
};

// Prefixes every value with a tab, so each field of a coefficient line is tab-separated and the
// line can be split again on whitespace.
void appendNumber(std::string& out, double v) {
    out += '\t';
    appendGeneral(out, v);
}

} // namespace

// A custom curve is tried before the table, so it can take over a built-in token. Otherwise the
// first exact, case-sensitive match is used, which means the token must already be lower case. An
// unknown token gives nullptr.
std::unique_ptr<TCurve> createComponent(std::string_view token, TAxis defaultAxis, TAxis modelAxis) {
    if (auto custom = createCustomCurve(token))
        return custom;
    for (const Builtin& b : builtins) {
        if (b.token != token)
            continue;
        // The closed-form codes build their own classes and ignore both axes; every other kind
        // becomes a TCurveVar on the axis chosen below.
        switch (b.kind) {
        case linearLine:
            return std::make_unique<TCurveLinear>();
        case gauss:
            return std::make_unique<TCurveGauss>();
        case lorenz:
            return std::make_unique<TCurveLorenz>();
        case glSum:
            return std::make_unique<TCurveGLSum>();
        case glProd:
            return std::make_unique<TCurveGLProd>();
        default:
            break;
        }
        TAxis axis = axisKin;
        // For example, "shirley" with defaultAxis = axisBind gives TCurveVar(shirleyB, axisBind),
        // while "shirley_k" always gives axisKin.
        switch (b.axis) {
        case Builtin::kin:
            axis = axisKin;
            break;
        case Builtin::bind:
            axis = axisBind;
            break;
        case Builtin::byDefault:
            axis = defaultAxis;
            break;
        case Builtin::model:
            axis = modelAxis;
            break;
        }
        return std::make_unique<TCurveVar>(b.kind, axis);
    }
    return nullptr;
}

void TMultiPeakCurve::saveToStringList(StringList& sl) const {
    for (const auto& peak : peaks_) {
        sl.push_back("PeakType " + peak->name);
        for (int j = 0; j < peak->coefCount; ++j) {
            const auto k = std::size_t(j);
            std::string line = peak->coefNames[k];
            appendNumber(line, peak->coefs[k]);
            line += peak->coefFix[k] ? "\tTrue" : "\tFalse";
            appendNumber(line, peak->coefMin[k]);
            appendNumber(line, peak->coefMax[k]);
            line += '\t';
            // The range-for yields a reference into peaks_, so subtracting data() gives the
            // component's index for getIndex. The expression is written even when empty, so a line
            // can end in a bare tab.
            const int g = getIndex(int(&peak - peaks_.data()), j);
            line += trim(getCoefCalcExp(g));
            sl.push_back(std::move(line));
        }
    }
}

void TMultiPeakCurve::loadFromStringList(const StringList& sl, int& line, const TWave* data, bool merge,
                                         TAxis defaultAxis) {
    // With merge, the loaded components are appended after the existing ones, so their
    // coefficients get the next global numbers.
    if (!merge)
        deleteAllPeaks();
    // The component that coefficient lines belong to: -1 while none (before the first, or after an
    // unknown name).
    int current = -1;
    while (line >= 0 && std::size_t(line) < sl.size()) {
        const std::string& raw = sl[std::size_t(line)];
        // The "[" test runs on the untrimmed line, so only a bracket in the first column ends the
        // model text.
        if (!raw.empty() && raw[0] == '[')
            break;
        // The line is advanced before parsing; the catch below steps it back so `line` then names
        // the failing line.
        ++line;
        // Lower-casing the whole line makes type tokens, coefficient names and expressions all
        // read in lower case.
        const std::string text = trim(lowerCase(raw));
        if (text.empty())
            continue;
        std::size_t pos = 0;
        const std::string_view first = nextWord(text, pos);
        if (first == "peaktype") {
            const std::string_view kind = nextWord(text, pos);
            std::unique_ptr<TCurve> peak = createComponent(kind, defaultAxis, axis);
            // This is reset before the null check, so coefficient lines after an unknown PeakType
            // are skipped instead of landing on the previous component.
            current = -1;
            if (!peak)
                continue;
            // The component is updated with the data before addPeak, so it joins the model already
            // fitted to the wave.
            if (data)
                peak->update(data, -1);
            addPeak(std::move(peak));
            current = peakCount() - 1;
            continue;
        }
        if (current < 0)
            continue;
        TCurve& peak = *peaks_[std::size_t(current)];
        const int j = peak.getCoefIndex(first);
        // Lines naming a coefficient the component lacks are ignored.
        if (j < 0)
            continue;
        const auto k = std::size_t(j);
        try {
            // Missing trailing fields leave the component's current value, flag or limit as they
            // were. For example, "amp 5" changes only the value.
            std::string_view token = nextWord(text, pos);
            if (!token.empty())
                peak.coefs[k] = StrToFloatEx(token);
            token = nextWord(text, pos);
            // Any token not starting with '1' or 't' clears the flag, so both "false" and "0" mean
            // free.
            if (!token.empty())
                peak.coefFix[k] = token[0] == '1' || token[0] == 't' || token[0] == 'T';
            token = nextWord(text, pos);
            if (!token.empty())
                peak.coefMin[k] = StrToFloatEx(token);
            token = nextWord(text, pos);
            if (!token.empty())
                peak.coefMax[k] = StrToFloatEx(token);
        } catch (...) {
            // The caller names the line it could not read.
            --line;
            throw;
        }
        // Everything after the four fields, trimmed, is the expression, so it may contain spaces.
        // An empty remainder leaves the coefficient's expression text unchanged.
        const std::string expression = trim(std::string_view(text).substr(pos));
        // setCoefCalc only stores text. Because compiling waits until every component is read, an
        // expression may name a coefficient of a later component.
        if (!expression.empty())
            setCoefCalc(getIndex(current, j), expression);
    }
    // The compile result is ignored, and the caller checks it. A thrown conversion error skips
    // this call entirely.
    compileExpressions();
}

} // namespace ordexa
