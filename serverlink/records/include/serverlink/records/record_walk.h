// Walking one received message record by record. The walk finds where each record ends (by
// its code's fixed size or the length it states), hands it to the caller's handler, and goes
// on with the next. It never reads past the message: a record that runs past the end, a
// stated length that cannot be true, an unknown code or an unreadable component ends the
// walk of that message, and the trace sink is told why.
//
// The handler runs inside the walk, before the next record is looked at; a keep-alive request
// can be answered from it at once. An exception from the handler also ends the walk.
// Re-entrant; uses no state of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "serverlink/records/qdx_header.h"
#include "serverlink/records/record_reader.h"

namespace serverlink {

// Where trace lines go; the owner wires it to its trace log. May be empty.
using TTraceSink = std::function<void(const std::string&)>;

// One record of a message.
struct TRecordView {
    TQDXHeader Header;
    TRecordReader Bytes; // the whole record, header included
    size_t Offset = 0;   // in the message
};

enum class TWalkEnd : uint8_t {
    Complete,    // every byte was walked
    Truncated,   // a record (or its header) runs past the end of the message
    BadLength,   // a stated length shorter than the record's own head
    UnknownCode, // a code the server does not send
    Unreadable,  // a component stream whose end cannot be found
    NotPushed,   // a server-information or user-text record with the wrong sub-code
    TooLarge,    // a message above the frame limit
    Exception,   // the handler threw
};
const char* walkEndName(TWalkEnd e);

struct TWalkResult {
    size_t Records = 0;  // handed to the handler
    size_t Consumed = 0; // bytes walked
    TWalkEnd End = TWalkEnd::Complete;
};

using TRecordHandler = std::function<void(const TRecordView&)>;

TWalkResult walkRecords(std::string_view message, const TRecordHandler& onRecord,
                        const TTraceSink& trace = {});

// Where the record at the start of `rest` ends. `fault` is Complete when the length is sound.
struct TRecordExtent {
    size_t Length = 0;
    TWalkEnd Fault = TWalkEnd::Complete;
    std::string Why;
};
TRecordExtent incomingRecordExtent(const TRecordReader& rest);

// The bytes a component stream at the start of `bytes` takes (its values are not checked
// against any class). Throws TStreamError when it cannot be walked.
size_t measureComponent(const TRecordReader& bytes);

} // namespace serverlink
