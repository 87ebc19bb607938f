// The manager keeps the symbol tables; each compiled expression gets a parser of its own holding only
// the symbols it uses, so later changes to the manager (init, re-binding, a new model) never reach
// into expressions already compiled. The text reaches the parser only after ExpressionSyntax has
// checked it and replaced every name by a short internal one saying what it resolved to.
#include "fitting/ExpressionManager.h"

#include "fitting/ExpressionFunctions.h"
#include "fitting/ExpressionSyntax.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <muParser.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace ordexa {

namespace {

// The model behind "area" and "fwhm", shared by the manager and every expression it compiled, so
// that an expression outliving its manager fails cleanly instead of reaching a freed model.
struct ModelLink {
    IPeakInfo* info = nullptr;
    int handle = 0;
};

int nextHandle() {
    static std::atomic<int> counter{0};
    int h = ++counter;
    while (h == 0)
        h = ++counter;
    return h;
}

// Numbers are read here with the locale-free reader: the parser's own reader goes through a
// stringstream.
int readNumber(const char* text, int* pos, double* value) {
    const std::string_view rest(text);
    const std::size_t len = expr::scanNumber(rest);
    double v = 0;
    if (len == 0 || !tryParseDouble(rest.substr(0, len), v))
        return 0;
    *pos += static_cast<int>(len);
    *value = v;
    return 1;
}

IPeakInfo& linkedModel(const ModelLink& link, double h, const char* what) {
    if (h != link.handle) {
        std::string message = "Unknown model handle ";
        appendGeneral(message, h);
        throw EEvaluationError(message + " in " + what + "()");
    }
    if (!link.info)
        throw EEvaluationError(std::string("The fit model of ") + what + "() no longer exists");
    return *link.info;
}

double modelArea(void* data, double handle, double index) {
    const ModelLink& link = *static_cast<const ModelLink*>(data);
    const double h = roundHalfEven(handle);
    if (h == 0)
        return std::numeric_limits<double>::quiet_NaN();
    IPeakInfo& model = linkedModel(link, h, "area");
    const double n = roundHalfEven(index);
    if (!(n >= 0 && n <= model.componentCount()))
        throw EEvaluationError("Bad index of area parameter");
    return model.area(static_cast<int>(n));
}

double modelFwhm(void* data, double handle, double index) {
    const ModelLink& link = *static_cast<const ModelLink*>(data);
    const double h = roundHalfEven(handle);
    if (h == 0)
        return std::numeric_limits<double>::quiet_NaN();
    IPeakInfo& model = linkedModel(link, h, "fwhm");
    const double n = roundHalfEven(index);
    if (!(n >= 1 && n <= model.componentCount()))
        throw EEvaluationError("Bad index of fwhm parameter");
    return model.fwhm(static_cast<int>(n));
}

// The parser with nothing of its own: no built-in operators, functions or constants. Only the four
// operators and unary minus of our grammar are defined, with the error rule of ExpressionFunctions.
// The optimiser stays off: nothing is folded at compile time, so every call, area() and fwhm()
// included, happens at every evaluation, and a domain error always shows as an evaluation error.
class Engine final : public mu::ParserBase {
public:
    Engine() {
        AddValIdent(readNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        EnableBuiltInOprt(false);
        EnableOptimizer(false);
        // The separators live in one locale object that the parser library shares between all its
        // parsers, and setting them replaces that object. It is set once, before the first parser of
        // ours exists: replaced later, it would change under a parser that is reading a number on
        // another thread (a scan fitted on every core).
        static std::once_flag separatorsSet;
        std::call_once(separatorsSet, [this] {
            SetDecSep('.');
            SetThousandsSep(0);
        });
        SetArgSep(',');
        DefineOprt("+", expr::opAdd, mu::prADD_SUB, mu::oaLEFT, false);
        DefineOprt("-", expr::opSub, mu::prADD_SUB, mu::oaLEFT, false);
        DefineOprt("*", expr::opMul, mu::prMUL_DIV, mu::oaLEFT, false);
        DefineOprt("/", expr::opDiv, mu::prMUL_DIV, mu::oaLEFT, false);
    }

    void InitCharSets() override {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyz");
        DefineOprtChars("+-*/");
        DefineInfixOprtChars("-");
    }
    void InitFun() override {}
    void InitConst() override {}
    void InitOprt() override { DefineInfixOprt("-", expr::opNeg, mu::prINFIX, false); }
};

struct FunctionEntry {
    int arity = 0;
    expr::Fun1 f1 = nullptr;
    expr::Fun2 f2 = nullptr;
    mu::fun_userdata_type2 model = nullptr; // area / fwhm
};

} // namespace

struct TCompiledExpression::Impl {
    Engine parser;
    std::string source;
    std::shared_ptr<ModelLink> link; // held only when area() or fwhm() is used
};

struct TExpressionManager::State final : expr::Resolver {
    std::map<std::string, double> constants;
    std::map<std::string, FunctionEntry> functions;
    std::map<std::string, double*> variables;
    std::shared_ptr<ModelLink> link = std::make_shared<ModelLink>();

    bool hasVariable(const std::string& name) const override { return variables.count(name) != 0; }
    bool hasConstant(const std::string& name) const override { return constants.count(name) != 0; }
    int functionArity(const std::string& name) const override {
        const auto it = functions.find(name);
        return it == functions.end() ? 0 : it->second.arity;
    }
};

// --- TCompiledExpression ---

TCompiledExpression::TCompiledExpression() = default;
TCompiledExpression::TCompiledExpression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TCompiledExpression::~TCompiledExpression() = default;
TCompiledExpression::TCompiledExpression(TCompiledExpression&&) noexcept = default;
TCompiledExpression& TCompiledExpression::operator=(TCompiledExpression&&) noexcept = default;

double TCompiledExpression::evaluate() const {
    if (!impl_)
        throw ERangeError("No compiled expression to evaluate");
    try {
        return impl_->parser.Eval();
    } catch (const mu::ParserError& e) {
        throw EEvaluationError(e.GetMsg());
    }
}

const std::string& TCompiledExpression::source() const {
    static const std::string none;
    return impl_ ? impl_->source : none;
}

void TCompiledExpression::reset() noexcept {
    impl_.reset();
}

// --- TExpressionManager ---

TExpressionManager::TExpressionManager() : state_(std::make_unique<State>()) {
    state_->link->handle = nextHandle();
}

TExpressionManager::~TExpressionManager() {
    state_->link->info = nullptr;
}

void TExpressionManager::init() {
    state_->constants.clear();
    state_->functions.clear();
    for (const auto& c : expr::standardConstants())
        state_->constants[lowerCase(c.name)] = c.value;
    for (const auto& f : expr::standardFunctions())
        state_->functions[lowerCase(f.name)] = FunctionEntry{f.arity, f.f1, f.f2, nullptr};
}

void TExpressionManager::addVarSafeDouble(std::string_view name, double* variable) {
    if (!variable)
        throw ERangeError("Variable \"" + std::string(name) + "\" bound to no storage");
    state_->variables[lowerCase(name)] = variable;
}

void TExpressionManager::removeVar(std::string_view name) {
    state_->variables.erase(lowerCase(name));
}

void TExpressionManager::clearVars() {
    state_->variables.clear();
}

bool TExpressionManager::hasVar(std::string_view name) const {
    return state_->variables.count(lowerCase(name)) != 0;
}

void TExpressionManager::addFromMpc(IPeakInfo* mpc) {
    if (!mpc)
        return;
    const int count = mpc->coefCount();
    for (int i = 0; i < count; ++i)
        addVarSafeDouble(mpc->getCoefExp(i), mpc->coefStorage(i));
    state_->link->info = mpc;
    state_->functions["area"] = FunctionEntry{2, nullptr, nullptr, modelArea};
    state_->functions["fwhm"] = FunctionEntry{2, nullptr, nullptr, modelFwhm};
}

int TExpressionManager::handle() const noexcept {
    return state_->link->handle;
}

TCompiledExpression TExpressionManager::compile(std::string_view text) const {
    const expr::Normalised checked = expr::normalise(text, *state_);
    auto impl = std::make_unique<TCompiledExpression::Impl>();
    impl->source = std::string(text);
    try {
        Engine& p = impl->parser;
        for (std::size_t i = 0; i < checked.variables.size(); ++i)
            p.DefineVar(expr::internalName(expr::kVariablePrefix, i),
                        state_->variables.at(checked.variables[i]));
        for (std::size_t i = 0; i < checked.constants.size(); ++i)
            p.DefineConst(expr::internalName(expr::kConstantPrefix, i),
                          state_->constants.at(checked.constants[i]));
        for (std::size_t i = 0; i < checked.functions.size(); ++i) {
            const FunctionEntry& f = state_->functions.at(checked.functions[i]);
            const std::string muName = expr::internalName(expr::kFunctionPrefix, i);
            if (f.model) {
                impl->link = state_->link;
                p.DefineFunUserData(muName, f.model, impl->link.get(), false);
            } else if (f.arity == 1) {
                p.DefineFun(muName, f.f1, false);
            } else {
                p.DefineFun(muName, f.f2, false);
            }
        }
        p.SetExpr(checked.text);
        // Builds the byte code once, so that anything the parser refuses shows here and not at the
        // first evaluation; nothing is evaluated.
        p.GetUsedVar();
    } catch (const mu::ParserError& e) {
        throw EExpressionError(e.GetMsg());
    }
    return TCompiledExpression(std::move(impl));
}

// --- TExpression ---

int findExpression(std::string_view name, const TExpressionArray& expressions) {
    for (std::size_t i = 0; i < expressions.size(); ++i)
        if (sameText(expressions[i].name, name))
            return static_cast<int>(i);
    return -1;
}

void fillExpression(TExpression& target, std::string_view name, std::string_view expression,
                    const TExpressionManager& manager) {
    TCompiledExpression compiled = manager.compile(expression);
    target.name = std::string(name);
    target.expression = std::string(expression);
    target.evaluate = std::move(compiled);
}

} // namespace ordexa
