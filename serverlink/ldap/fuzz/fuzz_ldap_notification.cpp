// The entry-change notice control's value comes from the directory server as it likes: any bytes
// decode to a notice or to the decoding error, and nothing is read outside them.
#include "serverlink/ldap_change_notice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    serverlink::TEntryChangeNotice notice;
    notice.ChangeNumber = -7;
    const int rc = serverlink::DecodeEntryChangeNotice(value, notice);
    if (rc == 0) {
        const int t = notice.ChangeType;
        if ((t != 1 && t != 2 && t != 4 && t != 8) ||
            (notice.PreviousDN && notice.PreviousDN->size() >= size))
            std::abort();
    } else if (rc != 84 || notice.ChangeType != 0 || notice.ChangeNumber != -7) {
        std::abort(); // a failed decode leaves the notice as it was
    }
    return 0;
}
