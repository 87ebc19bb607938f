#pragma once
// The standard constants and functions of the expression manager (internal to the manager).
#include <string_view>
#include <vector>

namespace ordexa::expr {

using Fun1 = double (*)(double);
using Fun2 = double (*)(double, double);

struct ConstantDef {
    std::string_view name; // as written; lookup ignores letter case
    double value;
};

struct FunctionDef {
    std::string_view name;
    int arity; // 1 or 2
    Fun1 f1;   // set when arity == 1
    Fun2 f2;   // set when arity == 2
};

// In the order the manager installs them.
const std::vector<ConstantDef>& standardConstants();
const std::vector<FunctionDef>& standardFunctions();

// The arithmetic operators, with the same error rule as the functions.
double opAdd(double a, double b);
double opSub(double a, double b);
double opMul(double a, double b);
double opDiv(double a, double b);
double opNeg(double a);

} // namespace ordexa::expr
