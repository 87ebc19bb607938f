#pragma once
// Checks expression text against the grammar the program accepts and rewrites it for the parser
// behind the manager (internal to the manager): every name becomes a short internal one that says
// what it resolved to and which entry of the lists below it is ("v_0" the first variable, "c_0",
// "f_0"), so that the parser never decides between a variable and a constant of the same name,
// never sees letter case, and never meets its own limit on the length of names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa::expr {

class Resolver {
public:
    virtual ~Resolver() = default;
    // Names are passed in lower case.
    virtual bool hasVariable(const std::string& name) const = 0;
    virtual bool hasConstant(const std::string& name) const = 0;
    // Number of arguments, or 0 when there is no such function.
    virtual int functionArity(const std::string& name) const = 0;
};

struct Normalised {
    std::string text;
    // Lower-case names used, each once, in the order of their internal index.
    std::vector<std::string> variables;
    std::vector<std::string> constants;
    std::vector<std::string> functions;
};

// EExpressionError with a readable message (and the 1-based position) on any fault.
Normalised normalise(std::string_view source, const Resolver& resolver);

// Length of the decimal number at the start of `text` ("12", "1.5", ".5", "5.", "1e-3"), 0 if none.
std::size_t scanNumber(std::string_view text);

inline constexpr std::string_view kVariablePrefix = "v_";
inline constexpr std::string_view kConstantPrefix = "c_";
inline constexpr std::string_view kFunctionPrefix = "f_";
std::string internalName(std::string_view prefix, std::size_t index);

} // namespace ordexa::expr
