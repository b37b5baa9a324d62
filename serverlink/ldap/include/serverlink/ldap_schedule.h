// The start of a directory source's schedule as the source tables store it (SCHEDULE_START):
// "mm/dd/yy hh:mm:ss AM", month first, two-digit year, 12-hour clock. The separators are "/" and
// ":" whatever the machine's locale, so the set-up editor and the sync service read one layout.
#pragma once

#include <string>
#include <string_view>

namespace serverlink {

struct TScheduleStart {
    int Year = 2000, Month = 1, Day = 1;  // Year 2000 to 2099
    int Hour = 0, Minute = 0, Second = 0; // Hour 0 to 23
};

std::string FormatScheduleStart(const TScheduleStart& start);
// False (start untouched) for any other text; the two-digit year is read as 20yy.
bool ParseScheduleStart(std::string_view text, TScheduleStart& start);

} // namespace serverlink
