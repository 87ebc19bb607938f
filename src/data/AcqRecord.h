#pragma once
// TAcqRecord: the raw result of one region acquisition as the analyzer driver delivers it, and its
// "[AcqData]" text form inside a region section.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/TextLines.h"

namespace ordexa {

class TAcqRecord {
public:
    // A record read from text may declare more counts than it writes (missing trailing values are 0),
    // so the declared size cannot be checked against the data. It may exceed the numbers actually
    // written by at most this many counts (64 MB): far more than any acquisition leaves unwritten.
    static constexpr std::uint64_t maxCountsWithoutData = std::uint64_t(1) << 24;

    double EHeadStart = 0; // analyzer energy of the very first step, extra head steps included
    double EStart = 0;     // analyzer energy of the first nominal step
    double EStep = 0;
    double EPass = 0;
    double dwell = 0;
    double EExcit = 0;
    double WF = 0;
    std::uint32_t TotalStepCount = 0; // nominal steps plus the extra head and tail steps
    std::uint32_t StepCount = 0;
    std::uint32_t SweepCount = 0;
    std::uint32_t ChannelCount = 0;
    std::vector<double> ChannelShifts; // one per channel
    // SweepCount x TotalStepCount x ChannelCount counts; the channel varies fastest, then the step,
    // then the sweep (see countIndex).
    std::vector<std::uint32_t> Counts;

    // The number of counts the three counts describe; ERangeError when the product does not fit in 64
    // bits.
    std::uint64_t countsSize() const;
    std::size_t countIndex(std::uint32_t channel, std::uint32_t step, std::uint32_t sweep) const {
        return channel + std::size_t(step) * ChannelCount +
               std::size_t(sweep) * TotalStepCount * ChannelCount;
    }
};

// Appends the key lines of the record (without the "[AcqData]" header). `gains` are the region's
// per-channel gain factors, stored beside the record.
void saveAcqRecordLines(StringList& lines, const TAcqRecord& record, const std::vector<double>& gains);

// Reads the key lines from `fromLine` up to the next line that starts with "[" (where `fromLine` is
// left). Keys are case-sensitive, unknown keys are ignored, and the order does not matter. Reals and
// integers are strict: a bad value throws EConvertError naming it. ChannelShifts are padded with 0 up
// to ChannelCount; `gains` receives the ChannelGains present (at most ChannelCount, none when the key is
// absent: then `gains` is left as it was). Counts are sized from the three counts and missing trailing
// values are 0; a negative count or one beyond 32 bits is an error, and so is a declared size too
// large to be believed (EStreamError).
void loadAcqRecordLines(const StringList& lines, std::size_t& fromLine, TAcqRecord& record,
                        std::vector<double>& gains);

} // namespace ordexa
