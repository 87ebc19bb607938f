// The binary body of a scan and the BINXPD file. Every size read from the data is checked against
// the bytes that are left and the grid limits before anything is allocated; a body that cannot be
// read completely is an error, never a half-filled scan.
#include "data/ItemBinary.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

namespace {

// Every binary scan file starts with these bytes. saveToFile writes them ahead of the body, and
// loadFromFile checks them to choose between the binary reader and the text reader.
constexpr std::string_view kMagic = "BINXPD";
// The smallest wave block: its tag and its count.
constexpr std::size_t kMinWaveBytes = 8;

// Reads one 32-bit count and rejects a negative one. The upper limits are left to each caller:
// checkGrid, the form list limit or the image size check.
std::int32_t readCount(BinaryReader& r, const char* what) {
    const std::int32_t n = r.readInt32();
    if (n < 0)
        throw EStreamError(std::string("Invalid ") + what + " count " + formatInt(n));
    return n;
}

// A spectrum stored with Y only: it takes X, note and fit coefficients of its template, as a copy of
// the template would, and its own Y and header values. Null for an absent spectrum.
std::unique_ptr<TWave> readYSpectrum(BinaryReader& r, const TWave* pattern) {
    auto wave = std::make_unique<TWave>();
    if (!wave->loadFromStream(r, false, true))
        return nullptr;
    // X is shared only when both spectra have the same number of points; with a different count
    // the spectrum keeps the X it was read with. Note, fit coefficients and color are taken from
    // the template in every case.
    if (pattern) {
        if (pattern->N() == wave->N())
            wave->X = pattern->X;
        wave->note = pattern->note;
        wave->fitCoefs = pattern->fitCoefs;
        wave->color = pattern->color;
    }
    return wave;
}

// Throws unless the grid is within the TXPD limits and the remaining bytes could hold one smallest
// wave block per entry, with a zero dimension counted as one. For example, with 1000 bytes left at
// most 125 entries fit, so 10 x 10 points in 2 regions (200 entries) is refused, while a 0 x 0 x 0
// grid needs no bytes.
void checkGrid(long long rows, long long points, long long regions, std::size_t bytesLeft) {
    if (rows * points > TXPD::maxGridPoints || rows * points * regions > TXPD::maxGridSpectra)
        throw EStreamError("The scan grid of " + formatInt(rows) + " x " + formatInt(points) +
                           " points and " + formatInt(regions) + " regions is too large");
    // Even empty rows and points must be paid for with bytes, so that a few bytes cannot ask for
    // millions of empty entries.
    const long long entries = std::max(rows, 1LL) * std::max(points, 1LL) * std::max(regions, 1LL);
    if ((rows > 0 || points > 0 || regions > 0) && (unsigned long long)entries > bytesLeft / kMinWaveBytes)
        throw EStreamError("The scan grid of " + formatInt(rows) + " x " + formatInt(points) +
                           " points and " + formatInt(regions) + " regions is larger than the data");
}

} // namespace

// Writes the fields in exactly the order loadFromStream reads them, so any change here must be
// mirrored there.
void TXPD::saveToStream(BinaryWriter& w) const {
    saveItemBlock(w);
    for (double v : {polStart, polEnd, polStep, polB, azStart, azEnd, azStep, azB})
        w.writeDouble(v);
    w.writeUInt8(std::uint8_t(typ));
    w.writeInt32(std::int32_t(frmData.size()));
    for (const TFrmValue& v : frmData)
        v.saveToStream(w);
    // The region count is not written: the reader takes it from the scan's own children. Each
    // child writes its display spectrum here, and a child that is not a region passes null.
    for (int r = 0; r < regionCount(); ++r) {
        const TXPSRegion* region = getRegion(r);
        TWave::saveToStream(w, region ? &region->DispData : nullptr, true, false);
    }

    const std::size_t calibRows = CalibWaves.size();
    const std::size_t calibRegions = calibRows ? CalibWaves[0].size() : 0;
    w.writeInt32(std::int32_t(calibRows));
    w.writeInt32(std::int32_t(calibRegions));
    // The first calibration row is written twice: first as full templates, then again with the
    // other rows as Y-only spectra that the reader lays over those templates.
    if (calibRows > 0)
        for (std::size_t j = 0; j < calibRegions; ++j)
            TWave::saveToStream(w, CalibWaves[0][j].get(), true, false);
    for (std::size_t i = 0; i < calibRows; ++i)
        for (std::size_t j = 0; j < calibRegions; ++j)
            TWave::saveToStream(w, getCalibWave(int(i), int(j)), false, true);

    // The sizes come from the first row and the first point, so the grid is written as a rectangle
    // of rows x points x regions.
    const std::size_t rows = Waves.size();
    const std::size_t points = rows ? Waves[0].size() : 0;
    const std::size_t regions = points ? Waves[0][0].size() : 0;
    w.writeInt32(std::int32_t(rows));
    w.writeInt32(std::int32_t(points));
    w.writeInt32(std::int32_t(regions));
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < points; ++j)
            for (std::size_t k = 0; k < regions; ++k)
                TWave::saveToStream(w, getWaveByIndex(int(j), int(i), int(k)), false, true);

    w.writeDouble(PizzaMin);
    w.writeDouble(PizzaMax);
    const std::size_t m = Pizza.size();
    const std::size_t n = m ? Pizza[0].size() : 0;
    w.writeInt32(std::int32_t(m));
    w.writeInt32(std::int32_t(n));
    // Each image row is written with the first row's width: a shorter row is padded with 0.0 and a
    // longer one is cut, so the reader can take m x n doubles.
    for (const auto& row : Pizza)
        for (std::size_t j = 0; j < n; ++j)
            w.writeDouble(j < row.size() ? row[j] : 0.0);
}

// The calibration spectra, point spectra and image are read into locals and moved in only at the
// end, so a throw keeps the old ones. The angles, type, form parameters and region display spectra
// are read before them and are already replaced by then.
void TXPD::loadFromStream(BinaryReader& r) {
    loadItemBlock(r);
    // The eight angle doubles and the type byte need 8 x 8 + 1 = 65 bytes, and these must be left
    // before any of them is read.
    r.requireAvailable(1, 65, "scan grid");
    polStart = r.readDouble();
    polEnd = r.readDouble();
    polStep = r.readDouble();
    polB = r.readDouble();
    azStart = r.readDouble();
    azEnd = r.readDouble();
    azStep = r.readDouble();
    azB = r.readDouble();
    const std::uint8_t kind = r.readUInt8();
    if (kind >= xpdTypCount)
        throw EStreamError("Unknown scan type " + formatInt(kind) + " (0 to 5 are known)");
    setType(TXPDTyp(kind));

    const std::int32_t params = readCount(r, "form parameter");
    if (params > TFrmValue::maxListLength)
        throw EStreamError("Invalid form parameter count " + formatInt(params));
    // Asks for 4 bytes per parameter up front, so a large count fails here and not partway through
    // the loop.
    r.requireAvailable(params, 4, "form parameters");
    // Parameters a file does not have keep their defaults; more than the program knows are kept.
    if (std::size_t(params) > frmData.size())
        frmData.resize(std::size_t(params));
    for (std::int32_t i = 0; i < params; ++i)
        frmData[std::size_t(i)] = TFrmValue::loadFromStream(r);

    // The number of display spectra read is the scan's current region count, not a value from the
    // file.
    const int regions = regionCount();
    for (int i = 0; i < regions; ++i) {
        TXPSRegion* region = getRegion(i);
        if (!region)
            throw EStreamError("Child " + formatInt(i) + " of a scan is not a region");
        region->DispData.loadFromStream(r, true, false);
    }

    const std::int32_t calibRows = readCount(r, "calibration row");
    const std::int32_t calibRegions = readCount(r, "calibration region");
    // Calibration spectra form one row per calibration row and one column per region, so the grid
    // is checked with a single point per row.
    checkGrid(calibRows, 1, calibRegions, r.remaining());
    std::vector<WaveList> calib(static_cast<std::size_t>(calibRows));
    for (auto& row : calib)
        row.resize(std::size_t(calibRegions));
    if (calibRows > 0)
        for (std::int32_t j = 0; j < calibRegions; ++j)
            calib[0][std::size_t(j)] = TWave::createFromStream(r, true, false);
    for (std::int32_t i = 0; i < calibRows; ++i)
        for (std::int32_t j = 0; j < calibRegions; ++j) {
            auto& slot = calib[std::size_t(i)][std::size_t(j)];
            // A row-0 entry whose template was read is replaced by its Y-only spectrum built on
            // that template, and an absent Y spectrum leaves the entry empty. Other rows use their
            // column's row-0 template, which may be null.
            if (i == 0 && slot) {
                auto y = readYSpectrum(r, slot.get());
                if (!y)
                    slot.reset();
                else
                    slot = std::move(y);
            } else {
                slot = readYSpectrum(r, calib[0][std::size_t(j)].get());
            }
        }

    const std::int32_t rows = readCount(r, "polar row");
    const std::int32_t points = readCount(r, "azimuth point");
    const std::int32_t pointRegions = readCount(r, "point region");
    checkGrid(rows, points, pointRegions, r.remaining());
    std::vector<std::vector<WaveList>> waves(static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i) {
        auto& row = waves[std::size_t(i)];
        row.resize(std::size_t(points));
        for (std::int32_t j = 0; j < points; ++j) {
            auto& point = row[std::size_t(j)];
            point.resize(std::size_t(pointRegions));
            for (std::int32_t k = 0; k < pointRegions; ++k) {
                const TXPSRegion* region = getRegion(k);
                // Point spectrum k takes the display spectrum of region k as its template; an
                // index with no region gets none.
                point[std::size_t(k)] = readYSpectrum(r, region ? &region->DispData : nullptr);
            }
        }
    }

    PizzaMin = r.readDouble();
    PizzaMax = r.readDouble();
    const std::int32_t m = readCount(r, "image row");
    const std::int32_t n = readCount(r, "image column");
    // As in checkGrid, a row of zero columns still counts as one double. With 100 bytes left only
    // 12 doubles fit, so a 4 x 4 image (16 doubles) is refused, and so is 13 x 0.
    if (m > 0 && (long long)m * std::max(n, 1) > (long long)(r.remaining() / 8))
        throw EStreamError("The image buffer of " + formatInt(m) + " x " + formatInt(n) +
                           " is larger than the data");
    std::vector<std::vector<double>> pizza(static_cast<std::size_t>(m));
    for (auto& row : pizza) {
        row.resize(std::size_t(n));
        for (double& v : row)
            v = r.readDouble();
    }

    // Reached only when every block was read, so the three members change together.
    CalibWaves = std::move(calib);
    Waves = std::move(waves);
    Pizza = std::move(pizza);
}

// A binary save builds the whole body in memory before writeFileAtomic, and its library errors are
// rethrown as EFileError with a leading context line. The scan's own path is set only after a save
// that returned, and never for a path that contains autosave in any letter case.
void TXPD::saveToFile(const std::filesystem::path& fileName, TSaveForm form) {
    if (form == TSaveForm::binary) {
        std::string bytes;
        try {
            BinaryWriter w;
            w.writeBytes(kMagic);
            saveToStream(w);
            bytes = w.take();
            writeFileAtomic(fileName, bytes);
        } catch (const EOrdexaError& e) {
            throw EFileError("Error during saving to binary\r\n" + e.message());
        }
    } else {
        saveToTxtFile(fileName);
    }
    if (asciiLower(fileName.string()).find("autosave") == std::string::npos)
        this->fileName = fileName;
}

// The prefix is checked on the raw bytes, so input shorter than the prefix fails the same way. Any
// library error raised while reading is rethrown with a leading context line.
void TXPD::loadFromBinaryBytes(std::string_view bytes) {
    try {
        if (bytes.substr(0, kMagic.size()) != kMagic)
            throw EStreamError("not a binary scan file");
        BinaryReader r(bytes);
        r.seek(kMagic.size());
        loadFromStream(r);
    } catch (const EOrdexaError& e) {
        throw EOrdexaError("Error during loading from binary\r\n" + e.message());
    }
}

void TXPD::loadFromBinaryFile(const std::filesystem::path& fileName) {
    loadFromBinaryBytes(readFileBytes(fileName));
}

void TXPD::loadFromFile(const std::filesystem::path& fileName) {
    const std::string bytes = readFileBytes(fileName);
    // The file is read once to look at its prefix. A binary file is parsed from those bytes, while
    // the text reader opens the file again by name.
    if (bytes.compare(0, kMagic.size(), kMagic) == 0)
        loadFromBinaryBytes(bytes);
    else
        loadFromTxtFile(fileName);
}

} // namespace ordexa
