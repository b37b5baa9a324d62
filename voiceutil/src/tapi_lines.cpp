/*
 * Binds a telephone line library at run time, opens one session with it and reads the line names
 * into a list that channelOf searches. A line's place in the list is its channel, so initialise
 * has to run before a lookup can find anything. The function table and list have no lock here; the
 * exports call in under the library-wide one.
 */
#include "tapi_lines.h"

#include <cstdlib>
#include <cstring>

#include "platform/dynlib.h"
#include "platform/loop.h"
#include "platform/paths.h"
#include "platform/tapi.h"
#include "platform/thread.h"

namespace voiceutil {
namespace {

struct LineApi {
    PFN_lineInitializeExA initialize = nullptr;
    PFN_lineShutdown shutdown = nullptr;
    PFN_lineNegotiateAPIVersion negotiate = nullptr;
    PFN_lineGetDevCapsA devCaps = nullptr;
};

// An environment variable set to an empty text counts as unset, and the library folder is used.
std::string libraryPath() {
    if (const char* path = std::getenv("CALLPLEXA_TAPI_LIBRARY"); path && *path)
        return path;
    return (platform::libraryFolder() / "libtapisim.so").string();
}

// The bound functions, or nullptr while the library or one of them is missing (looked for again
// on the next call). A loaded library is kept for the life of the process.
const LineApi* lineApi() {
    static platform::DynamicLibrary* library = nullptr;
    static LineApi api;
    // One pointer can stand for all four, because api is assigned only after every function was
    // found.
    if (api.initialize)
        return &api;
    if (!library) {
        auto* candidate = new platform::DynamicLibrary;
        if (!candidate->load(libraryPath())) {
            delete candidate;
            return nullptr;
        }
        library = candidate;
    }
    LineApi bound;
    bound.initialize = library->function<PFN_lineInitializeExA>("lineInitializeExA");
    bound.shutdown = library->function<PFN_lineShutdown>("lineShutdown");
    bound.negotiate = library->function<PFN_lineNegotiateAPIVersion>("lineNegotiateAPIVersion");
    bound.devCaps = library->function<PFN_lineGetDevCapsA>("lineGetDevCapsA");
    if (!bound.initialize || !bound.shutdown || !bound.negotiate || !bound.devCaps)
        return nullptr;
    api = bound;
    return &api;
}

// The thread whose loop receives the session's messages; it runs for the life of the process,
// as the session does.
platform::EventLoop& messageLoop() {
    // Created with new and never deleted, so no destructor stops the thread at process exit.
    static platform::LoopThread* thread = new platform::LoopThread("voicehub tapi");
    return thread->loop();
}

void ignoreMessage(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

// A device capabilities answer that asks for more than this is not believed.
constexpr uint32_t kMaxCapsSize = 1u << 20;

} // namespace

int32_t TapiLines::initialise() {
    if (names_)
        return 1;
    const LineApi* api = lineApi();
    if (!api)
        return 2;
    uint32_t app = 0, count = 0, version = kHighApiVersion;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    uint32_t rc = LINEERR_OPERATIONFAILED;
    // Runs on the loop's thread because the hidden window's messages go to the thread that
    // initialises the session. The lambda writes to this function's locals, so the call has to be
    // finished before they are read.
    const bool ran = messageLoop().invoke(
        [&] { rc = api->initialize(&app, nullptr, &ignoreMessage, "", &count, &version, &params); });
    if (!ran || rc != 0)
        return 2;
    uint32_t negotiated = 0;
    // Without lines there is no device 0 to negotiate with; the list is then empty and the answer
    // is 0.
    if (count > 0) {
        LINEEXTENSIONID ext{};
        if (api->negotiate(app, 0, kLowApiVersion, kHighApiVersion, &negotiated, &ext) != 0) {
            // names_ is still unset, so a later call starts over; the session is closed first so
            // that it is not left open beside the new one.
            api->shutdown(app);
            return 2;
        }
    }
    app_ = app;
    lineCount_ = count;
    apiVersion_ = negotiated;
    // From here on a failure answers 2 but keeps the session and the names read so far, and the
    // next call answers 1.
    names_.emplace();

    std::vector<uint32_t> buffer; // 32-bit words keep the structure aligned
    uint32_t size = kFirstCapsSize;
    for (uint32_t line = 0; line < lineCount_; ++line) {
        LINEDEVCAPS* caps = nullptr;
        for (;;) {
            // Rounds up to whole words: 1001 bytes take 251 words, or 1004 bytes. The buffer is
            // cleared again for each attempt.
            buffer.assign((size + 3) / 4, 0);
            caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
            caps->dwTotalSize = size;
            if (api->devCaps(app_, line, apiVersion_, 0, caps) != 0)
                return 2;
            // A larger needed size means the answer was cut short, so the loop asks again with
            // that size.
            if (caps->dwNeededSize <= caps->dwTotalSize)
                break;
            if (caps->dwNeededSize > kMaxCapsSize)
                return 2;
            size = caps->dwNeededSize; // kept for the following lines
        }
        std::string name;
        const uint32_t offset = caps->dwLineNameOffset, length = caps->dwLineNameSize;
        // Comparing with size - offset avoids the overflow that offset + length could have. The
        // reported length includes the closing NUL, hence length - 1.
        if (offset != 0 && length > 0 && offset <= size && length <= size - offset)
            name.assign(reinterpret_cast<const char*>(buffer.data()) + offset, length - 1);
        // A line without a usable name is still added, as an empty text, so the following lines
        // keep their channel numbers.
        names_->push_back(std::move(name));
    }
    return 0;
}

// Index 0 is channel 1, which leaves 0 free for "not found". When names differ only in case, the
// first one wins.
int32_t TapiLines::channelOf(const std::string& name) const {
    if (!names_)
        return 0;
    const std::string wanted = platform::foldNameCase(name);
    for (size_t i = 0; i < names_->size(); ++i)
        if (platform::foldNameCase((*names_)[i]) == wanted)
            return static_cast<int32_t>(i + 1);
    return 0;
}

} // namespace voiceutil
