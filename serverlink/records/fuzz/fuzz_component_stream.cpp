// Component streams from a peer read into each stream class and measured as the walk does.
#include "serverlink/records/qdx_session_records.h"
#include "serverlink/records/record_walk.h"

#include <cstddef>
#include <cstdint>

using namespace serverlink;

namespace {
// A stream that T cannot take ends in one of these two exceptions, and both count as 0 bytes, so a
// rejected input is a normal outcome; an exception of another type would leave the function and
// stop the run.
template <class T> size_t tryRead(const TRecordReader& r) {
    T obj;
    try {
        size_t used = readComponent(r, obj);
        if (used > r.size())
            __builtin_trap();
        return used;
    } catch (const TStreamError&) {
        return 0;
    } catch (const TRecordError&) {
        return 0;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TRecordReader r(data, size);
    // Each call starts again at the first byte with a new object, so one input is tried against
    // four property layouts.
    size_t sum = tryRead<TQDXClientCallData>(r) + tryRead<TQDXAgentCallData>(r) +
                 tryRead<TQDXServerInformation>(r) + tryRead<TQDXUsrTxtMsg>(r);
    try {
        if (measureComponent(r) > size)
            __builtin_trap();
    } catch (const TStreamError&) {
    } catch (const TRecordError&) {
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
