#pragma once
// TFrmValue: one form parameter of a scan. A value is a number, a text or a truth value, as the views
// store them; values read from files are texts and are converted when they are used. A value may
// instead be a list: a per-region parameter (element 0 the number of the selector parameter,
// element 1 the default, element 2 + r the value for selector value r). Lists arrive only from
// binary files, and may nest there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class BinaryReader;
class BinaryWriter;

class TFrmValue {
public:
    enum class Kind : std::uint8_t { Empty, Integer, Real, Boolean, Text, List };

    // Nesting and length limits of lists read from files: deeper or longer lists are refused.
    static constexpr int maxListDepth = 8;
    static constexpr int maxListLength = 1 << 16;

    TFrmValue() = default;
    TFrmValue(int value) : kind_(Kind::Integer), integer_(value) {}
    TFrmValue(long long value) : kind_(Kind::Integer), integer_(value) {}
    TFrmValue(double value) : kind_(Kind::Real), real_(value) {}
    TFrmValue(bool value) : kind_(Kind::Boolean), integer_(value ? 1 : 0) {}
    TFrmValue(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}
    TFrmValue(const char* value) : kind_(Kind::Text), text_(value) {}
    TFrmValue(std::string_view value) : kind_(Kind::Text), text_(value) {}
    static TFrmValue makeList(std::vector<TFrmValue> items);

    Kind kind() const { return kind_; }
    bool isList() const { return kind_ == Kind::List; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    std::vector<TFrmValue>& items() { return items_; }
    const std::vector<TFrmValue>& items() const { return items_; }

    // The text form of the files: texts as they are, reals in the general format, integers in
    // decimal, truth values "True"/"False", an empty value "". A list gives its default (element 1).
    std::string toText() const;
    // The text read as a real ("." decimals, also INF and NAN); `defaultValue` when it is not one.
    double toReal(double defaultValue = 0) const;
    // The text read as an integer; `defaultValue` when it is not one.
    int toInt(int defaultValue = 0) const;

    bool operator==(const TFrmValue& other) const;

    // The binary form: a list as its element count and its elements; anything else as -1 and its
    // text. Reading refuses lists nested deeper than maxListDepth or longer than maxListLength.
    void saveToStream(BinaryWriter& w) const;
    static TFrmValue loadFromStream(BinaryReader& r, int depth = 0);

private:
    Kind kind_ = Kind::Empty;
    long long integer_ = 0;
    double real_ = 0;
    std::string text_;
    std::vector<TFrmValue> items_;
};

} // namespace ordexa
