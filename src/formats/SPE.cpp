// SPE files: "SOFH" ... "EOFH" text header lines, then a binary block of the regions' values.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ordexa {

namespace {

// One header line from `pos` on (ending at CR, LF or CR LF); `pos` moves past its line end.
std::string_view nextLine(std::string_view bytes, std::size_t& pos) {
    // CR, LF and CR LF each count as a single line end; `pos` ends at the next line's start or at
    // the end of the bytes.
    const std::size_t start = pos;
    while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n')
        ++pos;
    const std::string_view line = bytes.substr(start, pos - start);
    if (pos < bytes.size() && bytes[pos] == '\r')
        ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n')
        ++pos;
    return line;
}

// The whitespace-separated words of the text after a header key's colon.
StringList valuesOf(std::string_view text) {
    StringList values;
    std::size_t pos = 0;
    for (std::string_view w = nextWord(text, pos); !w.empty(); w = nextWord(text, pos))
        values.emplace_back(w);
    return values;
}

// A width of 4 reads a float, any other width an 8-byte double; bytes are swapped for big-endian
// files, and the caller checks that enough bytes remain.
double readValue(std::string_view bytes, std::size_t pos, std::size_t width, bool bigEndian) {
    if (width == 4) {
        std::uint32_t raw;
        std::memcpy(&raw, bytes.data() + pos, 4);
        if (bigEndian)
            raw = __builtin_bswap32(raw);
        return double(std::bit_cast<float>(raw));
    }
    std::uint64_t raw;
    std::memcpy(&raw, bytes.data() + pos, 8);
    if (bigEndian)
        raw = __builtin_bswap64(raw);
    return std::bit_cast<double>(raw);
}

} // namespace

// The header is read up to EOFH: NoSpectralReg creates the regions, SpectralRegDef fills one by
// its 1-based number, and other lines become folder notes. Afterwards the values after 16 bytes
// plus 96 per region are read as one value per point, region by region.
void loadFromJapanSPEFile(TExperimentFolder& folder, const std::filesystem::path& fileName) {
    const std::string bytes = readFileBytes(fileName);
    const std::string_view all = bytes;
    folder.Title = fileTitle(fileName);
    std::vector<TXPSRegion*> regions;
    bool bigEndian = false;
    std::string key;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::string_view line = nextLine(all, pos);
        // An empty line stops the header early, and the missing EOFH then refuses the file.
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        // Keys are trimmed and lowercased; a line without a colon becomes all key with no values
        // and is skipped.
        key = asciiLower(trim(line.substr(0, colon)));
        if (key == "eofh")
            break;
        const StringList values = valuesOf(colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1));
        if (values.empty())
            continue;
        if (key == "nospectralreg") {
            const long long n = StrToInt64(values[0]);
            // Each region has 96 bytes of its own in the binary part: a count beyond the file is damage.
            if (n < 0 || n > (long long)(all.size() / 96))
                throw EOrdexaError("The file " + fileName.string() + " declares " + values[0] +
                                   " spectral regions but holds " + std::to_string(all.size()) + " bytes");
            for (long long k = 0; k < n; ++k)
                regions.push_back(static_cast<TXPSRegion*>(folder.addChild(std::make_unique<TXPSRegion>())));
        } else if (key == "platform") {
            // A "unix" platform means big-endian values.
            bigEndian = asciiLower(values[0]) == "unix";
        } else if (key == "spectralregdef" && values.size() >= 7) {
            const long long number = StrToInt64(values[0]);
            if (number < 1 || number > (long long)regions.size())
                throw EOrdexaError("SpectralRegDef of region " + values[0] + " in " + fileName.string() + ": the file has " +
                                   std::to_string(regions.size()) + " spectral regions");
            TXPSRegion& r = *regions[std::size_t(number - 1)];
            r.Title = values[2];
            const long long points = StrToInt64(values[4]);
            // A point takes at least 4 bytes: more points than bytes is a damaged header.
            if (points < 0 || points > (long long)(all.size() / 4))
                throw EOrdexaError("The file " + fileName.string() + " declares " + values[4] + " points for region " +
                                   values[0] + " but holds " + std::to_string(all.size()) + " bytes");
            r.EStep = StrToFloat(values[5]);
            r.EStart = StrToFloat(values[6]);
            if (values.size() > 7)
                r.EEnd = StrToFloat(values[7]);
            // X is set from the start and the step; Y is filled from the binary part later.
            r.DispData.setLen(int(points));
            r.DispData.fillX(r.EStart, r.EStep);
            r.DispData.setFullRange();
            r.Notes.emplace_back(line);
        } else {
            folder.Notes.emplace_back(line);
        }
    }
    // This is also thrown when the header runs to the end of the file without EOFH.
    if (key != "eofh")
        throw EOrdexaError("EOFH expected at the end of the file " + fileName.string());

    std::uint64_t total = 0;
    for (const TXPSRegion* r : regions)
        total += std::uint64_t(r->DispData.N());
    if (total == 0)
        throw EOrdexaError("No data found in " + fileName.string());
    const std::uint64_t skip = 16 + 96 * std::uint64_t(regions.size());
    // When no more than the skip remains, `pos` goes to the end and every value becomes 0.
    pos = std::uint64_t(all.size() - pos) > skip ? pos + std::size_t(skip) : all.size();
    const double left = double(all.size() - pos);
    const double P = double(total);
    // The width is whichever size makes the remaining bytes closest to the point count: 300 points
    // with 1200 bytes left gives 4, with 2400 bytes it gives 8.
    const std::size_t width = std::abs(left / 4 - P) < std::abs(left / 8 - P) ? 4 : 8;
    for (TXPSRegion* r : regions) {
        for (double& y : r->DispData.Y) {
            // Values beyond the end of the file become 0.
            if (all.size() - pos < width) {
                y = 0;
                continue;
            }
            y = readValue(all, pos, width, bigEndian);
            pos += width;
        }
        // In big-endian files 4 bytes follow each region's values and are skipped, or whatever
        // remains when fewer are left.
        if (bigEndian)
            pos += std::min<std::size_t>(4, all.size() - pos);
    }
}

// Matched by "SOFH" with case counted; the file is read into a new document folder.
FileFormat speFormat() {
    return {
        .name = "SPE",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "SOFH"); },
        .read = [](const FileProbe& p, bool) { return readIntoDocument(p.fileName, loadFromJapanSPEFile); },
        .openType = 12,
        .openCaption = "Japan SPE file",
        .patterns = "*.spe",
    };
}

} // namespace ordexa
