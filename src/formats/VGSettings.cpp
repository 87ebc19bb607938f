/*
 * Reads and writes TVGSettings as sectioned key=value text. A single list, visitKeys, pairs each
 * section and key with the field it fills, and both loadFrom and saveTo walk that list, so a key
 * added there is read and written alike. The readValue overloads parse by field type and keep the
 * old value on bad text, and the valueText overloads format by type. The file helpers wrap an
 * IniFile, and the defaults use the same pair of helpers on a fixed configuration file.
 */
#include "formats/VGSettings.h"

#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/IniFile.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

constexpr const char* secImport = "VG 2D import";
constexpr const char* secRegion = "Region";
constexpr const char* secTitles = "Axis Titles";
constexpr const char* secYChannel = "YChannel";
constexpr const char* secScanned = "Scanned Axis";
constexpr const char* secIntensity = "Intensity settings";

// Every key with the field it fills, read and written the same way.
template <class Settings, class Visitor> void visitKeys(Settings& s, Visitor&& v) {
    // These section and key strings are the file format. Renaming one makes files saved earlier
    // lose that value on load, because loadFrom skips keys it does not find.
    v(secImport, "Treshold", s.treshold);
    v(secRegion, "Title", s.title);
    v(secRegion, "FermiEdge", s.fermiEdge);
    v(secRegion, "Binding", s.binding);
    v(secRegion, "EkStart", s.ekStart);
    v(secRegion, "EkStep", s.ekStep);
    v(secTitles, "YChannelTitle", s.yChannelTitle);
    v(secTitles, "ScannedAxisTitle", s.scannedAxisTitle);
    v(secYChannel, "YMin", s.yMin);
    v(secYChannel, "YMax", s.yMax);
    v(secYChannel, "AnglePerSlice", s.anglePerSlice);
    v(secYChannel, "YReduction", s.yReduction);
    v(secYChannel, "YReductionSum", s.yReductionSum);
    v(secScanned, "ScannedStart", s.scannedStart);
    v(secScanned, "ScannedStep", s.scannedStep);
    v(secIntensity, "ApplyIntensitySettings", s.applyIntensitySettings);
    v(secIntensity, "DwellTime", s.dwellTime);
    v(secIntensity, "Sweeps", s.sweeps);
    v(secIntensity, "EPass", s.ePass);
    v(secIntensity, "EPassCoeficient", s.ePassCoeficient);
}

// On text that does not parse, the field keeps what it held. For example, "EkStep=abc" leaves
// ekStep at 1 in a fresh TVGSettings.
void readValue(const std::string& text, double& value) {
    double v = 0;
    if (tryParseDouble(text, v))
        value = v;
}

void readValue(const std::string& text, int& value) {
    int v = 0;
    if (tryParseInt(text, v))
        value = v;
}

void readValue(const std::string& text, bool& value) {
    bool v = false;
    if (tryParseBool(text, v))
        value = v;
}

// Strings take the text as it stands, so a present but empty key clears the field instead of
// keeping it.
void readValue(const std::string& text, std::string& value) {
    value = text;
}

std::string valueText(double v) {
    return formatGeneral(v);
}
std::string valueText(int v) {
    return formatInt(v);
}
std::string valueText(bool v) {
    return formatBool(v);
}
std::string valueText(const std::string& v) {
    return v;
}

} // namespace

void TVGSettings::loadFrom(const IniFile& ini) {
    // The lambda's auto& parameter picks the readValue overload from the field's type, so YMin
    // goes through tryParseInt and Binding through tryParseBool.
    visitKeys(*this, [&](const char* section, const char* key, auto& field) {
        if (const auto text = ini.find(section, key))
            readValue(*text, field);
    });
}

void TVGSettings::saveTo(IniFile& ini) const {
    visitKeys(*this, [&](const char* section, const char* key, const auto& field) {
        // A title typed with a line break would forge lines of the file; it is written as one line.
        std::string text = valueText(field);
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        ini.writeString(section, key, text);
    });
}

void TVGSettings::loadFromFile(const std::filesystem::path& fileName) {
    std::error_code error;
    // The error_code overload does not throw, so a missing path, a folder or a path whose status
    // cannot be read all end in EFileError.
    if (!std::filesystem::is_regular_file(fileName, error))
        throw EFileError("Cannot open file \"" + fileName.string() + "\".");
    const IniFile ini(fileName);
    loadFrom(ini);
}

void TVGSettings::saveToFile(const std::filesystem::path& fileName) const {
    // A new file every time: a settings file holds these keys and nothing else.
    IniFile ini(fileName, StringList{});
    saveTo(ini);
    ini.updateFile();
}

std::filesystem::path TVGSettings::defaultsFile() {
    return configFile("VG_2D_import.ini");
}

TVGSettings TVGSettings::loadDefaults() {
    TVGSettings s;
    // Passing error_code makes exists answer false instead of throwing when the status cannot be
    // read.
    std::error_code error;
    // A missing file gives the built-in defaults. A path that exists but is not a regular file
    // still reaches loadFromFile and throws there.
    if (std::filesystem::exists(defaultsFile(), error))
        s.loadFromFile(defaultsFile());
    return s;
}

void TVGSettings::saveAsDefaults() const {
    // Every key is written, so the defaults file ends up holding all current values.
    saveToFile(defaultsFile());
}

} // namespace ordexa
