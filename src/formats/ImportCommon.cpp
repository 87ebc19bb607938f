/*
 * Helpers shared by the foreign-file readers. Some act on a new region: the binding-energy option
 * read from the configuration, dividing counts with a note instead of a bad division, and the
 * core-level lookup from the title. The rest parse text fields. numberFields and validDate are the
 * shared base of the date and time parsers, and parseForeignDateTime splits its text and hands
 * each half to one of them. Dates come out as whole days and times as fractions of a day, so the
 * two add up to one date-time value.
 */
#include "formats/ImportCommon.h"

#include "data/CrossSections.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/NumberText.h"
#include "support/DateTime.h"
#include "support/TextSplit.h"
#include "support/TextUtils.h"

#include <algorithm>

#include <cmath>

namespace ordexa {

bool convertToBindingOnImport() {
    return getDefault("Ordexa", "ConvertToBinding", false);
}

void convertToBindingIfAsked(TXPSRegion& region) {
    // An excitation energy of 0 means it is unknown, and conversion needs it: such a region stays
    // on its axis whatever the option says.
    if (region.EExcit != 0 && convertToBindingOnImport())
        region.switchAxis(nullptr, false);
}

bool divideCounts(TXPSRegion& region, double divisor, std::string_view what) {
    // The test runs before the loop, so a refused divisor leaves every Y untouched.
    if (divisor == 0 || !std::isfinite(divisor)) {
        region.addNote("Counts not normalised: " + std::string(what) + " is " + g5(divisor));
        return false;
    }
    // The reciprocal is taken once and applied to each point: a divisor of 4 gives a factor of
    // 0.25, and a count of 100 becomes 25.
    const double factor = 1 / divisor;
    for (double& y : region.DispData.Y)
        y *= factor;
    return true;
}

void setCoreLevelFromTitle(TXPSRegion& region) {
    region.Level = StrToLevel(region.Title);
    // Level must be set first, since findCross looks up Cross and Asym from that level together
    // with EExcit.
    findCross(region.Level, region.EExcit, region.Cross, region.Asym);
}

std::vector<double> leadingNumbers(std::string_view line) {
    std::vector<double> values;
    StringToDoubleArray(line, values);
    return values;
}

std::string fileTitle(const std::filesystem::path& fileName) {
    return fileName.filename().string();
}

namespace {

// Unsigned decimal fields separated by `sep`; false when a field is empty or not digits.
bool numberFields(std::string_view text, char sep, std::vector<int>& fields) {
    // On a false result, fields may still hold the fields read before the bad one.
    fields.clear();
    std::size_t start = 0;
    while (true) {
        // find gives npos once no separator is left, and min clamps it to the end, so the last
        // field runs to the end of the text: "2024-3-5" with '-' gives 2024, 3, 5.
        const std::size_t end = std::min(text.find(sep, start), text.size());
        const std::string_view field = text.substr(start, end - start);
        // Empty text, a doubled separator or a trailing one gives an empty field. At most nine
        // digits keeps stoi within int range.
        if (field.empty() || field.size() > 9 ||
            field.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        fields.push_back(std::stoi(std::string(field)));
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

bool validDate(int year, int month, int day) {
    // The table lets February have 29 days; the leap rule below takes that back for common years.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    // Gregorian rule: 2000 is a leap year, 1900 is not, so 29.2.1900 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

} // namespace

bool parseForeignDate(std::string_view text, double& date) {
    const std::string t = trim(text);
    // The first separator present in the order '-', '/', '.' decides. Text with none of them, such
    // as "20240305", is read as one '.' field and fails the count of three.
    const char sep = t.find('-') != std::string::npos ? '-' : t.find('/') != std::string::npos ? '/' : '.';
    std::vector<int> f;
    if (!numberFields(t, sep, f) || f.size() != 3)
        return false;
    DateTimeParts p;
    if (sep == '-') {
        p.year = f[0], p.month = f[1], p.day = f[2];
    } else if (sep == '/') {
        p.month = f[0], p.day = f[1], p.year = f[2];
    } else {
        p.day = f[0], p.month = f[1], p.year = f[2];
    }
    // Two-digit years 0–49 fall in the 2000s and 50–99 in the 1900s: "5/3/24" is 2024 and "1.2.99"
    // is 1999.
    if (p.year < 100)
        p.year += p.year < 50 ? 2000 : 1900;
    if (!validDate(p.year, p.month, p.day))
        return false;
    date = encodeDateTime(p);
    return true;
}

bool parseForeignTime(std::string_view text, double& time) {
    std::string t = asciiLower(trim(text));
    int shift = -1; // hours added for PM, none for AM, -1: a 24-hour time
    // A size above 2 means something precedes the suffix, so "pm" alone is refused.
    if (t.size() > 2 && (t.ends_with("am") || t.ends_with("pm"))) {
        shift = t.ends_with("pm") ? 12 : 0;
        // Trimming drops the blank in "2:05 pm", leaving "2:05".
        t = trim(std::string_view(t).substr(0, t.size() - 2));
    }
    double fraction = 0;
    // The digits after the dot become a fraction of a second added to the total: "12:30:15.25"
    // gives 0.25, and t is cut back to "12:30:15".
    if (const std::size_t dot = t.find('.'); dot != std::string::npos) {
        const std::string digits = t.substr(dot + 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        double scale = 0.1;
        for (const char c : digits) {
            fraction += (c - '0') * scale;
            scale /= 10;
        }
        t.resize(dot);
    }
    std::vector<int> f;
    if (!numberFields(t, ':', f) || f.size() < 2 || f.size() > 3)
        return false;
    int hour = f[0];
    const int minute = f[1], second = f.size() > 2 ? f[2] : 0;
    if (shift >= 0) {
        // On a 12-hour clock, 0 and 13 are refused.
        if (hour < 1 || hour > 12)
            return false;
        // hour % 12 maps 12 to 0: 12 am gives 0, 12 pm gives 12, 1 pm gives 13.
        hour = hour % 12 + shift;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // 14:22:05 gives (50400 + 1320 + 5) / 86400 ≈ 0.5987 of a day.
    time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    return true;
}

bool parseForeignDateTime(std::string_view text, double& dateTime) {
    const std::string t = trim(text);
    // Only the first blank splits: "2024-03-05 2:05 PM" gives the date "2024-03-05" and the time
    // "2:05 PM", whose own blank is trimmed by parseForeignTime.
    const std::size_t blank = t.find(' ');
    double date = 0, time = 0;
    if (blank == std::string::npos || !parseForeignDate(t.substr(0, blank), date) ||
        !parseForeignTime(t.substr(blank + 1), time))
        return false;
    // The date is whole days and the time a fraction of one, so their sum is the date-time.
    dateTime = date + time;
    return true;
}

std::unique_ptr<TExperimentItem> readIntoDocument(const std::filesystem::path& fileName,
                                                  void (*fill)(TExperimentFolder&, const std::filesystem::path&)) {
    auto file = std::make_unique<TExperimentFile>();
    // The TExperimentFile is handed to fill as a TExperimentFolder and returned as a
    // TExperimentItem.
    fill(*file, fileName);
    return file;
}

std::string g5(double value) {
    return formatGeneral(value, 5);
}

} // namespace ordexa
