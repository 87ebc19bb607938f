#pragma once
// A forward cursor over the lines of a text in memory, for reading large files where they stand
// instead of as a list of lines. Lines are split as splitLines splits them: CR LF, LF or CR.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ordexa {

class TextLineCursor {
public:
    explicit TextLineCursor(std::string_view text) : text_(text) { findEnd(); }

    bool atEnd() const { return start_ >= text_.size(); }
    // The current line without its break; empty at the end.
    std::string_view current() const { return text_.substr(start_, end_ - start_); }
    // 0-based number of the current line in the whole text.
    int number() const { return number_; }

    void next() {
        if (atEnd())
            return;
        std::size_t p = end_;
        if (p < text_.size() && text_[p] == '\r')
            ++p;
        if (p < text_.size() && text_[p] == '\n' && (p == end_ || text_[p - 1] == '\r'))
            ++p;
        start_ = p;
        ++number_;
        findEnd();
    }

private:
    void findEnd() {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t p = start_;
        // Eight bytes at a time while there are eight: the lines of a data file are a number each,
        // and this search is done for every one of them.
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
            while (p + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, data + p, 8);
                const std::uint64_t cr = word ^ (ones * '\r'), lf = word ^ (ones * '\n');
                // The lowest byte flagged here is the first CR or LF (flags above it may be false).
                const std::uint64_t found = ((cr - ones) & ~cr & highs) | ((lf - ones) & ~lf & highs);
                if (found) {
                    end_ = p + std::size_t(std::countr_zero(found) / 8);
                    return;
                }
                p += 8;
            }
        }
        while (p < size && data[p] != '\r' && data[p] != '\n')
            ++p;
        end_ = p;
    }

    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    int number_ = 0;
};

} // namespace ordexa
