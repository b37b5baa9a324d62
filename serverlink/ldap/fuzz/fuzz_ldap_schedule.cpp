// A source's stored schedule start comes from the configuration database, written by any version
// of the set-up or by hand: the reader must take any bytes, and what it accepts must write back
// to the same text.
#include "serverlink/ldap_schedule.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    serverlink::TScheduleStart start;
    if (serverlink::ParseScheduleStart(text, start) && serverlink::FormatScheduleStart(start) != text)
        std::abort();
    return 0;
}
