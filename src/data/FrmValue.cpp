#include "data/FrmValue.h"

#include "data/ItemBinary.h"
#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

TFrmValue TFrmValue::makeList(std::vector<TFrmValue> items) {
    TFrmValue v;
    v.kind_ = Kind::List;
    v.items_ = std::move(items);
    return v;
}

std::string TFrmValue::toText() const {
    switch (kind_) {
    case Kind::Empty:
        return {};
    case Kind::Integer:
        return formatInt(integer_);
    case Kind::Real:
        return formatGeneral(real_, 15);
    case Kind::Boolean:
        return integer_ ? "True" : "False";
    case Kind::Text:
        return text_;
    case Kind::List:
        return items_.size() > 1 ? items_[1].toText() : std::string();
    }
    return {};
}

double TFrmValue::toReal(double defaultValue) const {
    switch (kind_) {
    case Kind::Integer:
        return double(integer_);
    case Kind::Real:
        return real_;
    default: {
        double v;
        return tryParseDoubleEx(toText(), v) ? v : defaultValue;
    }
    }
}

int TFrmValue::toInt(int defaultValue) const {
    if (kind_ == Kind::Integer && integer_ >= INT32_MIN && integer_ <= INT32_MAX)
        return int(integer_);
    int v;
    return tryParseInt(toText(), v) ? v : defaultValue;
}

bool TFrmValue::operator==(const TFrmValue& other) const {
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::Empty:
        return true;
    case Kind::Integer:
    case Kind::Boolean:
        return integer_ == other.integer_;
    case Kind::Real:
        return real_ == other.real_ || (real_ != real_ && other.real_ != other.real_);
    case Kind::Text:
        return text_ == other.text_;
    case Kind::List:
        return items_ == other.items_;
    }
    return false;
}

void TFrmValue::saveToStream(BinaryWriter& w) const {
    if (kind_ == Kind::List) {
        w.writeInt32(std::int32_t(items_.size()));
        for (const TFrmValue& item : items_)
            item.saveToStream(w);
        return;
    }
    w.writeInt32(-1);
    writeBinaryString(w, toText());
}

TFrmValue TFrmValue::loadFromStream(BinaryReader& r, int depth) {
    const std::int32_t count = r.readInt32();
    if (count == -1)
        return TFrmValue(readBinaryString(r));
    if (count < 0)
        throw EStreamError("Invalid form parameter: element count " + formatInt(count));
    if (depth >= maxListDepth)
        throw EStreamError("Invalid form parameter: lists nested deeper than " + formatInt(maxListDepth));
    if (count > maxListLength)
        throw EStreamError("Invalid form parameter: a list of " + formatInt(count) + " elements (at most " +
                           formatInt(maxListLength) + ")");
    // Every element takes at least its 4-byte count.
    r.requireAvailable(count, 4, "form parameter list");
    std::vector<TFrmValue> items;
    items.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
        items.push_back(loadFromStream(r, depth + 1));
    return makeList(std::move(items));
}

} // namespace ordexa
