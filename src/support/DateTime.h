#pragma once
// Date-times are reals counting days (and fractions of days) since 1899-12-30 00:00, local time.
#include <filesystem>
#include <string>

namespace ordexa {

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double encodeDateTime(const DateTimeParts& parts);
DateTimeParts decodeDateTime(double dateTime);
// The current local time.
double nowDateTime();
// The local time a file was last written; 0 when it cannot be read.
double fileDateTime(const std::filesystem::path& fileName);
// "yyyy-mm-dd hh:nn:ss".
std::string formatDateTimeIso(double dateTime);

} // namespace ordexa
