// The [Region] text section with its [Fit], [Data] and [AcqData] sub-sections, and the region file.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/CrossSections.h"
#include "data/DocumentFile.h"
#include "data/ItemSections.h"
#include "data/LensModes.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextEscape.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

// The keys of the [Region] section in the order they are written. Loading takes them in any order
// and passes over keys it does not know; one table for both, so no key is saved and not read back.
using RegionField = std::variant<std::monostate, std::string TXPSRegion::*, StringList TXPSRegion::*,
                                 double TXPSRegion::*, int TXPSRegion::*, bool TXPSRegion::*>;

struct RegionKey {
    std::string_view name;
    RegionField field; // monostate: the number of child items, which the reader needs first
    // For a text field stored in more than one form: the form kept in memory.
    std::string (*fromText)(std::string_view) = nullptr;
};

const std::vector<RegionKey>& regionKeys() {
    using R = TXPSRegion;
    static const std::vector<RegionKey> keys = {
        {"Title", &R::Title},
        {"Notes", &R::Notes},
        {"timeStart", &R::TimeStart},
        {"timeEnd", &R::TimeEnd},
        {"Color", &R::color},
        {"ItemCount", std::monostate{}},
        {"Start", &R::EStart},
        {"End", &R::EEnd},
        {"Dwell", &R::Dwell},
        {"DwellSmart", &R::DwellSmart},
        {"PassEn", &R::EPass},
        {"ExcitEn", &R::EExcit},
        {"Step", &R::EStep},
        {"Sweeps", &R::Sweeps},
        {"NumOfPointSets", &R::NSets},
        {"AxisBindingEn", &R::AxisBind},
        {"Smart", &R::Smart},
        {"WF", &R::WF},
        {"AxisConvUsesWF", &R::AxisConvUsesWF},
        {"Udet", &R::UDet},
        {"LensMode", &R::Mode, lensModeFromText}, // a number in older files
        {"UseMonochromator", &R::UseMono},
        {"Level", &R::Level},
        {"Cross", &R::Cross},
        {"Asym", &R::Asym},
        {"ChargeShift", &R::Shift},
        {"AreaMult", &R::AreaMult},
    };
    return keys;
}

// Keys compare exactly, as they always have.
const RegionKey* findRegionKey(std::string_view name) {
    for (const RegionKey& key : regionKeys())
        if (key.name == name)
            return &key;
    return nullptr;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang 14 (the fuzzing build) deduces aggregates only with the guide.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

void writeKey(SectionWriter& w, const TXPSRegion& r, const RegionKey& key) {
    std::visit(Overloaded{
                   [&](std::monostate) { w.integer(key.name, (long long)r.childCount()); },
                   [&](std::string TXPSRegion::*f) { w.text(key.name, r.*f); },
                   [&](StringList TXPSRegion::*f) { w.notes(key.name, r.*f); },
                   [&](double TXPSRegion::*f) { w.real(key.name, r.*f); },
                   [&](int TXPSRegion::*f) { w.integer(key.name, r.*f); },
                   [&](bool TXPSRegion::*f) { w.boolean(key.name, r.*f); },
               },
               key.field);
}

// A value that does not convert throws with the reader still on its line.
void readKey(TXPSRegion& r, const RegionKey& key, std::string_view value, int& itemCount) {
    std::visit(Overloaded{
                   [&](std::monostate) { itemCount = parseIntValue(value); },
                   [&](std::string TXPSRegion::*f) {
                       r.*f = key.fromText ? key.fromText(value) : std::string(value);
                   },
                   [&](StringList TXPSRegion::*f) { r.*f = stringToLines(value); },
                   [&](double TXPSRegion::*f) { r.*f = parseRealValue(value); },
                   [&](int TXPSRegion::*f) { r.*f = parseIntValue(value); },
                   [&](bool TXPSRegion::*f) { r.*f = parseBoolValue(value); },
               },
               key.field);
}

} // namespace

void TXPSRegion::saveToStringList(StringList& s, bool saveData) const {
    SectionWriter w(s);
    w.header("Region");
    for (const RegionKey& key : regionKeys())
        writeKey(w, *this, key);
    if (fitcurve.peakCount() > 0) {
        w.raw("[Fit]");
        fitcurve.saveToStringList(s);
    }
    if (saveData) {
        w.raw("[Data]");
        // Without a fit model the display data carry no fit coefficients.
        if (fitcurve.peakCount() == 0 && !DispData.fitCoefs.empty()) {
            TWave data(DispData);
            data.fitCoefs.clear();
            data.saveToStringList(s, true, true, true, true);
        } else
            DispData.saveToStringList(s, true, true, true, true);
        if (AcqRec) {
            w.raw("[AcqData]");
            saveAcqToStringList(s, *AcqRec);
        }
    }
    writeChildSections(s, *this);
    w.end("Region");
}

void TXPSRegion::saveAcqToStringList(StringList& s, const TAcqRecord& acq) const {
    saveAcqRecordLines(s, acq, ChannelCalib);
}

void TXPSRegion::loadAcqFromStringList(const StringList& s, int& fromLine, TAcqRecord& acq) {
    std::size_t line = std::size_t(std::max(fromLine, 0));
    try {
        loadAcqRecordLines(s, line, acq, ChannelCalib);
    } catch (...) {
        fromLine = int(line);
        throw;
    }
    fromLine = int(line);
}

namespace {

bool startsWithBracket(const std::string& line) {
    return !line.empty() && line[0] == '[';
}

// Takes the lens mode out of a note line "region.analyzer_lens = name" (the first such line).
void takeLensModeFromNotes(StringList& notes, std::string& mode) {
    static constexpr std::string_view prefix = "region.analyzer_lens";
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        if (it->size() < prefix.size() || !sameText(std::string_view(*it).substr(0, prefix.size()), prefix))
            continue;
        const std::size_t eq = it->find('=');
        mode = eq == std::string::npos ? std::string() : trim(std::string_view(*it).substr(eq + 1));
        notes.erase(it);
        return;
    }
}

} // namespace

void TXPSRegion::loadFromStringList(const StringList& s, int& fromLine) {
    int& line = fromLine;
    try {
        expectHeader(s, line, "[region]", "not Region section");
        ++line;
        int itemCount = 0;
        bool dwellRead = false;
        bool dwellSmartRead = false;
        for (; line < int(s.size()); ++line) {
            const std::string& raw = s[std::size_t(line)];
            std::string unprotected;
            if (isProtectedLine(raw))
                unprotected = unprotectLine(raw);
            else if (startsWithBracket(raw))
                break;
            const std::string_view text = isProtectedLine(raw) ? std::string_view(unprotected) : raw;
            const std::size_t eq = text.find('=');
            const std::string_view key = text.substr(0, eq);
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);
            if (const RegionKey* known = findRegionKey(key)) {
                readKey(*this, *known, value, itemCount);
                dwellRead = dwellRead || known->name == "Dwell";
                dwellSmartRead = dwellSmartRead || known->name == "DwellSmart";
            }
        }
        // Files from before the smart dwell had one dwell for both modes.
        if (dwellRead && !dwellSmartRead)
            DwellSmart = Dwell;

        if (Level.empty()) {
            Level = StrToLevel(Title);
            if (!Level.empty())
                findCross(Level, EExcit, Cross, Asym);
        }

        if (lineIs(s, line, "[fit]")) {
            ++line;
            const TAxis axis = AxisBind ? axisBind : axisKin;
            // A composite background takes the model's axis: the region's own.
            fitcurve.axis = axis;
            fitcurve.loadFromStringList(s, line, nullptr, false, axis);
        }
        if (lineIs(s, line, "[data]")) {
            std::size_t pos = std::size_t(line) + 1;
            try {
                DispData.loadFromStringList(s, pos, true, true, true);
            } catch (...) {
                line = int(pos);
                throw;
            }
            line = int(pos);
        }
        if (lineIs(s, line, "[acqdata]")) {
            ++line;
            if (!AcqRec)
                AcqRec = std::make_unique<TAcqRecord>();
            loadAcqFromStringList(s, line, *AcqRec);
        }
        takeLensModeFromNotes(Notes, Mode);
        readChildSections(s, line, itemCount, *this);
        consumeEnd(s, line, "[endregion]");
    } catch (const EDocumentEndsEarly&) {
        throw;
    } catch (const std::exception& e) {
        throw EOrdexaError("Error loading region \"" + Title + "\" near line " + formatInt(line + 1) +
                           ":\r\n" + e.what());
    }
}

void TXPSRegion::saveToTxtFile(const std::filesystem::path& fileName) const {
    StringList lines;
    saveToStringList(lines, true);
    saveDocumentLines(fileName, lines);
}

void TXPSRegion::loadFromTxtFile(const std::filesystem::path& fileName) {
    StringList lines;
    LoadStringList(lines, fileName);
    int line = 0;
    loadFromStringList(lines, line);
}

} // namespace ordexa
