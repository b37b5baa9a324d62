#include "serverlink/records/record_reader.h"

namespace serverlink {

void TRecordReader::fail(size_t off, size_t len) const {
    throw TRecordError("read of " + std::to_string(len) + " bytes at offset " + std::to_string(off) + " of " +
                       std::to_string(size_) + "-byte record");
}

} // namespace serverlink
