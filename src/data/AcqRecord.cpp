/*
 * Writes an acquisition record as key=value lines, reads those lines back, and computes how many
 * counts a record's sweep, step and channel counts call for. saveAcqRecordLines emits the scalars,
 * then the channel shift and gain lists, then every count on one space-separated line.
 * loadAcqRecordLines reads from fromLine until a line starting with '[' or the end, and only after
 * that loop sizes ChannelShifts, gains and Counts, because the list keys may come before the
 * counts they depend on. Both size checks compare the declared size with the tokens actually
 * present, so a damaged header is refused before a large allocation.
 */
#include "data/AcqRecord.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

// Sweeps × total steps × channels in 64 bits, checked at each multiplication; a zero factor skips
// its check and makes the size 0.
std::uint64_t TAcqRecord::countsSize() const {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t size = SweepCount;
    for (const std::uint64_t factor : {std::uint64_t(TotalStepCount), std::uint64_t(ChannelCount)}) {
        // size > limit / factor holds exactly when size × factor would pass the limit, so the test
        // runs before the multiplication can wrap.
        if (factor != 0 && size > limit / factor)
            throw ERangeError("The acquisition record declares too many counts");
        size *= factor;
    }
    return size;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Skips leading blanks and returns the run up to the next blank, so text after a real is ignored:
// " 1.5 eV" reads as 1.5.
std::string_view firstToken(std::string_view value) {
    std::size_t start = 0;
    while (start < value.size() && isBlank(value[start]))
        ++start;
    std::size_t end = start;
    while (end < value.size() && !isBlank(value[end]))
        ++end;
    return value.substr(start, end - start);
}

// Splits at runs of blanks and tabs.
template <typename Visit> void forEachToken(std::string_view text, Visit&& visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        // Empty stretches are never visited; a visitor returning false stops the walk, which the
        // loaders use to drop tokens past their arrays.
        if (i > start && !visit(text.substr(start, i - start)))
            return;
    }
}

std::size_t countTokens(std::string_view text) {
    std::size_t n = 0;
    forEachToken(text, [&](std::string_view) {
        ++n;
        return true;
    });
    return n;
}

double readReal(std::string_view value) {
    return StrToFloatEx(firstToken(value));
}

std::uint32_t readCount(std::string_view token) {
    std::uint32_t count = 0;
    // from_chars takes only digits whose value fits a uint32, with no sign and nothing after them;
    // anything else falls through to the messages below.
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), count);
    if (ec == std::errc() && end == token.data() + token.size())
        return count;
    long long signedValue = 0;
    // The second parse only picks the message: "-3" names a negative count, while "12x" or
    // 5000000000 is reported as not a valid count.
    if (tryParseInt64(token, signedValue) && signedValue < 0)
        throw EConvertError("Negative count " + std::string(token) + " in the acquisition data");
    throw EConvertError("'" + std::string(token) + "' is not a valid count");
}

std::uint32_t readUnsigned(std::string_view value) {
    // Integer values are trimmed, not cut at their first token as reals are, so "3 4" still ends
    // parsing early and is refused.
    return readCount(trimView(value));
}

std::string unsignedText(std::uint64_t value) {
    // 24 characters hold the 20 digits of the largest uint64.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

void saveAcqRecordLines(StringList& lines, const TAcqRecord& record, const std::vector<double>& gains) {
    auto real = [&](const char* key, double value) {
        std::string line(key);
        appendGeneral(line, value);
        lines.push_back(std::move(line));
    };
    auto integer = [&](const char* key, std::uint32_t value) {
        lines.push_back(std::string(key) + formatInt(value));
    };
    auto reals = [&](const char* key, const std::vector<double>& values) {
        std::string line(key);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += ' ';
            appendGeneral(line, values[i]);
        }
        lines.push_back(std::move(line));
    };
    real("EStart=", record.EStart);
    real("EHeadStart=", record.EHeadStart);
    real("EStep=", record.EStep);
    real("EPass=", record.EPass);
    real("dwell=", record.dwell);
    real("EExcit=", record.EExcit);
    real("WF=", record.WF);
    integer("TotalStepCount=", record.TotalStepCount);
    integer("StepCount=", record.StepCount);
    integer("SweepCount=", record.SweepCount);
    integer("ChannelCount=", record.ChannelCount);
    reals("ChannelShifts=", record.ChannelShifts);
    reals("ChannelGains=", gains);

    std::string line = "Counts=";
    // About four characters per count is reserved to limit regrowth on long lines; the line may
    // still grow past it.
    line.reserve(line.size() + record.Counts.size() * 4);
    // 16 characters hold the at most 10 digits of a uint32.
    char buffer[16];
    for (std::size_t i = 0; i < record.Counts.size(); ++i) {
        if (i > 0)
            line += ' ';
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, record.Counts[i]).ptr;
        line.append(buffer, end);
    }
    lines.push_back(std::move(line));
}

void loadAcqRecordLines(const StringList& lines, std::size_t& fromLine, TAcqRecord& record,
                        std::vector<double>& gains) {
    // The array keys need the counts, which may come after them: collect first, interpret after.
    std::string_view shifts, gainText, counts;
    bool haveShifts = false, haveGains = false, haveCounts = false;
    for (; fromLine < lines.size(); ++fromLine) {
        const std::string_view line = lines[fromLine];
        // A line starting with '[' begins another section; it stays unread, with fromLine pointing
        // at it, for the caller.
        if (!line.empty() && line[0] == '[')
            break;
        const std::size_t eq = line.find('=');
        // Lines without '=' are skipped; keys are matched exactly, with no trimming, and unknown
        // keys are ignored.
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "EStart")
            record.EStart = readReal(value);
        else if (key == "EHeadStart")
            record.EHeadStart = readReal(value);
        else if (key == "EStep")
            record.EStep = readReal(value);
        else if (key == "EPass")
            record.EPass = readReal(value);
        else if (key == "dwell")
            record.dwell = readReal(value);
        else if (key == "EExcit")
            record.EExcit = readReal(value);
        else if (key == "WF")
            record.WF = readReal(value);
        else if (key == "TotalStepCount")
            record.TotalStepCount = readUnsigned(value);
        else if (key == "StepCount")
            record.StepCount = readUnsigned(value);
        else if (key == "SweepCount")
            record.SweepCount = readUnsigned(value);
        else if (key == "ChannelCount")
            record.ChannelCount = readUnsigned(value);
        else if (key == "ChannelShifts")
            shifts = value, haveShifts = true;
        else if (key == "ChannelGains")
            gainText = value, haveGains = true;
        else if (key == "Counts")
            counts = value, haveCounts = true;
    }

    const std::size_t channels = record.ChannelCount;
    // ChannelCount may exceed the number of listed shifts only by maxCountsWithoutData, so a huge
    // count with few shifts is refused before ChannelShifts is sized.
    if (channels > countTokens(shifts) + TAcqRecord::maxCountsWithoutData)
        throw EStreamError("ChannelCount " + unsignedText(channels) + " is too large");
    // Every shift starts at 0; listed shifts fill from the front and those beyond the channel
    // count are dropped.
    record.ChannelShifts.assign(channels, 0.0);
    if (haveShifts) {
        std::size_t i = 0;
        forEachToken(shifts, [&](std::string_view token) {
            if (i >= channels)
                return false;
            record.ChannelShifts[i++] = StrToFloatEx(token);
            return true;
        });
    }
    if (haveGains) {
        // gains is replaced only when ChannelGains is present, and may end shorter than the
        // channel count; without the key the caller's gains stay as they were.
        gains.clear();
        forEachToken(gainText, [&](std::string_view token) {
            if (gains.size() >= channels)
                return false;
            gains.push_back(StrToFloatEx(token));
            return true;
        });
    }

    // A size up to maxCountsWithoutData always passes; above it the Counts line may lack at most
    // that many: if the limit were 1000, 10000 declared with 9500 tokens passes, with 8000 it
    // fails.
    const std::uint64_t size = record.countsSize();
    // Counting the tokens first costs one more pass over the line, but it keeps a damaged header
    // from allocating gigabytes before a single count is read.
    if (size > TAcqRecord::maxCountsWithoutData &&
        size > countTokens(counts) + TAcqRecord::maxCountsWithoutData)
        throw EStreamError("The acquisition data declare " + unsignedText(size) +
                           " counts, far more than they hold");
    // Counts the line lacks stay 0, and tokens beyond size are ignored.
    record.Counts.assign(std::size_t(size), 0u);
    if (haveCounts) {
        std::size_t i = 0;
        forEachToken(counts, [&](std::string_view token) {
            if (i >= record.Counts.size())
                return false;
            // A token that is not a count throws EConvertError with Counts only partly filled.
            record.Counts[i++] = readCount(token);
            return true;
        });
    }
}

} // namespace ordexa
