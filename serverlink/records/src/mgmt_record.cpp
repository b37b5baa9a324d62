#include "serverlink/records/mgmt_record.h"

namespace serverlink::mgmt {

TMgmtRecordFields::TMgmtRecordFields(std::string_view record) : r_(record), c_(r_, 0) {
    c_.skip(kMgmtHeaderSize);
}

std::string TMgmtRecordFields::LongText() {
    const int32_t n = c_.i32();
    if (n <= 0)
        return {};
    if (static_cast<size_t>(n) > c_.left())
        throw TRecordError("management record: a text of " + std::to_string(n) + " bytes with " +
                           std::to_string(c_.left()) + " left");
    const size_t at = c_.pos();
    c_.skip(static_cast<size_t>(n));
    return std::string(reinterpret_cast<const char*>(r_.data()) + at, static_cast<size_t>(n));
}

int32_t TMgmtRecordFields::Count(size_t entrySize) {
    const int32_t count = c_.i32();
    if (count < 0 || static_cast<size_t>(count) > c_.left() / entrySize)
        throw TRecordError("management record: " + std::to_string(count) + " entries in " +
                           std::to_string(c_.left()) + " bytes");
    return count;
}

} // namespace serverlink::mgmt
