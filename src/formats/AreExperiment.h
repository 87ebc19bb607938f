#pragma once
// ARE experiments: the plain-text record of an angle- and region-resolved measurement. Up to ten
// energy-region definitions, three motor axes with their scan ranges and loop order, and the recorded
// spectra, each tagged with its experiment, sequence and region index, its axis positions, an emission
// angle, a time and a note.
//
// TExperiment reads and writes the whole file; TSpectrum is one recorded spectrum, TRegRec one region
// definition. The conversions into tree items and the rules of the import dialog are TAREImport's
// (AreImport.h).
#include "support/TextLines.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// One energy-region definition, ten single-precision values in the file's order. EPass is the pass
// energy when positive; a negative value is a constant retard ratio (shown as its absolute value).
struct TRegRec {
    float EStart = 0, EEnd = 0, EStep = 0, Scans = 0, Dwell = 0, Len = 0, EPass = 0, Res1 = 0, Res2 = 0, Res3 = 0;

    static constexpr int valueCount = 10;
    float value(int i) const;
    void setValue(int i, float v);
    // The energy points of the definition, round(|EEnd - EStart| / |EStep|) + 1; 0 when the step is 0
    // or the count is not a finite number.
    long long pointCount() const;
    bool operator==(const TRegRec&) const = default;
};

// The motor axes, in the file's order.
enum TAxisName : int { PolA = 0, PolM = 1, AzM = 2 };
inline constexpr int areAxisCount = 3;
// "PolA", "PolM", "AzM".
const char* axisNameText(TAxisName axis);
// The trimmed text compared without regard to case with the three names; false when none matches.
bool TryStrToAxis(std::string_view text, TAxisName& axis);

// One motor axis of an experiment. Mode 0: not used; 1: fixed at Start; 2: scanned from Start by Step.
struct TAxisRec {
    float Start = 0, End = 0, Step = 0;
    int Count = 1;
    std::uint8_t Mode = 0;
    bool operator==(const TAxisRec&) const = default;
};

class TSpectrum {
public:
    static constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

    // The parts of the spectrum block, as bits of saveToStringList's `what`.
    enum Part : unsigned {
        partHeader = 1 << 0,  // "[Data]"
        partIndexes = 1 << 1, // RegionIndex, SequenceIndex, ExperimentIndex
        partRegion = 3 << 2,  // "Region=" with the definition and the name (either of bits 2 and 3)
        partAngles = 1 << 4,  // the axis angles that are numbers, and PolE
        partTime = 1 << 5,    // "Time=" when set
        partNote = 1 << 6,    // "Note="
        partData = 1 << 7,    // the values, one per line
        allParts = 0xFF,
    };

    int regIndex = 0; // the region slot, 1..10
    int seqIndex = 0;
    int expIndex = 0;
    TRegRec regRec;
    std::string regName;
    std::vector<float> data; // one value per energy point
    double time = 0;         // date-time; 0 = not set
    std::array<float, areAxisCount> angle{NaN, NaN, NaN}; // by TAxisName; NaN = not given
    float PolE = 0;                                        // the emission polar angle
    std::string note;

    // The energy of point i: EStart + i·EStep.
    double energy(int i) const;

    // Reads a block from its "[Data]" line (`line`), which ends on the first line after the block.
    // ERangeError when its RegionIndex lies outside 1..10.
    void loadFromStringList(const StringList& list, std::size_t& line);
    // Appends the parts that `what` selects (Part bits).
    void saveToStringList(StringList& list, unsigned what) const;
    // "energy<TAB>value" per point.
    void saveXYtoStringList(StringList& list) const;
};

class TExperiment {
public:
    // Region slots 1..10 are indexes 0..9.
    static constexpr int regionSlots = 10;
    // Region names are cut to this many characters.
    static constexpr std::size_t maxRegionName = 80;
    // An axis scanned over more steps than this is refused as damage.
    static constexpr long long maxAxisCount = 1000000;

    std::string note;
    std::array<TRegRec, regionSlots> regList{};
    std::array<std::string, regionSlots> regNames{};
    std::vector<TSpectrum> spectra;
    std::array<TAxisRec, areAxisCount> axis{}; // by TAxisName
    std::array<TAxisName, areAxisCount> loopOrder{PolA, PolM, AzM}; // outermost loop first
    double timeCreate = 0; // "now" at creation
    double timeStart = 0;  // 0 = not set
    double timeEnd = 0;
    bool valid = false;

    TExperiment();

    // Reads a whole file (any text encoding). On an error the experiment is left as it was and
    // EOrdexaError says why: "Not ARE file"; ""[Regions]" excepted at line n"; an index, count or
    // range outside its bounds; a file that ends before its "[Regions]" line or inside a spectrum
    // shorter than its region (truncated).
    void loadFromARE(const std::filesystem::path& fileName);
    void loadFromLines(const StringList& lines);
    // The whole file, written atomically.
    void saveToARE(const std::filesystem::path& fileName) const;
    StringList saveToStringList() const;
    // Every spectrum as "energy<TAB>value" lines, spectra separated by one empty line.
    void saveToXYList(const std::filesystem::path& fileName) const;

    // The index of every axis at position `seq` of the scan sequence (clamped into the sequence), the
    // outermost loop counting slowest; -1 for an axis that is not used.
    std::array<int, areAxisCount> calcSeqIndicies(long long seq) const;
    // The axis positions there: NaN for an axis not used, Start for a fixed one, Start + index·Step
    // for a scanned one.
    std::array<double, areAxisCount> calcSeqAngles(long long seq) const;
};

// A single-precision value of the file as the decimal it was written as ("284.9", not
// 284.899993896484375): the shortest text that reads back as the same float, read as a double.
double areDecimal(float value);

} // namespace ordexa
