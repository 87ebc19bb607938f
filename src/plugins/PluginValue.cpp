/*
 * Converts raw plug-in data into program values and text. getPrmValue reads the bytes behind a
 * default-value pointer according to the ABI's type code and stores them in the TPluginValue
 * variant. Signed integers widen to long long, unsigned ones to unsigned long long, and reals to
 * double. pluginValueText then formats that variant, while VarTypeToString and FlagsToString name
 * a parameter's type code and direction bits.
 */
#include "plugins/PluginValue.h"

#include "plugins/OrdexaPluginAbi.h"
#include "support/NumberText.h"

#include <cstring>

namespace ordexa {

// strnlen stops at maxLength, so a text with no NUL within the bound is cut to maxLength bytes
// instead of being read further.
std::string pluginText(const char* text, std::size_t maxLength) {
    if (!text)
        return "";
    return std::string(text, strnlen(text, maxLength));
}

std::string VarTypeToString(std::uint16_t varType) {
    switch (varType) {
    case ORDEXA_VT_SMALLINT:
        return "Smallint";
    case ORDEXA_VT_INTEGER:
        return "Integer";
    case ORDEXA_VT_SINGLE:
        return "Single";
    case ORDEXA_VT_DOUBLE:
        return "Double";
    case ORDEXA_VT_CURRENCY:
        return "Currency";
    case ORDEXA_VT_DATE:
        return "Date";
    case ORDEXA_VT_OLESTR:
        return "OleStr";
    case ORDEXA_VT_BOOLEAN:
        return "Boolean";
    case ORDEXA_VT_SHORTINT:
        return "ShortInt";
    case ORDEXA_VT_BYTE:
        return "Byte";
    case ORDEXA_VT_WORD:
        return "Word";
    case ORDEXA_VT_LONGWORD:
        return "LongWord";
    case ORDEXA_VT_INT64:
        return "Int64";
    case ORDEXA_VT_STRING:
        return "String";
    case ORDEXA_VT_WAVE2D:
        return "Wave2d";
    default:
        // An unknown code keeps its number, so 9 gives "Unknown type 9".
        return "Unknown type " + formatInt(varType);
    }
}

// Bits other than IN and OUT are ignored: 3 gives "IN+OUT", 2 gives "OUT", and 0 or 4 gives "".
std::string FlagsToString(std::uint8_t flags) {
    std::string text;
    if (flags & ORDEXA_PRM_IN)
        text = "IN";
    if (flags & ORDEXA_PRM_OUT)
        text += text.empty() ? "OUT" : "+OUT";
    return text;
}

TPluginValue getPrmValue(const void* pointer, std::uint16_t varType) {
    if (!pointer)
        return {};
    // memcpy: a plug-in's default values need not be aligned for their type.
    auto read = [pointer]<typename T>(T) {
        T v;
        std::memcpy(&v, pointer, sizeof v);
        return v;
    };
    switch (varType) {
    case ORDEXA_VT_SMALLINT:
        return (long long)read(std::int16_t{});
    case ORDEXA_VT_INTEGER:
        return (long long)read(std::int32_t{});
    case ORDEXA_VT_SINGLE:
        return double(read(float{}));
    case ORDEXA_VT_DOUBLE:
    case ORDEXA_VT_DATE:
        return read(double{});
    case ORDEXA_VT_CURRENCY:
        // Currency is a scaled integer: a stored 12345 reads as 1.2345.
        return double(read(std::int64_t{})) / 10000;
    case ORDEXA_VT_OLESTR:
    case ORDEXA_VT_STRING:
        // The text pointer itself is copied out of the default-value slot, then pluginText follows
        // it; a null text pointer gives "".
        return pluginText(read(static_cast<const char*>(nullptr)));
    case ORDEXA_VT_BOOLEAN:
        // Any non-zero int16_t counts as true, not only 1 or -1.
        return read(std::int16_t{}) != 0;
    case ORDEXA_VT_SHORTINT:
        return (long long)read(std::int8_t{});
    case ORDEXA_VT_BYTE:
        // The unsigned types go into the unsigned alternative, which pluginValueText prints with
        // std::to_string.
        return (unsigned long long)read(std::uint8_t{});
    case ORDEXA_VT_WORD:
        return (unsigned long long)read(std::uint16_t{});
    case ORDEXA_VT_LONGWORD:
        return (unsigned long long)read(std::uint32_t{});
    case ORDEXA_VT_INT64:
        return (long long)read(std::int64_t{});
    case ORDEXA_VT_WAVE2D: {
        // Only the sizes are kept; pdata and the axes are dropped, and hasRecord true makes the
        // text show the size.
        const OrdexaWave2DRecord r = read(OrdexaWave2DRecord{});
        return TWave2DVariant{true, r.xLen, r.yLen};
    }
    default:
        // An unknown type code gives the same empty value as a null pointer, so its text is "".
        return {};
    }
}

std::string pluginValueText(const TPluginValue& value) {
    struct Text {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(long long v) const { return formatInt(v); }
        std::string operator()(unsigned long long v) const { return std::to_string(v); }
        std::string operator()(double v) const { return formatGeneral(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const TWave2DVariant& v) const {
            if (!v.hasRecord)
                return "Wave2D[NULL]";
            return "Wave2D[" + formatInt(v.xLen) + "x" + formatInt(v.yLen) + "]";
        }
    };
    // std::visit picks the Text overload for the alternative held; long long and unsigned long
    // long get separate overloads, so no sign is lost.
    return std::visit(Text{}, value);
}

} // namespace ordexa
