#pragma once
// The one front end for the arithmetic users type: custom-curve formulas, coefficient expressions of
// a fit model, point-value expressions of scans. A manager holds the symbol tables (constants,
// functions, variables bound by reference to doubles owned elsewhere) and compiles expression text
// into callables. The parser behind it is an implementation detail of ExpressionManager.cpp.
//
// Grammar: decimal numbers with "." (optional exponent), names (a letter, then letters, digits, "_"),
// binary + - * / with the usual precedence, left-associative, unary minus, parentheses, and calls of
// one- or two-argument functions with "," between the arguments. Names ignore letter case. Anything
// else (power, assignment, comparison, "?:", logic, comma lists) is a compile error.
#include "support/Errors.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// Text that does not compile: syntax, unknown name, wrong number of arguments. The message is meant
// for the user.
class EExpressionError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// A failure while evaluating: division by zero, an argument outside a function's domain, an overflow,
// a bad index in area()/fwhm().
class EEvaluationError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// What the functions "area" and "fwhm" need of a multi-peak model, and the coefficients it binds.
// The model implements it; the manager never owns it.
class IPeakInfo {
public:
    virtual ~IPeakInfo() = default;
    // Global coefficients: count, expression name (such as "pos1") and the storage of the value.
    virtual int coefCount() const = 0;
    virtual std::string getCoefExp(int index) const = 0;
    virtual double* coefStorage(int index) = 0;
    // Number of components; area(0) is the model's total area, area(n) and fwhm(n) for
    // 1 <= n <= componentCount() those of component n. The manager checks the index first.
    virtual int componentCount() const = 0;
    virtual double area(int n) = 0;
    virtual double fwhm(int n) = 0;
};

class TExpressionManager;

// A compiled expression: evaluating it reads every bound variable at that moment. It owns its own
// parser and stays valid while the storage of every variable it reads lives (the manager may go
// first; area()/fwhm() then raise an evaluation error). Default-constructed = "none".
// Move-only; destroying or resetting it is the release ("Delete").
class TCompiledExpression {
public:
    TCompiledExpression();
    ~TCompiledExpression();
    TCompiledExpression(TCompiledExpression&&) noexcept;
    TCompiledExpression& operator=(TCompiledExpression&&) noexcept;
    TCompiledExpression(const TCompiledExpression&) = delete;
    TCompiledExpression& operator=(const TCompiledExpression&) = delete;

    explicit operator bool() const noexcept { return impl_ != nullptr; }
    // The value; EEvaluationError on a failure, ERangeError when there is no compiled expression.
    double evaluate() const;
    double operator()() const { return evaluate(); }
    // The text as the user wrote it.
    const std::string& source() const;
    void reset() noexcept;

    struct Impl;

private:
    friend class TExpressionManager;
    explicit TCompiledExpression(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class TExpressionManager {
public:
    TExpressionManager();
    ~TExpressionManager();
    TExpressionManager(const TExpressionManager&) = delete;
    TExpressionManager& operator=(const TExpressionManager&) = delete;

    // Clears the constants and functions (including area/fwhm) and installs the standard ones.
    // Variables are not touched. Until the first init() the tables are empty.
    void init();

    // Binds `name` to the double at `variable` (which must outlive every expression compiled while
    // the binding holds). An existing variable of that name is replaced; expressions compiled before
    // keep reading the storage they were compiled with. A variable shadows a constant of the same
    // name ("E" beside "e"). A name that is not a valid identifier is kept but can never be used.
    void addVarSafeDouble(std::string_view name, double* variable);
    void removeVar(std::string_view name);
    // Drops every variable, for owners whose bound storage is about to go.
    void clearVars();
    bool hasVar(std::string_view name) const;

    // For a model (non-null): binds every global coefficient name to its storage, in index order
    // (a later equal name replaces an earlier one), and registers "area"(H, n) and "fwhm"(H, n).
    // Null: nothing happens.
    void addFromMpc(IPeakInfo* mpc);
    // The handle H that a model writes into converted area/fwhm calls so that they find it again:
    // non-zero and unique per manager. H = 0 makes area()/fwhm() return NaN.
    int handle() const noexcept;

    // Source text -> compiled expression; EExpressionError with a readable message.
    TCompiledExpression compile(std::string_view text) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A named calculated parameter (the custom curves' "area", "fwhm" and others).
struct TExpression {
    std::string name;
    std::string expression;
    TCompiledExpression evaluate;
};
using TExpressionArray = std::vector<TExpression>;

// Index of the first element whose name equals `name` ignoring letter case, or -1.
int findExpression(std::string_view name, const TExpressionArray& expressions);

// Stores name and text and compiles the text with `manager`; a compile error propagates and leaves
// `target` unchanged.
void fillExpression(TExpression& target, std::string_view name, std::string_view expression,
                    const TExpressionManager& manager);

} // namespace ordexa
