/*
 * Converts between calendar parts and the real day count used for date-times, reads the local
 * clock and file times into that form, and formats a real as text. Encoding goes through a day
 * count from 1970 shifted by kEpochOffsetDays. Decoding splits the real into whole days and a
 * rounded millisecond count before converting back.
 */
#include "support/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace ordexa {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithms).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls last, which puts January and
    // February in the year before. Each era is 400 years.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// Inverse of daysFromCivil, turning days from 1970-01-01 back into a date: 0 gives 1970-01-01 and
// -25569 gives 1899-12-30.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kEpochOffsetDays = -25569;

// Pads 0..9 with a leading zero, so 5 becomes "05" and 12 stays "12".
std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

double encodeDateTime(const DateTimeParts& p) {
    // For 1970-01-01 12:00 the day count is 0 - (-25569) = 25569 and the fraction is 43200000 /
    // 86400000 = 0.5, giving 25569.5.
    long long days = daysFromCivil(p.year, unsigned(p.month), unsigned(p.day)) - kEpochOffsetDays;
    double fraction =
        (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    // Before the epoch the fraction still counts forwards in time within the day, as the day count
    // and the time of day are stored apart in the real (-1.25 is 1899-12-29 06:00).
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

DateTimeParts decodeDateTime(double dateTime) {
    DateTimeParts p;
    if (!std::isfinite(dateTime))
        return p;
    double wholeDays = std::trunc(dateTime);
    double fraction = std::fabs(dateTime - wholeDays);
    // Rounding to whole milliseconds can reach a full day, as 0.99999999999 does; the carry below
    // moves that into the next day so the hour never reads 24.
    long long ms = std::llround(fraction * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        wholeDays += dateTime >= 0 ? 1 : -1;
    }
    civilFromDays((long long)wholeDays + kEpochOffsetDays, p.year, p.month, p.day);
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.millisecond = int(ms % 1000);
    return p;
}

namespace {

double localDateTime(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // localtime_r gives whole seconds only, so the milliseconds come from the time point itself.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    DateTimeParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min,         local.tm_sec,     int(ms)};
    return encodeDateTime(p);
}

} // namespace

double nowDateTime() {
    return localDateTime(std::chrono::system_clock::now());
}

double fileDateTime(const std::filesystem::path& fileName) {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(fileName, ec);
    // An unreadable file gives 0, which decodes to 1899-12-30 00:00.
    if (ec)
        return 0;
    return localDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(stamp)));
}

std::string formatDateTimeIso(double dateTime) {
    DateTimeParts p = decodeDateTime(dateTime);
    return std::to_string(p.year) + "-" + twoDigits(p.month) + "-" + twoDigits(p.day) + " " +
           twoDigits(p.hour) + ":" + twoDigits(p.minute) + ":" + twoDigits(p.second);
}

} // namespace ordexa
