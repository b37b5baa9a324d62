/*
 * Converts a schedule's start time to and from one fixed text form with a 12-hour clock; parsing
 * checks the form, the ranges and the calendar.
 */
#include "serverlink/ldap_schedule.h"

#include <cstdio>

namespace serverlink {

std::string FormatScheduleStart(const TScheduleStart& s) {
    // Hours 0 and 12 both print as 12 and differ only in the AM or PM: 0 gives "12 AM", 13 gives
    // "01 PM".
    const int hour12 = s.Hour % 12 == 0 ? 12 : s.Hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d %s", s.Month, s.Day, s.Year % 100, hour12,
                  s.Minute, s.Second, s.Hour < 12 ? "AM" : "PM");
    return text;
}

namespace {

bool digits(std::string_view text, size_t at, int& value) {
    // The length test comes first, so neither character is read past the end.
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9')
        return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

} // namespace

bool ParseScheduleStart(std::string_view text, TScheduleStart& start) {
    // "mm/dd/yy hh:mm:ss AM": 20 characters, every place fixed.
    if (text.size() != 20 || text[2] != '/' || text[5] != '/' || text[8] != ' ' || text[11] != ':' ||
        text[14] != ':' || text[17] != ' ' || text[19] != 'M' || (text[18] != 'A' && text[18] != 'P'))
        return false;
    TScheduleStart s;
    int yy = 0, hour12 = 0;
    if (!digits(text, 0, s.Month) || !digits(text, 3, s.Day) || !digits(text, 6, yy) ||
        !digits(text, 9, hour12) || !digits(text, 12, s.Minute) || !digits(text, 15, s.Second))
        return false;
    // February allows 29 here; the leap-year test has to wait until the full year is known.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (s.Month < 1 || s.Month > 12 || s.Day < 1 || s.Day > kDays[s.Month - 1] || hour12 < 1 || hour12 > 12 ||
        s.Minute > 59 || s.Second > 59)
        return false;
    s.Year = 2000 + yy;
    const bool leap = s.Year % 4 == 0 && (s.Year % 100 != 0 || s.Year % 400 == 0);
    if (s.Month == 2 && s.Day == 29 && !leap)
        return false;
    // 12 AM becomes 0, 12 PM becomes 12 and 03 PM becomes 15.
    s.Hour = hour12 % 12 + (text[18] == 'P' ? 12 : 0);
    // Written only after each check has passed, so a refused text leaves the caller's value
    // unchanged.
    start = s;
    return true;
}

} // namespace serverlink
