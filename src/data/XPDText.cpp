// The [XPD] text block: writing it into a document's lines or straight into a file, and reading it from
// a document's lines or from a file's bytes. A stand-alone scan file is mostly point spectra (tens of
// thousands of sections of a few hundred numbers each), so files are read and written a section at a
// time instead of as one list of lines.
#include "data/DocumentFile.h"
#include "data/ItemSections.h"
#include "data/LoadOptions.h"
#include "data/ScanPointSpectra.h"
#include "support/Progress.h"
#include "data/XPD.h"
#include "data/PointTextCache.h"
#include "data/XPSRegion.h"
#include "waves/WaveTextForm.h"
#include "support/DateTime.h"
#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextEscape.h"
#include "support/TextLineCursor.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ordexa {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

bool isInterpolated(const TWave& w) {
    return equalsNoCase(trim(w.note), "interpolated");
}

const char* const kQuantityNames[] = {"excitation energy", "PM", "PG", "Cff"};

// The header key of a block whose point spectra are kept by the container around the text.
constexpr std::string_view kPointSpectraKey = "PointSpectra";
constexpr std::string_view kPointSpectraOutside = "outside";

// --- writing -------------------------------------------------------------------------------------------

// Where the block's lines go: straight into a document's list, or, for a file, into bytes with CR LF
// after every line (flushed a section at a time so that the list stays short).
struct BlockOut {
    StringList& lines;
    std::string* bytes = nullptr;

    void flush() {
        if (!bytes)
            return;
        for (const std::string& line : lines) {
            bytes->append(line);
            bytes->append("\r\n");
        }
        lines.clear();
    }
};

void writeBlock(const TXPD& x, BlockOut& out) {
    SectionWriter w(out.lines);
    w.header("XPD");
    w.text("Title", x.Title);
    w.integer("type", int(x.typ));
    w.real("azStart", x.azStart);
    w.real("azEnd", x.azEnd);
    w.real("azStep", x.azStep);
    w.real("azBS", x.azB);
    w.real("polStart", x.polStart);
    w.real("polEnd", x.polEnd);
    w.real("polStep", x.polStep);
    w.real("polBS", x.polB);
    w.integer("regionCount", x.regionCount());
    w.notes("notes", x.Notes);
    w.real("timeStart", x.TimeStart);
    w.real("timeEnd", x.TimeEnd);
    w.text("azTitle", x.AzTitle);
    w.text("polTitle", x.PolTitle);
    for (int i = 0; i < frmCount; ++i)
        w.text("frm_" + formatInt(i), x.getFrmVar(i).toText());
    for (int i = 0; i < 9; ++i)
        w.text("prm" + formatInt(i + 1), x.getFrmVar(frPrm1 + i).toText());
    if (x.typ == rtMC1D || x.typ == rtTS)
        w.integer("SeqN", x.getWaveCount(0));
    const bool spectraOutside = ScanSpectraOutsideScope::active();
    if (spectraOutside)
        w.text(kPointSpectraKey, kPointSpectraOutside);
    w.raw("[XPS]");
    w.text("Title", x.Title);

    const bool withX = x.pointsCarryX();
    for (int r = 0; r < x.regionCount(); ++r) {
        const TXPSRegion* region = x.getRegion(r);
        if (!region) {
            x.child(std::size_t(r))->saveToStringList(out.lines);
            continue;
        }
        region->saveToStringList(out.lines, false);
        if (withX)
            continue;
        w.raw("[XPD XData]");
        region->DispData.saveToStringList(out.lines, true, false, false, true);
        if (const TWave* calib = x.getCalibWave(0, r)) {
            w.raw("[Calib XData]");
            calib->saveToStringList(out.lines, true, false, false, true);
        }
    }
    w.raw("[XPD YData]");
    out.flush();

    for (std::size_t i = 0; i < x.CalibWaves.size(); ++i)
        for (std::size_t j = 0; j < x.CalibWaves[i].size(); ++j)
            if (const TWave* wave = x.CalibWaves[i][j].get()) {
                w.raw("[calib pol_" + formatInt((long long)i) + "_reg_" + formatInt((long long)j) + "]");
                wave->saveToStringList(out.lines, withX, true, true, true);
                out.flush();
            }
    std::string name;
    TPointTextCache* cache = TPointTextCache::current();
    for (std::size_t i = 0; i < x.Waves.size(); ++i)
        for (std::size_t j = 0; j < x.Waves[i].size(); ++j)
            for (std::size_t k = 0; k < x.Waves[i][j].size(); ++k) {
                const TWave* wave = x.Waves[i][j][k].get();
                // Interpolated points of angle maps are rebuilt on reading.
                if (!wave || (x.typ == rtAcq && wave->fitCoefs.empty() && isInterpolated(*wave)))
                    continue;
                name = "[pol_";
                name += formatInt((long long)i);
                name += "_az_";
                name += formatInt((long long)j);
                name += "_reg_";
                name += formatInt((long long)k);
                name += ']';
                w.raw(name);
                if (spectraOutside)
                    wave->saveOtherDataToStringList(out.lines);
                else if (cache)
                    out.lines.push_back(cache->lend(x, i, j, k, *wave, withX));
                else
                    wave->saveToStringList(out.lines, withX, true, true, true);
                out.flush();
            }
    w.end("XPD");
    out.flush();
}

// --- reading -------------------------------------------------------------------------------------------

// The spectrum sections of a block, a line at a time, from a document's lines or from a file's text.
class LineCursor {
public:
    virtual ~LineCursor() = default;
    virtual bool atEnd() const = 0;
    virtual std::string_view current() const = 0;
    // 0-based number of the current line in the whole text.
    virtual int number() const = 0;
    virtual void next() = 0;
    // Reads a wave's text form from the current line on; the cursor ends on the first line after it.
    virtual void readWave(TWave& wave, bool Xdata, bool Ydata, bool OtherData) = 0;
    // Reads only the "#" lines of a wave's text form; true when they set its range.
    virtual bool readWaveOtherData(TWave& wave) = 0;

    // Moves to the next line that starts with "[" (or the end).
    void skipToSection() {
        while (!atEnd() && !startsWith(current(), "["))
            next();
    }
};

class ListCursor : public LineCursor {
public:
    ListCursor(const StringList& lines, int& line) : lines_(lines), line_(line) {}
    bool atEnd() const override { return line_ < 0 || std::size_t(line_) >= lines_.size(); }
    std::string_view current() const override {
        return atEnd() ? std::string_view() : lines_[std::size_t(line_)];
    }
    int number() const override { return line_; }
    void next() override { ++line_; }
    void readWave(TWave& wave, bool Xdata, bool Ydata, bool OtherData) override {
        std::size_t pos = std::size_t(line_);
        try {
            wave.loadFromStringList(lines_, pos, Xdata, Ydata, OtherData);
        } catch (...) {
            line_ = int(pos);
            throw;
        }
        line_ = int(pos);
    }
    bool readWaveOtherData(TWave& wave) override {
        std::size_t pos = std::size_t(line_);
        const bool rangeRead = wave.loadOtherDataFromStringList(lines_, pos);
        line_ = int(pos);
        return rangeRead;
    }

private:
    const StringList& lines_;
    int& line_;
};

// The lines of a text in memory; a wave is read where it stands in the text.
class TextCursor final : public LineCursor {
public:
    explicit TextCursor(std::string_view text) : lines_(text) {}
    bool atEnd() const override { return lines_.atEnd(); }
    std::string_view current() const override { return lines_.current(); }
    int number() const override { return lines_.number(); }
    void next() override { lines_.next(); }
    void readWave(TWave& wave, bool Xdata, bool Ydata, bool OtherData) override {
        readWaveTextForm(wave, lines_, Xdata, Ydata, OtherData);
    }
    bool readWaveOtherData(TWave& wave) override { return ordexa::readWaveOtherData(wave, lines_); }

private:
    TextLineCursor lines_;
};

// Parses "[pol_3_az_5_reg_0]" or "[calib pol_3_reg_0]"; false for anything that is neither.
// Throws "Invalid section name: " when the name has the right start but not the right fields.
bool parseSectionName(std::string_view line, bool& calib, int& p, int& a, int& r) {
    calib = startsWith(line, "[calib pol_");
    if (!calib && !startsWith(line, "[pol_"))
        return false;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == '_') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    auto invalid = [&]() { return EOrdexaError("Invalid section name: " + std::string(line)); };
    std::size_t next = 2;
    if (fields.size() < 4 || !tryParseInt(fields[1], p))
        throw invalid();
    a = 0;
    if (!calib) {
        if (fields[2] != "az" || fields.size() < 6 || !tryParseInt(fields[3], a))
            throw invalid();
        next = 4;
    }
    if (fields[next] != "reg" || next + 1 >= fields.size())
        throw invalid();
    std::string_view last = fields[next + 1];
    const std::size_t close = last.find(']');
    if (close == std::string_view::npos || !tryParseInt(last.substr(0, close), r))
        throw invalid();
    return true;
}

class BlockReader {
public:
    explicit BlockReader(TXPD& x) : x_(x), options_(currentLoadOptions()) {}

    // The header and the regions, up to the "[XPD YData]" line.
    void readHead(const StringList& s, int& line);
    // From the "[XPD YData]" line (when the cursor is on it) to the end of the block.
    void readSpectra(LineCursor& cursor);
    // What follows the last part that was read.
    void finish(LineCursor& cursor);

private:
    void readHeaderKeys(const StringList& s, int& line);
    double finalPolAngle(int p) const {
        return x_.polStep < 0 ? x_.polEnd - p * x_.polStep : x_.polStart + p * x_.polStep;
    }
    void nameCisPoint(TWave& w, int a) const;
    // A point section of a block whose spectra are outside: its "#" lines from the text, its numbers
    // from the source.
    void readOutsidePoint(LineCursor& cursor, TWave& wave, int p, int a, int r, bool withX);

    TXPD& x_;
    const ILoadOptions& options_;
    int regionCount_ = 0;
    IScanPointSpectra* spectraSource_ = nullptr;
    bool spectraOutside_ = false;
    std::vector<double> pointX_, pointY_;
};

void BlockReader::readHeaderKeys(const StringList& s, int& line) {
    SectionKeys keys = readKeyLines(s, line);
    const int after = line;
    for (std::size_t i = 0; i < keys.entries.size(); ++i) {
        const std::string& key = keys.entries[i].first;
        const std::string& value = keys.entries[i].second;
        line = keys.lineOf[i];
        if (key == "Title")
            x_.Title = value;
        else if (key == "Notes" || key == "notes")
            x_.Notes = stringToLines(value);
        else if (key == "azStart")
            x_.azStart = parseRealValue(value);
        else if (key == "azEnd")
            x_.azEnd = parseRealValue(value);
        else if (key == "azStep")
            x_.azStep = parseRealValue(value);
        else if (key == "azBS")
            x_.azB = parseRealValue(value);
        else if (key == "polStart")
            x_.polStart = parseRealValue(value);
        else if (key == "polEnd")
            x_.polEnd = parseRealValue(value);
        else if (key == "polStep")
            x_.polStep = parseRealValue(value);
        else if (key == "polBS")
            x_.polB = parseRealValue(value);
        else if (key == "regionCount")
            regionCount_ = parseIntValue(value);
        else if (key == "timeStart")
            x_.TimeStart = parseRealValue(value);
        else if (key == "timeEnd")
            x_.TimeEnd = parseRealValue(value);
        else if (key == "SeqN")
            x_.SeqN = parseIntValue(value);
        else if (key == kPointSpectraKey)
            spectraOutside_ = value == kPointSpectraOutside;
        else if (key == "azTitle")
            x_.AzTitle = value;
        else if (key == "polTitle")
            x_.PolTitle = value;
        else if (key == "type") {
            const int t = parseIntValue(value);
            if (t < 0 || t >= xpdTypCount)
                throw EOrdexaError("Unknown scan type " + formatInt(t) + " (0 to 5 are known)");
            x_.setType(TXPDTyp(t));
        } else if (key.size() == 4 && startsWith(key, "prm") && key[3] >= '1' && key[3] <= '9')
            x_.setFrmVar(frPrm1 + (key[3] - '1'), TFrmValue(value));
        else if (startsWith(key, "frm_") && options_.loadXPDFormData()) {
            // Only the parameters the program has; a number beyond them is ignored like an unknown key.
            int n = -1;
            if (tryParseInt(std::string_view(key).substr(4), n) && n >= 0 && n < int(x_.frmData.size()))
                x_.setFrmVar(n, TFrmValue(value));
        }
    }
    line = after;
    // Files of older versions name the monochromator map's axes the other way round than it is
    // measured: rows are PG positions, points PM positions.
    if (x_.typ == rtMC && x_.PolTitle == "PM" && x_.AzTitle == "PG") {
        x_.PolTitle = TXPD::mcPolarQuantity;
        x_.AzTitle = TXPD::mcAzimuthQuantity;
    }
}

void BlockReader::readHead(const StringList& s, int& line) {
    if (!lineIs(s, line, "[xpd]"))
        throw EOrdexaError("not XPD file");
    x_.modified = false;
    ++line;
    readHeaderKeys(s, line);
    currentProgress().ProgressCaption(x_.Title);
    if (lineIs(s, line, "[xps]")) {
        ++line;
        while (line < int(s.size()) && !startsWith(s[std::size_t(line)], "["))
            ++line;
    }
    if (regionCount_ < 0 || regionCount_ > TXPD::maxRegions)
        throw EOrdexaError("Invalid regionCount " + formatInt(regionCount_));
    if (x_.CalibWaves.empty())
        x_.CalibWaves.resize(1);
    x_.CalibWaves[0].resize(std::size_t(regionCount_));
    for (int r = 0; r < regionCount_; ++r) {
        if (!lineIs(s, line, "[region]"))
            throw EOrdexaError("\"[Region]\" excepted at line " + formatInt(line + 1));
        auto* region = static_cast<TXPSRegion*>(x_.addChild(std::make_unique<TXPSRegion>()));
        region->loadFromStringList(s, line);
        ListCursor cursor(s, line);
        if (lineIs(s, line, "[xpd xdata]")) {
            ++line;
            cursor.readWave(region->DispData, true, false, true);
        }
        if (lineIs(s, line, "[calib xdata]")) {
            ++line;
            auto calib = std::make_unique<TWave>();
            cursor.readWave(*calib, true, false, true);
            x_.CalibWaves[0][std::size_t(r)] = std::move(calib);
        }
    }
}

void BlockReader::nameCisPoint(TWave& w, int a) const {
    if (!w.note.empty())
        return;
    const double energy = x_.getAzAngle(a);
    if (std::isnan(energy))
        return;
    w.note = "#" + formatInt(a + 1) + ": E=" + formatGeneral(energy, 8);
    const double quantity = roundHalfEven(x_.polB);
    if (quantity != 0 && quantity >= 1 && quantity <= 3)
        w.note += std::string(", ?") + kQuantityNames[int(quantity)] +
                  "?=" + formatGeneral(x_.polStart + a * x_.polStep, 15);
}

void BlockReader::readOutsidePoint(LineCursor& cursor, TWave& wave, int p, int a, int r, bool withX) {
    const bool rangeRead = cursor.readWaveOtherData(wave);
    if (!spectraSource_->fillPoint(p, a, r, withX, pointX_, pointY_))
        throw EOrdexaError("The spectrum of point " + formatInt(p) + ", " + formatInt(a) + " of region " +
                           formatInt(r + 1) + " is missing from the file");
    // As the text form's reader sizes them: Y as read, X with as many points.
    if (withX)
        wave.X.assign(pointX_.begin(), pointX_.end());
    else
        wave.X.resize(pointY_.size(), 0.0);
    wave.Y.assign(pointY_.begin(), pointY_.end());
    if (!rangeRead && wave.N() > 0)
        wave.setFullRange();
}

void BlockReader::readSpectra(LineCursor& cursor) {
    if (cursor.atEnd() || !equalsNoCase(cursor.current(), "[XPD YData]"))
        return;
    cursor.next();
    if (spectraOutside_) {
        spectraSource_ = ScanSpectraSourceScope::current();
        if (!spectraSource_)
            throw EOrdexaError("The point spectra of this scan are kept outside its text, in the file it "
                               "came from; open that file instead");
        spectraSource_->beginScan(x_);
    }
    const int regions = x_.regionCount();
    if (x_.SeqN < 0)
        throw EOrdexaError("Invalid SeqN " + formatInt(x_.SeqN));
    const int azCount = x_.azCount();
    const int polCount = x_.polCount();
    // The calibration templates of row 0 were read with the regions.
    TXPD::WaveList calibTemplates = std::move(x_.CalibWaves[0]);
    x_.sizeGrid(polCount, azCount, regions);
    for (std::size_t r = 0; r < calibTemplates.size() && r < std::size_t(regions); ++r)
        x_.CalibWaves[0][r] = std::move(calibTemplates[r]);

    // A point spectrum starts as a copy of its region's spectrum without the Y, which the point's own
    // numbers replace: copying the region's Y only to drop it again, for every point, was a good part
    // of reading a large scan. (Until the point is read the copy has its X but no Y.)
    std::vector<TWave> pointStarts(static_cast<std::size_t>(regions));
    for (int r = 0; r < regions; ++r)
        if (const TXPSRegion* region = x_.getRegion(r)) {
            TWave& start = pointStarts[std::size_t(r)];
            start = region->DispData;
            start.Y = {};
        }

    const bool withX = x_.pointsCarryX();
    const double expected = double(polCount) * regions * (azCount + 1);
    IProgress& progress = currentProgress();
    long long sections = 0;
    while (!cursor.atEnd()) {
        bool calib = false;
        int p = 0, a = 0, r = 0;
        if (!parseSectionName(cursor.current(), calib, p, a, r))
            break;
        cursor.next();
        if (++sections % 10 == 0 &&
            isUserBreak(progress.FitEvent(std::min(100.0, 100.0 * sections / expected))))
            throw EUserBreak("User break, file not loaded!");
        const int fileP = p;
        if (x_.polStep < 0)
            p = polCount - 1 - p;
        const bool inside = calib ? (p >= 0 && p < polCount && r >= 0 && r < regions)
                                  : x_.getWaveCount(p) > a && a >= 0 && r >= 0 && r < regions;
        if (!inside) {
            // A section beyond the grid is passed over; the rest of the block is still read.
            cursor.skipToSection();
            continue;
        }
        if (calib) {
            auto wave = TWave::createCopy(x_.getCalibWave(0, r));
            cursor.readWave(*wave, withX, true, true);
            x_.CalibWaves[std::size_t(p)][std::size_t(r)] = std::move(wave);
            continue;
        }
        auto wave = TWave::createCopy(&pointStarts[std::size_t(r)]);
        if (spectraSource_)
            readOutsidePoint(cursor, *wave, fileP, a, r, withX);
        else
            cursor.readWave(*wave, withX, true, true);
        const double azAngle = x_.getAzAngle(a);
        if (!std::isnan(azAngle))
            wave->Az = azAngle;
        wave->Pol = finalPolAngle(p);
        if (x_.typ == rtCIS)
            nameCisPoint(*wave, a);
        x_.Waves[std::size_t(p)][std::size_t(a)][std::size_t(r)] = std::move(wave);
    }
}

void BlockReader::finish(LineCursor& cursor) {
    // Lines that are no section are passed over, so that the end line is found and a document around
    // the scan goes on after it.
    cursor.skipToSection();
    if (!cursor.atEnd() && equalsNoCase(cursor.current(), "[endxpd]"))
        cursor.next();
    if (x_.polStep < 0) {
        x_.polStep = -x_.polStep;
        std::swap(x_.polStart, x_.polEnd);
    }
    const TXPD* shown = options_.copyXPDFormData() ? options_.displayedScan() : nullptr;
    if (shown && shown != &x_) {
        const std::size_t n = std::min<std::size_t>(frmCount, shown->frmData.size());
        if (x_.frmData.size() < n)
            x_.frmData.resize(n);
        std::copy(shown->frmData.begin(), shown->frmData.begin() + std::ptrdiff_t(n), x_.frmData.begin());
        const int r = std::clamp(x_.getFrmInt(frReg), 0, std::max(0, x_.regionCount() - 1));
        x_.setFrmVar(frReg, TFrmValue(r));
    }
    const int a = x_.getFrmInt(frAz);
    const int p = x_.getFrmInt(frPol);
    for (int r = 0; r < x_.regionCount(); ++r)
        if (const TWave* point = x_.getWaveByIndex(a, p, r))
            if (TXPSRegion* region = x_.getRegion(r))
                region->DispData = *point;
    x_.setFrmData();
    // Every region's interpolated points without fits were left out on writing; they come back.
    // A point the file holds (one with fit coefficients) is kept as it was stored.
    x_.reinterpolate(0, true);
}

std::string loadError(const TXPD& x, int line, const std::string& message) {
    return "Error loading xpd \"" + x.Title + "\" near line " + formatInt(line + 1) + ":\r\n" + message;
}

} // namespace

void TXPD::saveToStringList(StringList& s) const {
    BlockOut out{s};
    writeBlock(*this, out);
}

void TXPD::loadFromStringList(const StringList& s, int& fromLine) {
    BlockReader reader(*this);
    try {
        reader.readHead(s, fromLine);
        ListCursor cursor(s, fromLine);
        reader.readSpectra(cursor);
        reader.finish(cursor);
    } catch (const EUserBreak& e) {
        throw EUserBreak(loadError(*this, fromLine, e.message()));
    } catch (const EOrdexaError& e) {
        throw EOrdexaError(loadError(*this, fromLine, e.message()));
    }
}

void TXPD::saveToTxtFile(const std::filesystem::path& fileName) {
    StringList lines;
    std::string bytes;
    BlockOut out{lines, &bytes};
    writeBlock(*this, out);
    writeFileAtomic(fileName, bytes);
    modified = false;
}

void TXPD::loadFromTxtFile(const std::filesystem::path& fileName) {
    std::string text = decodeText(readFileBytes(fileName));
    TimeStart = fileDateTime(fileName);
    loadFromText(text);
}

void TXPD::loadFromText(std::string_view text) {
    TextCursor cursor(text);
    // The header and the regions are short: they are read as a list of lines, the spectra from the text.
    StringList head;
    while (!cursor.atEnd() && !equalsNoCase(cursor.current(), "[XPD YData]")) {
        head.emplace_back(cursor.current());
        cursor.next();
    }
    BlockReader reader(*this);
    int line = 0;
    try {
        reader.readHead(head, line);
        if (std::size_t(line) < head.size()) {
            // The head ended early: the block ends here.
            ListCursor rest(head, line);
            reader.finish(rest);
            return;
        }
        reader.readSpectra(cursor);
        reader.finish(cursor);
    } catch (const EUserBreak& e) {
        throw EUserBreak(
            loadError(*this, std::size_t(line) < head.size() ? line : cursor.number(), e.message()));
    } catch (const EOrdexaError& e) {
        throw EOrdexaError(
            loadError(*this, std::size_t(line) < head.size() ? line : cursor.number(), e.message()));
    }
}

} // namespace ordexa
