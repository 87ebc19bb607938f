#pragma once
// TWave: the program's one-dimensional data series, N points with explicit X and Y, plus the values
// that travel with it (range, area, scan angles, note, fit coefficients, display colour), its spectrum
// operations and its text and binary forms.
//
// Implementation files by topic: Wave.cpp (construction, copying, arithmetic, queries, interpolation,
// integration), WaveProcessing.cpp (backgrounds, range wave, reduction, resampling, convolution,
// normalisation, mesh current), WaveIO.cpp (text form, binary block, plain-text reader, saveToFile),
// IgorText.cpp (Igor Text names, literals and the 1-D reader behind loadFromITX).
#include "support/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class BinaryReader;
class BinaryWriter;

class TWave {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // The largest point count a form may declare without carrying the points themselves (a "#Count"
    // with an equidistant X and no data lines, or a binary block that stores neither X nor Y). Such a
    // count cannot be checked against the data, so it is bounded instead: 2^24 points (256 MB of X
    // and Y) is far beyond any spectrum or scan trace.
    static constexpr int maxPointsWithoutData = 1 << 24;

    double area = NaN;
    double Az = 0;
    double Pol = 0;
    double x1 = NaN;
    double x2 = NaN;
    std::string note;
    // X and Y always have N() elements each; resize them only together (setLen, add).
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<double> fitCoefs;
    // Display colour, red in the lowest byte.
    std::uint32_t color = 0;

    // --- construction and size ---------------------------------------------------------------------

    TWave() = default;
    // n (>= 0) points, all X and Y 0.
    explicit TWave(int n);

    static std::unique_ptr<TWave> create(int n);
    // A deep copy of every field; a missing source gives an empty wave with NaN area and range.
    static std::unique_ptr<TWave> createCopy(const TWave* source);
    // Reads a binary wave block; nullptr when the block records an absent wave.
    static std::unique_ptr<TWave> createFromStream(BinaryReader& reader, bool Xdata, bool Ydata);

    int N() const { return int(X.size()); }
    // Resizes X and Y; new points are (0, 0), existing points keep their values.
    void setLen(int n);
    // Appends one point; returns the new N.
    int add(double x, double y);

    // --- copying and arithmetic (a missing source does nothing) -------------------------------------

    void copyY(const TWave* src);
    void copyX(const TWave* src);
    void copyXY(const TWave* src);
    void addY(const TWave* src, double coef);
    void addWave(const TWave* wave, double coef);
    void multiplyYBy(double m);
    void multiplyYByAndAdd(double m, double a);
    void fillY(double value);
    void fillX(double start, double step);
    void shiftX(double shift);
    void setFullRange();

    // --- queries -------------------------------------------------------------------------------------

    double average() const;
    int maxYindex() const;
    double getMinX() const;
    double getMaxX() const;
    double getStep() const;
    double getStepFirst() const;
    bool XcontainNANs() const;
    bool YcontainNANs() const;
    bool isXEquidistant() const;
    bool isYEquidistant() const;
    bool isConstant() const;
    int isXMonotonic() const;
    int isYMonotonic() const;
    bool isXSameAs(const TWave* w) const;
    double getMesh() const;

    // --- interpolation and lookup (0 for an empty wave) ----------------------------------------------

    double interpolateByX(double xpos) const;
    double extrapolateByX(double xpos) const;
    double interpolateByIndex(double index) const;
    double YByX(double xpos) const;
    int findX(double xpos) const;

    // --- integration ---------------------------------------------------------------------------------

    double integrate(int points) const;
    double integrateRange(double a, double b) const;
    // For a single-point range (both indices clamp to one point) without `zero`, the Y of that point.
    double integrateRangeByIndex(int a, int b, bool zero) const;

    // --- backgrounds ---------------------------------------------------------------------------------

    std::unique_ptr<TWave> LinearBackground(int points, std::unique_ptr<TWave>& bck) const;
    std::unique_ptr<TWave> ShirleyBackground(std::unique_ptr<TWave>& bck) const {
        return ShirleyBackground(bck, true);
    }
    std::unique_ptr<TWave> ShirleyBackground(std::unique_ptr<TWave>& bck, bool axisBind) const;

    // --- transformations -----------------------------------------------------------------------------

    std::unique_ptr<TWave> getRangeWave() const { return getRangeWave(x1, x2); }
    std::unique_ptr<TWave> getRangeWave(double xa, double xb) const;
    std::unique_ptr<TWave> reduce(int ratio) const;
    // nullptr when the grid would have fewer than 2 nodes (or no grid can be built).
    std::unique_ptr<TWave> createEquidistant(double someX, double step) const;
    bool makeEquidistant(double someX, double step);
    void convolveWithGauss2(double gaussWidth);
    void convolveWithWave(const std::vector<double>& kernel);
    void computeArrayForConvolution(std::vector<double>& Ydata, double gaussWidth) const;
    void Normalize(int how, double& a, double& b);
    double NormalizeToArea();
    void setMesh(double value);

    // --- persistence ---------------------------------------------------------------------------------

    // Appends the text form to `lines`.
    void saveToStringList(StringList& lines, bool Xdata, bool Ydata, bool OtherData,
                          bool CompressXData) const;
    // The lines of the text form that carry the values travelling with the points (range, note, fit
    // coefficients), which saveToStringList writes with OtherData.
    void saveOtherDataToStringList(StringList& lines) const;
    // Reads such lines from `fromLine` on, which ends on the first line that is not one; the points are
    // left as they are. True when a range was read.
    bool loadOtherDataFromStringList(const StringList& lines, std::size_t& fromLine);
    // Reads the text form starting at `fromLine`, which ends on the first line after the numeric block.
    void loadFromStringList(const StringList& lines, std::size_t& fromLine, bool Xdata, bool Ydata,
                            bool OtherData);
    // The same over lines held elsewhere, such as the sections of a large file read in place.
    void loadFromStringList(std::span<const std::string_view> lines, std::size_t& fromLine, bool Xdata,
                            bool Ydata, bool OtherData);
    void saveToStream(BinaryWriter& writer, bool Xdata, bool Ydata) const;
    // Writes the block of `wave`, or the block of an absent wave (count -1) when it is null.
    static void saveToStream(BinaryWriter& writer, const TWave* wave, bool Xdata, bool Ydata);
    // False (the wave unchanged) when the block records an absent wave.
    bool loadFromStream(BinaryReader& reader, bool Xdata, bool Ydata);
    // The text form with all four flags, written atomically as one file.
    void saveToFile(const std::filesystem::path& fileName) const;
    void loadFromPlainTextFile(const std::filesystem::path& fileName);
    // The plain-text/CSV reader on lines already in memory.
    void loadFromPlainTextLines(const StringList& lines);
    // The curve named `waveName` (without regard to case; the first when empty) of an Igor Text
    // file: its points and note. No such curve: the wave becomes empty with an empty note; a file
    // without curves leaves the wave as it was. Reader errors pass on (IgorText.h).
    void loadFromITX(const std::filesystem::path& fileName, const std::string& waveName);
};

// Sorts the points by ascending X (Y moves with X; equal X values keep no particular order).
void sortWave(TWave& wave);

// interpolateByX for a wave known to have ascending X; 0 for a missing or empty wave.
double interpolate(const TWave* wave, double x);
inline double interpolate(const TWave& wave, double x) {
    return interpolate(&wave, x);
}

} // namespace ordexa
