// The [Region] text section with its [Fit], [Data] and [AcqData] sub-sections, and the region file.
#include <algorithm>
#include <string>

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

void TXPSRegion::saveToStringList(StringList& s, bool saveData) const {
    SectionWriter w(s);
    w.header("Region");
    w.commonKeys(*this, false);
    w.integer("ItemCount", (long long)Items.size());
    w.real("Start", EStart);
    w.real("End", EEnd);
    w.real("Dwell", Dwell);
    w.real("DwellSmart", DwellSmart);
    w.real("PassEn", EPass);
    w.real("ExcitEn", EExcit);
    w.real("Step", EStep);
    w.integer("Sweeps", Sweeps);
    w.integer("NumOfPointSets", NSets);
    w.boolean("AxisBindingEn", AxisBind);
    w.boolean("Smart", Smart);
    w.real("WF", WF);
    w.boolean("AxisConvUsesWF", AxisConvUsesWF);
    w.real("Udet", UDet);
    w.text("LensMode", Mode);
    w.boolean("UseMonochromator", UseMono);
    w.text("Level", Level);
    w.real("Cross", Cross);
    w.real("Asym", Asym);
    w.real("ChargeShift", Shift);
    w.real("AreaMult", AreaMult);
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
            if (key == "Title")
                Title = std::string(value);
            else if (key == "Notes")
                Notes = stringToLines(value);
            else if (key == "timeStart")
                TimeStart = parseRealValue(value);
            else if (key == "timeEnd")
                TimeEnd = parseRealValue(value);
            else if (key == "Color")
                color = parseIntValue(value);
            else if (key == "ItemCount")
                itemCount = parseIntValue(value);
            else if (key == "Start")
                EStart = parseRealValue(value);
            else if (key == "End")
                EEnd = parseRealValue(value);
            else if (key == "Dwell") {
                Dwell = parseRealValue(value);
                if (!dwellSmartRead)
                    DwellSmart = Dwell;
            } else if (key == "DwellSmart") {
                DwellSmart = parseRealValue(value);
                dwellSmartRead = true;
            } else if (key == "PassEn")
                EPass = parseRealValue(value);
            else if (key == "ExcitEn")
                EExcit = parseRealValue(value);
            else if (key == "Step")
                EStep = parseRealValue(value);
            else if (key == "Sweeps")
                Sweeps = parseIntValue(value);
            else if (key == "NumOfPointSets")
                NSets = parseIntValue(value);
            else if (key == "AxisBindingEn")
                AxisBind = parseBoolValue(value);
            else if (key == "Smart")
                Smart = parseBoolValue(value);
            else if (key == "WF")
                WF = parseRealValue(value);
            else if (key == "AxisConvUsesWF")
                AxisConvUsesWF = parseBoolValue(value);
            else if (key == "Udet")
                UDet = parseRealValue(value);
            else if (key == "LensMode")
                Mode = lensModeFromText(value);
            else if (key == "UseMonochromator")
                UseMono = parseBoolValue(value);
            else if (key == "Level")
                Level = std::string(value);
            else if (key == "Cross")
                Cross = parseRealValue(value);
            else if (key == "Asym")
                Asym = parseRealValue(value);
            else if (key == "ChargeShift")
                Shift = parseRealValue(value);
            else if (key == "AreaMult")
                AreaMult = parseRealValue(value);
        }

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
