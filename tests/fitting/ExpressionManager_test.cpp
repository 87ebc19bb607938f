/*
 * Exercises TExpressionManager from text to value. A manager gets its function and constant tables
 * from init, binds variables to caller storage with addVarSafeDouble, and compile returns a
 * TCompiledExpression whose evaluate reads that storage afresh on each call. Syntax problems throw
 * EExpressionError at compile time with a positioned message. Division by zero, domain and
 * overflow problems throw EEvaluationError only when evaluated, while NaN inputs pass through
 * without error. The model tests plug a fake IPeakInfo in through addFromMpc, which binds its
 * coefficients by name and adds area and fwhm functions keyed by the manager's handle.
 */
#include "fitting/ExpressionManager.h"

#include "support/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <numbers>
#include <string>
#include <vector>

namespace ordexa {

namespace {

constexpr double kPi = std::numbers::pi;

struct ValueCase {
    const char* text;
    double expected;
};

// Evaluates `text` with x = 2 bound; reports the text on failure.
double valueOf(const char* text) {
    // Each call builds its own manager, so cases never share bindings. x is a local that stays
    // alive through evaluate, because the value is returned before the function ends.
    TExpressionManager m;
    m.init();
    double x = 2;
    m.addVarSafeDouble("x", &x);
    return m.compile(text).evaluate();
}

void expectValues(const std::vector<ValueCase>& cases, double tolerance) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = std::nan("");
        // An ASSERT inside a helper returns only from the helper, so the first case that throws
        // ends the loop and skips the remaining cases.
        ASSERT_NO_THROW(value = valueOf(c.text));
        // The tolerance is relative above magnitude 1 and absolute below it. For example, 1e-14
        // becomes about 1.3e-14 for 1.3169…, and stays 1e-14 for an expected 0.
        EXPECT_NEAR(value, c.expected, tolerance * std::max(1.0, std::fabs(c.expected)));
    }
}

// A compile error whose message contains `part`.
void expectCompileError(TExpressionManager& m, const char* text, const std::string& part) {
    SCOPED_TRACE(text);
    try {
        // A successful compile is itself a failure here; only an EExpressionError whose message
        // contains part passes.
        m.compile(text);
        ADD_FAILURE() << "compiled";
    } catch (const EExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

void expectEvaluationError(const TCompiledExpression& e, const std::string& part) {
    try {
        // The value is printed only when evaluation unexpectedly succeeds, so a wrong result is
        // visible in the failure.
        const double v = e.evaluate();
        ADD_FAILURE() << "evaluated to " << formatGeneral(v);
    } catch (const EEvaluationError& err) {
        EXPECT_NE(std::string(err.what()).find(part), std::string::npos) << err.what();
    }
}

} // namespace

TEST(ExpressionManager, PrecedenceAssociativityAndNumbers) {
    // With a tolerance of 0 every result must be exact. 8/4/2 = 1 and 8-3-2 = 3 show left
    // associativity, and -x*x = -4 shows that unary minus binds before multiplication. "2--3" is a
    // double negation, "5." a trailing point, and tabs, CR and LF are all ignored.
    expectValues({{"1+2*3", 7},     {"(1+2)*3", 9},    {"8/4/2", 1}, {"8-3-2", 3},
                  {"2*3+4*5", 26},  {"1-2*3/4", -0.5}, {"-2*3", -6}, {"2*-3", -6},
                  {"-(2+3)", -5},   {"2--3", 5},       {"--2", 2},   {"-x*x", -4},
                  {"1-x", -1},      {"x/4*2", 1},      {"((x))", 2}, {"1.5e2+.5", 150.5},
                  {"1E-3*1000", 1}, {"2.5e+1", 25},    {"5.", 5},    {"  1 +\t2\r\n ", 3}},
                 0);
}

TEST(ExpressionManager, NamesIgnoreLetterCase) {
    // Function, constant and variable names all ignore letter case, so x and X are the same
    // variable.
    expectValues({{"sqr(3)+Sqrt(16)", 13},
                  {"SQR(3)+sQrT(16)", 13},
                  {"PI", kPi},
                  {"pi", kPi},
                  {"E", std::numbers::e},
                  {"GAUSS(0, 2)", 1},
                  {"X*x", 4}},
                 0);
}

TEST(ExpressionManager, EveryFunctionOfTheTable) {
    // Gauss(d, w) is 1 at d = 0 and 0.5 at d = ±w/2, and a zero width gives 0. ArcCot is odd, so
    // ArcCot(-1) = -pi/4, while ArcSec(-2) = 2pi/3. SecH(1000) underflows to 0 without an error.
    expectValues({{"Sqrt(16)", 4},
                  {"Sqr(-3)", 9},
                  {"Exp(1)", std::numbers::e},
                  {"Ln(Exp(2.5))", 2.5},
                  {"Gauss(0, 2)", 1},
                  {"Gauss(1, 2)", 0.5},
                  {"Gauss(-1, 2)", 0.5},
                  {"Gauss(1, 0)", 0},
                  {"Abs(-2.5)", 2.5},
                  {"Log(1000)", 3},
                  {"Log2(8)", 3},
                  {"LogN(2, 8)", 3},
                  {"LogN(10, 0.01)", -2},
                  {"ArcCos(0.5)", kPi / 3},
                  {"ArcSin(0.5)", kPi / 6},
                  {"ArcTan(1)", kPi / 4},
                  {"ArcCot(1)", kPi / 4},
                  {"ArcCot(-1)", -kPi / 4},
                  {"ArcCsc(2)", kPi / 6},
                  {"ArcCsc(-2)", -kPi / 6},
                  {"ArcCsc(1)", kPi / 2},
                  {"ArcCsc(-1)", -kPi / 2},
                  {"ArcSec(2)", kPi / 3},
                  {"ArcSec(-2)", 2 * kPi / 3},
                  {"ArcSec(1)", 0},
                  {"ArcTan2(1, 0)", kPi / 2},
                  {"ArcTan2(0, -1)", kPi},
                  {"ArcTan2(-1, -1)", -3 * kPi / 4},
                  {"Cos(Pi)", -1},
                  {"Sin(Pi/2)", 1},
                  {"Tan(Pi/4)", 1},
                  {"Cot(Pi/4)", 1},
                  {"Csc(Pi/6)", 2},
                  {"Sec(Pi/3)", 2},
                  {"Coversine(Pi/2)", 0},
                  {"Exsecans(Pi/3)", 1},
                  {"Haversine(Pi)", 1},
                  {"Versine(Pi/2)", 1},
                  {"ArcCosH(1)", 0},
                  {"ArcCosH(2)", 1.3169578969248166},
                  {"ArcSinH(1)", 0.881373587019543},
                  {"ArcTanH(0.5)", 0.5493061443340548},
                  {"ArcCotH(2)", 0.5493061443340548},
                  {"ArcCotH(-2)", -0.5493061443340548},
                  {"ArcCscH(1)", 0.881373587019543},
                  {"ArcCscH(-1)", -0.881373587019543},
                  {"ArcSecH(0.5)", 1.3169578969248166},
                  {"ArcSecH(1)", 0},
                  {"CosH(1)", 1.5430806348152437},
                  {"SinH(1)", 1.1752011936438014},
                  {"TanH(1)", 0.7615941559557649},
                  {"CotH(1)", 1.3130352854993315},
                  {"CscH(1)", 0.8509181282393216},
                  {"SecH(1)", 0.6480542736638855},
                  {"SecH(1000)", 0}},
                 1e-14);
}

TEST(ExpressionManager, DivisionByZeroDomainErrorsAndOverflowRaise) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages quote the function with its argument as evaluated, so Log(-x) with x = 2 reports
    // "Log(-2)". Multiplying by 0 does not skip the failing Sqrt.
    const std::vector<Case> cases{
        {"1/0", "Division by zero"},
        {"0/0", "Division by zero"},
        {"x/(x-2)", "Division by zero"},
        {"Sqrt(-1)", "Sqrt(-1): argument out of range"},
        {"Ln(0)", "Ln(0): the result is infinite"},
        {"Ln(-1)", "Ln(-1)"},
        {"Log(0)", "Log(0)"},
        {"Log(-x)", "Log(-2)"},
        {"Log2(0)", "Log2(0)"},
        {"LogN(1, 8)", "LogN(1, 8)"},
        {"LogN(0, 8)", "LogN(0, 8)"},
        {"LogN(-2, 8)", "LogN(-2, 8)"},
        {"LogN(2, 0)", "LogN(2, 0)"},
        {"ArcCos(2)", "ArcCos(2)"},
        {"ArcSin(-1.5)", "ArcSin(-1.5)"},
        {"ArcCot(0)", "ArcCot(0)"},
        {"ArcSec(0.5)", "ArcSec(0.5)"},
        {"ArcCsc(0.5)", "ArcCsc(0.5)"},
        {"ArcCosH(0.5)", "ArcCosH(0.5)"},
        {"ArcTanH(1)", "ArcTanH(1)"},
        {"ArcCotH(1)", "ArcCotH(1)"},
        {"ArcCotH(0.5)", "ArcCotH(0.5)"},
        {"ArcCscH(0)", "ArcCscH(0)"},
        {"ArcSecH(0)", "ArcSecH(0)"},
        {"ArcSecH(-0.5)", "ArcSecH(-0.5)"},
        {"ArcSecH(1.5)", "ArcSecH(1.5)"},
        {"Cot(0)", "Cot(0)"},
        {"Csc(0)", "Csc(0)"},
        {"CotH(0)", "CotH(0)"},
        {"CscH(0)", "CscH(0)"},
        {"Exp(1000)", "Exp(1000): the result is infinite"},
        {"CosH(1000)", "CosH(1000)"},
        {"Sqr(1E200)", "Sqr(1E200)"},
        {"1e308*10", "Floating point overflow"},
        {"1e308+1e308", "Floating point overflow"},
        {"-1e308-1e308", "Floating point overflow"},
        {"1e300/1e-300", "Floating point overflow"},
        {"1+Sqrt(-x)*0", "Sqrt(-2)"},
    };
    TExpressionManager m;
    m.init();
    double x = 2;
    m.addVarSafeDouble("x", &x);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Domain errors belong to evaluation, even with constant arguments: nothing is folded early.
        TCompiledExpression e;
        // Each of these texts must compile cleanly; the failure may appear only in evaluate.
        ASSERT_NO_THROW(e = m.compile(c.text));
        expectEvaluationError(e, c.message);
    }
}

TEST(ExpressionManager, MissingValuesPropagateWithoutError) {
    TExpressionManager m;
    m.init();
    // A NaN input passes through as NaN, even in x/0, while the same expression with x = 2 throws.
    double x = std::nan("");
    m.addVarSafeDouble("x", &x);
    for (const char* text : {"x/0", "Ln(x)", "Sqrt(x)+1", "x*1e308*10"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::isnan(m.compile(text).evaluate()));
    }
    x = 2;
    EXPECT_THROW(m.compile("x/0").evaluate(), EEvaluationError);
}

TEST(ExpressionManager, CompileErrorsAreClear) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions are 1-based: "x=1" points at the '=' at 2 and "1 + foo" at the 'f' at 5. "1,5" is
    // rejected because a comma is never read as a decimal separator.
    const std::vector<Case> cases{
        {"", "Empty expression"},
        {"   ", "Empty expression"},
        {"2^3", "The power operator \"^\" is not supported"},
        {"x=1", "Assignment is not supported at position 2"},
        {"x==1", "Comparison operators are not supported"},
        {"x<1", "Comparison operators are not supported"},
        {"x>=1", "Comparison operators are not supported"},
        {"x!=1", "Comparison operators are not supported"},
        {"x>0?1:2", "Comparison operators are not supported"},
        {"x?1:2", "The conditional operator \"?:\" is not supported"},
        {"x && 1", "Logical operators are not supported"},
        {"1,2", "\",\" may only separate the arguments of a function at position 2"},
        {"(1,2)", "\",\" may only separate the arguments of a function"},
        {"Sin((1,2))", "\",\" may only separate the arguments of a function"},
        {"Sin(1,2)", "\"Sin\" needs 1 argument at position 1"},
        {"gauss(1)", "\"gauss\" needs 2 arguments"},
        {"gauss(1,2,3)", "\"gauss\" needs 2 arguments"},
        {"Sin()", "Operand expected"},
        {"1 + foo", "Unknown name \"foo\" at position 5"},
        {"Foo(1)", "Unknown function \"Foo\" at position 1"},
        {"x(1)", "\"x\" is not a function"},
        {"pi(1)", "\"pi\" is not a function"},
        {"sin + 1", "Function \"sin\" needs its arguments in parentheses"},
        {"1+", "Unexpected end of expression"},
        {"-", "Unexpected end of expression"},
        {"(1+2", "Missing \")\""},
        {"1+2)", "\")\" without matching \"(\""},
        {"2x", "Operator expected at position 2"},
        {"2 3", "Operator expected"},
        {"1..2", "Operator expected"},
        {"1e999", "Number out of range"},
        {"+1", "Unary \"+\" is not supported"},
        {"1 # 2", "Unexpected character \"#\""},
        {"x ' a comment", "Unexpected character \"'\""},
        {"_x", "Unexpected character \"_\""},
        {"area(1, 0)", "Unknown function \"area\""},
        {"1,5", "\",\" may only separate the arguments of a function"},
    };
    TExpressionManager m;
    m.init();
    double x = 2;
    m.addVarSafeDouble("x", &x);
    for (const auto& c : cases)
        expectCompileError(m, c.text, c.message);

    // 300 nested parentheses are refused with a clear message while 150 still evaluate, so the
    // depth limit lies between the two.
    expectCompileError(m, (std::string(300, '(') + "1" + std::string(300, ')')).c_str(), "nested too deeply");
    EXPECT_DOUBLE_EQ(m.compile(std::string(150, '(') + "1" + std::string(150, ')')).evaluate(), 1);
}

TEST(ExpressionManager, TablesAreEmptyUntilInitAndInitKeepsVariables) {
    TExpressionManager m;
    double x = 3;
    // Before init the tables are empty, yet a bound variable already compiles. A second init keeps
    // it, and hasVar ignores case.
    m.addVarSafeDouble("x", &x);
    expectCompileError(m, "sin(1)", "Unknown function \"sin\"");
    expectCompileError(m, "pi", "Unknown name \"pi\"");
    EXPECT_EQ(m.compile("x*2").evaluate(), 6);
    m.init();
    m.init();
    EXPECT_TRUE(m.hasVar("X"));
    EXPECT_DOUBLE_EQ(m.compile("sqr(x)+pi").evaluate(), 9 + kPi);
}

TEST(ExpressionManager, BoundVariablesAreReadAtEachEvaluation) {
    TExpressionManager m;
    m.init();
    double amp = 2, pos = 1, wid = 2, x = 0;
    m.addVarSafeDouble("x", &x);
    m.addVarSafeDouble("amp", &amp);
    m.addVarSafeDouble("Pos", &pos);
    m.addVarSafeDouble("WID", &wid);
    const TCompiledExpression y = m.compile("amp*gauss(x-pos,wid)");
    const struct {
        double x, amp, pos, wid, expected;
    } steps[] = {{1, 2, 1, 2, 2}, {2, 2, 1, 2, 1}, {2, 4, 1, 2, 2}, {3, 4, 3, 2, 4}, {4, 4, 3, 0, 0}};
    for (const auto& s : steps) {
        x = s.x;
        amp = s.amp;
        pos = s.pos;
        wid = s.wid;
        EXPECT_DOUBLE_EQ(y.evaluate(), s.expected) << "x=" << s.x;
        EXPECT_EQ(amp, s.amp) << "evaluation never writes bound storage";
    }
}

TEST(ExpressionManager, RebindingKeepsOneSymbolAndEarlierExpressionsKeepTheirStorage) {
    TExpressionManager m;
    m.init();
    double a = 1, b = 10;
    // Binding under another case replaces the symbol for later compiles, while the expression
    // compiled earlier keeps reading a.
    m.addVarSafeDouble("pos1", &a);
    const TCompiledExpression before = m.compile("pos1*2");
    m.addVarSafeDouble("POS1", &b);
    const TCompiledExpression after = m.compile("Pos1*2");
    EXPECT_EQ(before.evaluate(), 2);
    EXPECT_EQ(after.evaluate(), 20);
    a = 3;
    b = 30;
    EXPECT_EQ(before.evaluate(), 6);
    EXPECT_EQ(after.evaluate(), 60);

    m.removeVar("pOs1");
    EXPECT_FALSE(m.hasVar("pos1"));
    expectCompileError(m, "pos1", "Unknown name \"pos1\"");
    // removeVar ignores case and affects only later compiles. The existing expression still reads
    // b, which is 30, so it gives 60.
    EXPECT_EQ(after.evaluate(), 60) << "compiled expressions own their parser";

    m.addVarSafeDouble("q", &a);
    m.clearVars();
    EXPECT_FALSE(m.hasVar("q"));
    // Null storage is refused with ERangeError instead of being bound.
    EXPECT_THROW(m.addVarSafeDouble("r", nullptr), ERangeError);
}

TEST(ExpressionManager, VariableShadowsConstantOfTheSameName) {
    TExpressionManager m;
    m.init();
    // Compiled before shadowing, this keeps the constant e even after a variable E is added.
    const TCompiledExpression constant = m.compile("e");
    double big = 10, pi = 3;
    m.addVarSafeDouble("E", &big);
    m.addVarSafeDouble("PI", &pi);
    EXPECT_EQ(m.compile("e").evaluate(), 10);
    EXPECT_EQ(m.compile("E*pi").evaluate(), 30);
    EXPECT_DOUBLE_EQ(m.compile("exp(1)").evaluate(), std::numbers::e) << "the function exp is untouched";
    EXPECT_DOUBLE_EQ(constant.evaluate(), std::numbers::e);
    m.removeVar("e");
    EXPECT_DOUBLE_EQ(m.compile("E").evaluate(), std::numbers::e);

    // Names longer than the parser behind the manager would take.
    const std::string longName(300, 'q');
    // The suffix matches regardless of case. An underscore inside a name is accepted, although a
    // leading one is an unexpected character.
    m.addVarSafeDouble(longName + "_A1", &pi);
    EXPECT_EQ(m.compile(longName + "_a1*2").evaluate(), 6);

    // A variable named like a function: calls still reach the function.
    double sinVar = 0.5;
    m.addVarSafeDouble("Sin", &sinVar);
    // The call form reaches the function and the bare name reaches the variable, so sin(sin) is
    // sin(0.5).
    EXPECT_DOUBLE_EQ(m.compile("sin(sin)").evaluate(), std::sin(0.5));
}

TEST(ExpressionManager, NumbersUseAPointUnderACommaLocale) {
    // Both the C and the C++ locale are saved. std::locale throws runtime_error when the locale is
    // missing, and then the test is skipped before anything has been changed.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const std::locale savedGlobal;
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    {
        TExpressionManager m;
        m.init();
        double x = 0.5;
        m.addVarSafeDouble("x", &x);
        // 1.5 + 2.25*0.5 = 2.625 exactly in binary, so EXPECT_EQ is fair. Inside the block only
        // EXPECT checks run, so the restore below is always reached.
        EXPECT_EQ(m.compile("1.5+2.25*x").evaluate(), 2.625);
        EXPECT_EQ(m.compile("1.5e3+.25").evaluate(), 1500.25);
        EXPECT_EQ(m.compile("gauss(1.0, 2.0)").evaluate(), 0.5);
        expectCompileError(m, "1,5", "\",\" may only separate the arguments of a function");
        expectCompileError(m, "sqrt(1,5)", "\"sqrt\" needs 1 argument");
        try {
            m.compile("Ln(0.5-x)").evaluate();
            ADD_FAILURE();
        } catch (const EEvaluationError& e) {
            // The argument in the message is written with a point, 0.5 - 0.5 giving "Ln(0)",
            // whatever the locale.
            EXPECT_STREQ(e.what(), "Ln(0): the result is infinite");
        }
    }
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, savedC.c_str());
}

TEST(CompiledExpression, EmptyMoveAndSource) {
    TCompiledExpression none;
    // A default expression converts to false, throws ERangeError on evaluate and has an empty
    // source.
    EXPECT_FALSE(none);
    EXPECT_THROW(none.evaluate(), ERangeError);
    EXPECT_EQ(none.source(), "");

    TExpressionManager m;
    m.init();
    TCompiledExpression e = m.compile("Sqr(3) ");
    // source keeps the text verbatim, trailing space included. A moved-to expression can be called
    // like a function, and reset empties it.
    EXPECT_EQ(e.source(), "Sqr(3) ");
    TCompiledExpression moved = std::move(e);
    EXPECT_TRUE(moved);
    EXPECT_EQ(moved(), 9);
    moved.reset();
    EXPECT_FALSE(moved);
}

TEST(ExpressionArray, FindAndFill) {
    TExpressionArray list;
    EXPECT_EQ(findExpression("area", list), -1);

    TExpressionManager m;
    m.init();
    double amp = 2, wid = 3;
    m.addVarSafeDouble("amp", &amp);
    m.addVarSafeDouble("wid", &wid);
    list.resize(3);
    fillExpression(list[0], "Area", "amp*wid", m);
    fillExpression(list[1], "fwhm", "wid", m);
    fillExpression(list[2], "AREA", "1", m);
    // Lookup ignores case and returns the first match, so the duplicate "AREA" at index 2 is never
    // found.
    EXPECT_EQ(findExpression("area", list), 0);
    EXPECT_EQ(findExpression("FWHM", list), 1);
    EXPECT_EQ(findExpression("height", list), -1);
    EXPECT_EQ(list[0].name, "Area");
    EXPECT_EQ(list[0].expression, "amp*wid");
    EXPECT_EQ(list[0].evaluate(), 6);

    try {
        fillExpression(list[1], "fwhm", "wid*", m);
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find("Unexpected end of expression"), std::string::npos);
    }
    EXPECT_EQ(list[1].expression, "wid") << "a failed fill leaves the record as it was";
    EXPECT_EQ(list[1].evaluate(), 3);
}

namespace {

// Two components; counts every call so that a folded (cached) area() would show.
class FakeModel : public IPeakInfo {
public:
    std::vector<std::string> names{"amp1", "pos1", "wid1", "amp2", "pos2", "wid2"};
    std::vector<double> coefs{1, 2, 3, 4, 5, 6};
    // Index 0 holds the total and indices 1 and 2 hold the components; fwhm has no total, so its
    // index 0 is unused.
    double areas[3] = {30, 10, 20}; // total, component 1, component 2
    double fwhms[3] = {0, 1.5, 2.5};
    // These counters show whether area and fwhm are really called at each evaluation rather than
    // folded into a constant.
    int areaCalls = 0;
    int fwhmCalls = 0;

    int coefCount() const override { return static_cast<int>(names.size()); }
    std::string getCoefExp(int index) const override { return names[index]; }
    double* coefStorage(int index) override { return &coefs[index]; }
    int componentCount() const override { return 2; }
    double area(int n) override {
        ++areaCalls;
        return areas[n];
    }
    double fwhm(int n) override {
        ++fwhmCalls;
        return fwhms[n];
    }
};

// Builds the text "fun(handle,index)" with the handle as an integer, so a test can aim the call at
// a specific manager.
std::string call(const char* fun, int handle, const char* index) {
    return std::string(fun) + "(" + formatInt(handle) + "," + index + ")";
}

} // namespace

TEST(ExpressionManagerModel, CoefficientsAreBoundByTheirGlobalNames) {
    FakeModel model;
    TExpressionManager m;
    m.init();
    m.addFromMpc(&model);
    const TCompiledExpression e = m.compile("POS1+wid2");
    // Each coefficient is bound to its storage under its name: 2 + 6 = 8, and after coefs[1]
    // becomes 20 the result is 26.
    EXPECT_EQ(e.evaluate(), 8);
    model.coefs[1] = 20;
    EXPECT_EQ(e.evaluate(), 26);

    // A later equal name replaces the earlier one.
    model.names[4] = "wid2";
    // names[4] and names[5] are now both "wid2", and the later binding, value 6, is the one used.
    m.addFromMpc(&model);
    EXPECT_EQ(m.compile("wid2").evaluate(), 6);

    TExpressionManager plain;
    plain.init();
    // A null model adds neither variables nor the area and fwhm functions.
    plain.addFromMpc(nullptr);
    EXPECT_FALSE(plain.hasVar("pos1"));
    expectCompileError(plain, "area(1,0)", "Unknown function \"area\"");
}

TEST(ExpressionManagerModel, AreaAndFwhmFollowTheIndexRules) {
    FakeModel model;
    TExpressionManager m;
    m.init();
    m.addFromMpc(&model);
    const int h = m.handle();
    ASSERT_NE(h, 0);
    // Handles are nonzero and differ between managers, so a call built for one manager cannot
    // reach another.
    EXPECT_NE(TExpressionManager().handle(), h);

    const struct {
        std::string text;
        double expected;
    } values[] = {{call("area", h, "0"), 30},   {call("AREA", h, "1"), 10},   {call("area", h, "2"), 20},
                  {call("fwhm", h, "1"), 1.5},  {call("Fwhm", h, "2"), 2.5},  {call("area", h, "1.4"), 10},
                  {call("area", h, "0.5"), 30}, {call("area", h, "2.5"), 20}, {call("area", h, "1+1"), 20}};
    for (const auto& v : values)
        EXPECT_EQ(m.compile(v.text).evaluate(), v.expected) << v.text;

    // Handle 0, or a fraction that rounds to 0, gives NaN whatever the index, even one that would
    // be an error for a real handle.
    for (const char* text : {"area(0,1)", "area(0,7)", "fwhm(0,0)", "fwhm(0.4,1)"})
        EXPECT_TRUE(std::isnan(m.compile(text).evaluate())) << text;

    const struct {
        std::string text;
        const char* message;
    } errors[] = {{call("area", h, "3"), "Bad index of area parameter"},
                  {call("area", h, "-1"), "Bad index of area parameter"},
                  {call("area", h, "2.6"), "Bad index of area parameter"},
                  {call("fwhm", h, "0"), "Bad index of fwhm parameter"},
                  {call("fwhm", h, "3"), "Bad index of fwhm parameter"},
                  {call("area", h + 1, "1"), "Unknown model handle"},
                  {call("fwhm", h + 1, "1"), "Unknown model handle"}};
    for (const auto& err : errors) {
        SCOPED_TRACE(err.text);
        TCompiledExpression e;
        ASSERT_NO_THROW(e = m.compile(err.text));
        expectEvaluationError(e, err.message);
    }
    // The argument count is checked at compile time, unlike the index and handle, which are
    // checked at evaluation.
    expectCompileError(m, "area(1)", "\"area\" needs 2 arguments");
}

TEST(ExpressionManagerModel, AreaAndFwhmAreCalledAtEveryEvaluation) {
    FakeModel model;
    TExpressionManager m;
    m.init();
    m.addFromMpc(&model);
    const TCompiledExpression e =
        m.compile(call("area", m.handle(), "1") + "*2+" + call("fwhm", m.handle(), "2"));
    EXPECT_EQ(model.areaCalls, 0) << "compiling evaluates nothing";
    for (int i = 1; i <= 3; ++i) {
        model.areas[1] = 10 * i;
        EXPECT_EQ(e.evaluate(), 20 * i + 2.5);
        EXPECT_EQ(model.areaCalls, i);
        EXPECT_EQ(model.fwhmCalls, i);
    }
}

TEST(ExpressionManagerModel, InitDropsTheModelFunctionsAndExpressionsOutliveTheManager) {
    FakeModel model;
    TCompiledExpression area, plain;
    std::string text;
    {
        TExpressionManager m;
        m.init();
        m.addFromMpc(&model);
        text = call("area", m.handle(), "1");
        area = m.compile(text);
        plain = m.compile("pos1*2");
        // Calling init again drops the model functions for new compiles, while the expression
        // compiled earlier still evaluates while the manager lives.
        m.init();
        expectCompileError(m, text.c_str(), "Unknown function \"area\"");
        EXPECT_EQ(area.evaluate(), 10) << "compiled before init";
    }
    // After the manager is gone, the plain expression still reads coefs[0] = 1 through its own
    // binding and gives 2, but area's handle no longer resolves.
    EXPECT_EQ(plain.evaluate(), 4);
    expectEvaluationError(area, "no longer exists");
}

} // namespace ordexa
