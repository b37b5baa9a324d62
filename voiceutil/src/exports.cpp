// The exported functions. Each runs under the library's lock and turns any exception into its
// fault result; the registry, data-source and line-list exports also log a fault line.
#include "voiceutil/voicehublib.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "error_log.h"
#include "platform/db_install.h"
#include "platform/registry.h"
#include "tapi_lines.h"
#include "text.h"
#include "trim_voice_file.h"

namespace voiceutil {
namespace {

constexpr int32_t kFault = 9;
constexpr int32_t kNotInitialised = 2;
constexpr int32_t kRootLocalMachine = 1;

// State shared by the guarded exports. The mutex covers both members, and registry stays null
// until InitRegistry succeeds.
struct Library {
    std::mutex mutex;
    std::unique_ptr<platform::Registry> registry; // kept until the library is unloaded
    TapiLines lines;
};

Library& library() {
    static Library l;
    return l;
}

// Holds the lock while the body runs and turns anything thrown into a log line and 9, so no
// exception reaches a C caller. The mutex is not recursive: a body must not call another guarded
// export, or it would lock the same mutex twice.
template <typename F> int32_t guarded(const char* logName, F&& body) {
    Library& l = library();
    std::lock_guard lock(l.mutex);
    try {
        return body(l);
    } catch (...) {
        appendErrorLog(std::string(logName) + " - General Protection Fault.");
        return kFault;
    }
}

// Throws on a null output pointer, which guarded turns into 9. Where the registry is checked
// first, a null pointer before InitRegistry answers 2 instead.
template <typename T> T& required(T* p) {
    if (!p)
        throw std::invalid_argument("null argument");
    return *p;
}

} // namespace
} // namespace voiceutil

using voiceutil::guarded;
using voiceutil::Library;
using voiceutil::required;
using voiceutil::trimmed;

extern "C" {

// Stays outside guarded, so a long trim does not hold up the other exports and a failure writes no
// log line.
int32_t TrimVoiceFile(const char* source, int32_t startMs, int32_t lengthMs, const char* target) {
    try {
        return voiceutil::trimVoiceFile(trimmed(source), startMs, lengthMs, trimmed(target));
    } catch (...) {
        return -1;
    }
}

int32_t GetTAPIChannel(const char* lineName, int32_t* channel) {
    // Faults of this export are logged as "GetTAPILine", which is the text to search the log for.
    return guarded("GetTAPILine", [&](Library& l) {
        int32_t& out = required(channel);
        // Set before the checks, so answers 1 and 2 both leave the channel at 0.
        out = 0;
        if (!l.lines.listed())
            return 1;
        out = l.lines.channelOf(trimmed(lineName));
        return out ? 0 : 2;
    });
}

int32_t GetTotalTAPIChannels(int32_t* count) {
    return guarded("GetTotalTAPIChannels", [&](Library& l) {
        int32_t& out = required(count);
        out = 0;
        if (!l.lines.listed())
            return 1;
        out = static_cast<int32_t>(l.lines.names().size());
        return 0;
    });
}

int32_t InitialiseTAPIChannels(void) {
    return guarded("InitializeTAPILines", [](Library& l) { return l.lines.initialise(); });
}

int32_t SetupODBC_DSN(const char* driver, const char* name, const char* folder, const char* file) {
    return guarded("SetupODBC_DSN", [&](Library&) {
        // Builds a list of NUL-ended entries closed by one more NUL: name "Calls", folder "/data/"
        // and file "a.mdb" give DSN=Calls, NUL, DBQ=/data/a.mdb, NUL, NUL. The NULs are added as
        // characters because appending a "\0" literal would add nothing. No separator is put
        // between folder and file.
        std::string attributes = "DSN=" + trimmed(name);
        attributes += '\0';
        attributes += "DBQ=" + trimmed(folder) + trimmed(file);
        attributes += '\0';
        attributes += '\0';
        using platform::db::DataSources;
        return DataSources::configDataSource(platform::db::InstallerRequest::AddDsn, trimmed(driver),
                                             attributes, platform::db::DsnScope::User)
                   ? 0
                   : -1;
    });
}

int32_t WriteIntKeyValue(const char* name, int32_t value) {
    return guarded("WriteIntKeyValue", [&](Library& l) {
        if (!l.registry)
            return voiceutil::kNotInitialised;
        // The cast keeps the bits: -1 is written as 0xFFFFFFFF, and GetIntKeyValue casts it back
        // to -1.
        l.registry->writeDword(trimmed(name), static_cast<uint32_t>(value));
        return 0;
    });
}

int32_t WriteStrKeyValue(const char* name, const char* text) {
    return guarded("WriteStrKeyValue", [&](Library& l) {
        if (!l.registry)
            return voiceutil::kNotInitialised;
        l.registry->writeString(trimmed(name), trimmed(text));
        return 0;
    });
}

int32_t GetIntKeyValue(const char* name, int32_t* value) {
    return guarded("GetIntKeyValue", [&](Library& l) {
        if (!l.registry)
            return voiceutil::kNotInitialised;
        int32_t& out = required(value);
        const auto read = l.registry->readDword(trimmed(name));
        // A missing value leaves the caller's integer untouched and ends as a logged 9.
        if (!read)
            throw std::runtime_error("no such value");
        out = static_cast<int32_t>(*read);
        return 0;
    });
}

int32_t GetStrKeyValue(const char* name, char* buffer, int32_t maxLength) {
    return guarded("GetStrKeyValue", [&](Library& l) {
        if (!l.registry)
            return voiceutil::kNotInitialised;
        char* out = &required(buffer);
        const std::string text = l.registry->readString(trimmed(name)).value_or(std::string());
        // A negative maxLength counts as 0, so only the NUL is written. With maxLength 5,
        // "voicehub" becomes "voice" and a NUL, six bytes in all.
        const size_t count = std::min(text.size(), static_cast<size_t>(std::max(maxLength, 0)));
        std::memcpy(out, text.data(), count);
        out[count] = '\0';
        return 0;
    });
}

int32_t OpenRegKey(int32_t rootSelector, const char* keyPath) {
    return guarded("OpenRegKey", [&](Library& l) {
        if (!l.registry)
            return voiceutil::kNotInitialised;
        // Refused before closeKey, so a wrong selector leaves the current key as it was; the later
        // failures come after the close.
        if (rootSelector != voiceutil::kRootLocalMachine)
            return 3;
        l.registry->closeKey();
        // Only whether this call throws matters, not its answer. Probing first separates an
        // unreachable store (3) from a key that cannot be opened (-1). Exceptions other than
        // RegistryError go on to guarded and give 9.
        try {
            // Reaching the store: a damaged file is refused here.
            l.registry->keyExists("\\");
        } catch (const platform::RegistryError&) {
            return 3;
        }
        try {
            return l.registry->openKey(trimmed(keyPath), true) ? 0 : -1;
        } catch (const platform::RegistryError&) {
            return -1;
        }
    });
}

int32_t InitRegistry(void) {
    return guarded("InitRegistry", [](Library& l) {
        // A repeated call keeps the existing object. If construction throws, the pointer stays
        // null and a later call can try again.
        if (l.registry)
            return 1;
        l.registry = std::make_unique<platform::Registry>();
        return 0;
    });
}

} // extern "C"
