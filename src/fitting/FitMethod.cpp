/*
 * Keeps one fixed list of fit methods, built on first use, and serves lookups by name and a joined
 * list of names for messages.
 */
#include "fitting/FitMethod.h"

namespace ordexa {

const std::vector<const IFitMethod*>& fitMethods() {
    static const std::vector<const IFitMethod*> methods = {&quadFitMethod(), &simplexFitMethod(),
                                                           &levenbergMarquardtFitMethod()};
    return methods;
}

const IFitMethod* findFitMethod(std::string_view name) {
    for (const IFitMethod* method : fitMethods())
        if (method->name() == name)
            return method;
    return nullptr;
}

std::string fitMethodNames() {
    const auto& methods = fitMethods();
    std::string text;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        if (i > 0)
            text += i + 1 == methods.size() ? " or " : ", ";
        text += methods[i]->name();
    }
    return text;
}

} // namespace ordexa
