/*
 * Builds the message and throws TRecordError when a fixed read or a counted text does not fit;
 * thrown from a record handler, it makes walkRecords end as Truncated.
 */
#include "serverlink/records/record_reader.h"

namespace serverlink {

void TRecordReader::fail(size_t off, size_t len) const {
    throw TRecordError("read of " + std::to_string(len) + " bytes at offset " + std::to_string(off) + " of " +
                       std::to_string(size_) + "-byte record");
}

void TRecordCursor::fail(size_t counted) const {
    throw TRecordError("counted text of " + std::to_string(counted) + " bytes at offset " +
                       std::to_string(pos_) + " with " + std::to_string(left()) + " left");
}

} // namespace serverlink
