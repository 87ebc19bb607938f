// A small recursive-descent check of the expression grammar. Doing it here rather than leaving it to
// the parser gives one place that refuses what the program does not support (power, assignment,
// comparison, "?:", comma lists), reports unknown names with their spelling, and checks argument
// counts, with messages a user can act on.
#include "fitting/ExpressionSyntax.h"

#include "fitting/ExpressionManager.h"
#include "support/NumberText.h"

#include <algorithm>

namespace ordexa::expr {

namespace {

// Only ASCII letters count, whatever the locale. Any other byte, including non-ASCII, ends a name
// and later meets unexpected().
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
// Lower-cases ASCII only. Name keys pass through it, so "Sqr", "SQR" and "sqr" all look up the
// same entry.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns the index of an existing equal entry, or appends the name and returns its new index. In
// "a*a" both uses become the same internal name, v_0.
std::size_t addOnce(std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    if (it != list.end())
        return static_cast<std::size_t>(it - list.begin());
    list.push_back(name);
    return list.size() - 1;
}

// Nesting beyond this is refused rather than risking the stack on hostile text.
constexpr int kMaxDepth = 200;

// Validates and rewrites in one pass. Each grammar level appends to out_.text the tokens it
// consumes, so the result is the source with blanks dropped and names replaced. For example,
// "Sin(X) + pi" becomes "f_0(v_0)+c_0" when x is a variable and pi a constant.
class Checker {
public:
    Checker(std::string_view src, const Resolver& resolver) : src_(src), resolver_(resolver) {}

    // All-blank text is refused before parsing. Text left over after a complete expression goes to
    // unexpected() so that it gets a specific message.
    Normalised run() {
        skipBlanks();
        if (pos_ == src_.size())
            throw EExpressionError("Empty expression");
        expression();
        skipBlanks();
        if (pos_ < src_.size())
            unexpected();
        return std::move(out_);
    }

private:
    std::string_view src_;
    const Resolver& resolver_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    Normalised out_;

    // Positions are reported 1-based, so a fault at index 0 reads "at position 1".
    [[noreturn]] void fail(const std::string& message, std::size_t at) const {
        throw EExpressionError(message + " at position " + std::to_string(at + 1));
    }

    void skipBlanks() {
        while (pos_ < src_.size() &&
               (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r' || src_[pos_] == '\n'))
            ++pos_;
    }

    // Skips blanks before looking, which allows whitespace between any two tokens. It returns '\0'
    // at the end of the text.
    char peek() {
        skipBlanks();
        return pos_ < src_.size() ? src_[pos_] : '\0';
    }

    // Something stands where an operator, ")" or the end was expected.
    [[noreturn]] void unexpected() const {
        // Callers reach this only with pos_ inside the text. Every case ends in the [[noreturn]]
        // fail, so no case falls through. For example, "a==b" reports a comparison and "a=b" an
        // assignment.
        const char c = src_[pos_];
        const char next = pos_ + 1 < src_.size() ? src_[pos_ + 1] : '\0';
        switch (c) {
        case '^':
            fail("The power operator \"^\" is not supported (use Sqr, or Exp and Ln)", pos_);
        case '=':
            if (next == '=')
                fail("Comparison operators are not supported", pos_);
            fail("Assignment is not supported", pos_);
        case '<':
        case '>':
            fail("Comparison operators are not supported", pos_);
        case '!':
            if (next == '=')
                fail("Comparison operators are not supported", pos_);
            fail("Logical operators are not supported", pos_);
        case '&':
        case '|':
            fail("Logical operators are not supported", pos_);
        case '?':
        case ':':
            fail("The conditional operator \"?:\" is not supported", pos_);
        case ',':
            fail("\",\" may only separate the arguments of a function", pos_);
        case ')':
            fail("\")\" without matching \"(\"", pos_);
        default:
            break;
        }
        // An operand right after a complete operand, as in "2 x" or "2(3)", means an operator is
        // missing.
        if (isLetter(c) || isDigit(c) || c == '.' || c == '(')
            fail("Operator expected", pos_);
        fail(std::string("Unexpected character \"") + c + "\"", pos_);
    }

    // The depth is counted here alone, because every nesting (parentheses and function arguments)
    // re-enters expression(); sign runs are looped, not recursed. After a throw the Checker is
    // discarded, so the missing decrement does not matter.
    void expression() {
        if (++depth_ > kMaxDepth)
            fail("Expression nested too deeply", pos_);
        term();
        // The loop keeps + and - left-associative: "a-b+c" is emitted in source order for the
        // parser to group from the left.
        for (char c = peek(); c == '+' || c == '-'; c = peek()) {
            out_.text += c;
            ++pos_;
            term();
        }
        --depth_;
    }

    void term() {
        unary();
        for (char c = peek(); c == '*' || c == '/'; c = peek()) {
            out_.text += c;
            ++pos_;
            unary();
        }
    }

    // The parser takes one prefix operator at a time; -(-a) is exactly a, so a run of signs
    // collapses to its parity.
    void unary() {
        bool negative = false;
        while (peek() == '-') {
            negative = !negative;
            ++pos_;
        }
        // For example, "- - 2" emits "2" and "---x" emits "-x".
        if (negative)
            out_.text += '-';
        primary();
    }

    void primary() {
        const char c = peek();
        if (c == '\0')
            fail("Unexpected end of expression", pos_);
        if (isDigit(c) || c == '.') {
            // scanNumber returns 0 for a lone "." and for "e5". A parse failure such as "1e999" is
            // reported as out of range. Accepted numbers are copied verbatim.
            const std::size_t len = scanNumber(src_.substr(pos_));
            double value = 0;
            if (len == 0)
                fail("Bad number", pos_);
            if (!tryParseDouble(src_.substr(pos_, len), value))
                fail("Number out of range", pos_);
            out_.text.append(src_.substr(pos_, len));
            pos_ += len;
            return;
        }
        if (isLetter(c)) {
            name();
            return;
        }
        if (c == '(') {
            out_.text += '(';
            ++pos_;
            expression();
            closing();
            return;
        }
        // "+2" and "3*+2" are both refused here.
        if (c == '+')
            fail("Unary \"+\" is not supported", pos_);
        if (c == ')' || c == ',' || c == '*' || c == '/')
            fail("Operand expected", pos_);
        unexpected();
    }

    void closing() {
        const char c = peek();
        if (c == ')') {
            out_.text += ')';
            ++pos_;
            return;
        }
        if (c == '\0')
            fail("Missing \")\"", pos_);
        unexpected();
    }

    void name() {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && isNameChar(src_[pos_]))
            ++pos_;
        const std::string_view spelled = src_.substr(start, pos_ - start);
        std::string key;
        key.reserve(spelled.size());
        for (char ch : spelled)
            key += lower(ch);

        // A call is recognised by the next non-blank character, so "sin (x)" is a call.
        if (peek() == '(') {
            const int arity = resolver_.functionArity(key);
            // Arity 0 means no such function. The message then tells apart a name that exists as a
            // variable or constant.
            if (arity == 0) {
                std::string quoted = "\"";
                quoted += spelled;
                quoted += '"';
                if (resolver_.hasVariable(key) || resolver_.hasConstant(key))
                    fail(quoted + " is not a function", start);
                fail("Unknown function " + quoted, start);
            }
            // The function's index is taken before its arguments are parsed, so in "sqr(sqr(x))"
            // both calls share f_0.
            out_.text += internalName(kFunctionPrefix, addOnce(out_.functions, key));
            out_.text += '(';
            ++pos_;
            // The first argument is always parsed and each comma adds one. The count is checked
            // only after all arguments, so "f(a,b,c)" for a two-argument function reports "needs 2
            // arguments".
            int count = 1;
            expression();
            while (peek() == ',') {
                out_.text += ',';
                ++pos_;
                ++count;
                expression();
            }
            if (count != arity)
                fail("\"" + std::string(spelled) + "\" needs " + std::to_string(arity) +
                         (arity == 1 ? " argument" : " arguments"),
                     start);
            closing();
            return;
        }
        // A variable shadows a constant of the same name.
        if (resolver_.hasVariable(key)) {
            out_.text += internalName(kVariablePrefix, addOnce(out_.variables, key));
        } else if (resolver_.hasConstant(key)) {
            out_.text += internalName(kConstantPrefix, addOnce(out_.constants, key));
        } else if (resolver_.functionArity(key) != 0) {
            fail("Function \"" + std::string(spelled) + "\" needs its arguments in parentheses", start);
        } else {
            fail("Unknown name \"" + std::string(spelled) + "\"", start);
        }
    }
};

} // namespace

// The digit count spans the integer and fraction parts, so "." alone returns 0 while "5." returns
// 2. An exponent is taken only when a digit follows it: "1.5e-3" returns 6, "2e+" returns 1. In
// "1e" the "e" is then left over and reported as "Operator expected".
std::size_t scanNumber(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// For example, prefix "v_" and index 2 give "v_2".
std::string internalName(std::string_view prefix, std::size_t index) {
    return std::string(prefix) + std::to_string(index);
}

// A fresh Checker for each call, so no state carries over from one text to the next.
Normalised normalise(std::string_view source, const Resolver& resolver) {
    return Checker(source, resolver).run();
}

} // namespace ordexa::expr
