// Layout: a 64-byte header of sizes, the 320-byte wave header, the values, then the formula and the
// note. The checksum and the record size are not examined; a big-endian file fails the version test.
#include "waves/IgorBinary.h"

#include "support/Errors.h"
#include "support/TextLines.h"
#include "waves/Double2DWave.h"
#include "waves/Wave.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ordexa {

namespace {

// Every fixed offset read below ends inside these 64 + 320 bytes, so the length check at the start
// of loadIBWBytes keeps all header reads in range.
constexpr std::size_t binHeaderSize = 64;
constexpr std::size_t waveHeaderSize = 320;
constexpr std::size_t dataStart = binHeaderSize + waveHeaderSize;
// The element type code the wave header must carry at offset 16; any other type makes the loader
// return false.
constexpr int doubleType = 4;

// Copies sizeof(T) bytes at `pos` in the host's byte order; memcpy places no alignment demand on
// the position. The caller keeps pos + sizeof(T) within `bytes`.
template <class T> T little(std::string_view bytes, std::size_t pos) {
    T value;
    std::memcpy(&value, bytes.data() + pos, sizeof value);
    return value;
}

// A zero-terminated text of at most `size` bytes.
std::string fixedText(std::string_view bytes, std::size_t pos, std::size_t size) {
    // substr clamps the field to the bytes present. With no zero byte, find gives npos and the
    // whole field is kept, so a 32-byte name that fills its field keeps all 32 bytes.
    const std::string_view field = bytes.substr(pos, size);
    return std::string(field.substr(0, field.find('\0')));
}

// The fields of both headers, gathered before any output is touched, so a file refused by the
// checks below leaves the caller's waves and name unchanged.
struct IbwLayout {
    std::int64_t dims[4] = {};
    double delta[2] = {};
    double offset[2] = {};
    std::string units[2];
    std::string name;
    std::int64_t formulaSize = 0;
    std::int64_t noteSize = 0;
};

} // namespace

bool loadIBW(const std::filesystem::path& fileName, std::unique_ptr<TWave>& wave1D,
             std::unique_ptr<TDouble2DWave>& wave2D, std::string& name) {
    return loadIBWBytes(readFileBytes(fileName), fileName.string(), wave1D, wave2D, name);
}

bool loadIBWBytes(std::string_view all, const std::string& fileName, std::unique_ptr<TWave>& wave1D,
                  std::unique_ptr<TDouble2DWave>& wave2D, std::string& name) {
    // Offset 0 of the first header must hold 5, the version the header file names. A file shorter
    // than both headers, or with another value there, gives false rather than an error.
    if (all.size() < dataStart || little<std::int16_t>(all, 0) != 5)
        return false;
    const std::string_view wave = all.substr(binHeaderSize, waveHeaderSize);
    if (little<std::int16_t>(wave, 16) != doubleType)
        return false;
    IbwLayout l;
    for (int d = 0; d < 4; ++d)
        l.dims[d] = little<std::int32_t>(wave, 68 + 4 * std::size_t(d));
    for (int d = 0; d < 2; ++d) {
        l.delta[d] = little<double>(wave, 84 + 8 * std::size_t(d));
        l.offset[d] = little<double>(wave, 116 + 8 * std::size_t(d));
        l.units[d] = fixedText(wave, 152 + 4 * std::size_t(d), 4);
    }
    l.name = fixedText(wave, 28, 32);
    l.formulaSize = little<std::int32_t>(all, 8);
    l.noteSize = little<std::int32_t>(all, 12);
    // One dimension means only dims[0] is set; two means dims[0] and dims[1]. A negative size or a
    // third dimension fits neither shape, and the file gives false.
    const bool oneD = l.dims[0] > 0 && l.dims[1] == 0 && l.dims[2] == 0 && l.dims[3] == 0;
    const bool twoD = l.dims[0] > 0 && l.dims[1] > 0 && l.dims[2] == 0 && l.dims[3] == 0;
    // An all-zero shape is the one case that throws rather than returning false.
    if (l.dims[0] == 0 && l.dims[1] == 0 && l.dims[2] == 0 && l.dims[3] == 0)
        throw EOrdexaError("No data found in " + fileName);
    // A caller who passes a wave of the other shape gets false and keeps that wave untouched.
    if ((!oneD && !twoD) || (oneD && wave2D) || (twoD && wave1D))
        return false;
    // Every size against the bytes the file holds, in 64 bits, before anything is allocated.
    const std::int64_t left = std::int64_t(all.size() - dataStart);
    const std::int64_t points = oneD ? l.dims[0] : l.dims[0] * l.dims[1];
    // points is checked first, so points * 8 cannot overflow. Example: a 400-byte file leaves 16
    // bytes, which allows at most 2 points; the formula and the note must then both be empty.
    if (points > left / 8 || l.formulaSize < 0 || l.noteSize < 0 ||
        l.formulaSize + l.noteSize > left - points * 8)
        throw EOrdexaError("The Igor binary wave " + fileName + " is damaged: its sizes run past its " +
                           std::to_string(all.size()) + " bytes");
    // The formula lies between the values and the note and is skipped. The check above keeps both
    // ranges inside the bytes.
    const std::size_t noteAt = dataStart + std::size_t(points * 8 + l.formulaSize);
    const std::string note(all.substr(noteAt, std::size_t(l.noteSize)));
    auto values = std::vector<double>(std::size_t(points));
    // The values are copied as raw host-order doubles, in file order.
    std::memcpy(values.data(), all.data() + dataStart, values.size() * 8);
    name = l.name;
    if (oneD) {
        if (!wave1D)
            wave1D = std::make_unique<TWave>();
        TWave& w = *wave1D;
        w.setLen(int(points));
        w.fillX(l.offset[0], l.delta[0]);
        w.Y = std::move(values);
        w.setFullRange();
        w.note = note;
        return true;
    }
    if (!wave2D)
        wave2D = std::make_unique<TDouble2DWave>();
    TDouble2DWave& w = *wave2D;
    w.setSize(int(l.dims[0]), int(l.dims[1]));
    w.Data = std::move(values);
    // Each axis takes the file's offset as start and delta as step. The four-byte text read as
    // units goes to the caption, and units and reverse are reset.
    for (int d = 0; d < 2; ++d) {
        w.DimInfo[d].start = l.offset[d];
        w.DimInfo[d].step = l.delta[d];
        w.DimInfo[d].caption = l.units[d];
        w.DimInfo[d].units.clear();
        w.DimInfo[d].reverse = false;
    }
    // Only the 2-D wave stores the name itself; a 1-D wave's name reaches the caller through
    // `name` alone.
    w.Name = l.name;
    w.Note = note;
    return true;
}

} // namespace ordexa
