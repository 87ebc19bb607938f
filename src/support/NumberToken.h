#pragma once
// The quick way to a plain number token, inline for the loops that read millions of data lines; the
// full reading (blanks first, signs, "inf", "nan", decimal commas) is tryParseDoubleToken, which
// starts with this.
#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace ordexa {

// A plain decimal token ("12.5", "-3e-4", ".5") right at `pos`, read by one std::from_chars and
// accepted when a blank, a tab or the end of `line` closes it; `pos` moves past it. False, with `pos`
// and `value` as they were, for anything else.
inline bool tryParsePlainDoubleToken(std::string_view line, std::size_t& pos, double& value) {
    const char* p = line.data() + pos;
    const char* end = line.data() + line.size();
    const char* first = (p < end && *p == '-') ? p + 1 : p;
    if (first >= end || !((*first >= '0' && *first <= '9') || *first == '.'))
        return false;
    double v;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || (r.ptr != end && *r.ptr != ' ' && *r.ptr != '\t'))
        return false;
    pos = std::size_t(r.ptr - line.data());
    value = v;
    return true;
}

} // namespace ordexa
