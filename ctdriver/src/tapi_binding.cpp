#include "tapi_binding.h"

#include <cstdlib>
#include <type_traits>

#include "platform/dynlib.h"
// gcc and clang tell an AddressSanitizer build in different ways.
#if defined(__SANITIZE_ADDRESS__)
#define CTDRIVER_WITH_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CTDRIVER_WITH_LSAN 1
#endif
#endif
#if CTDRIVER_WITH_LSAN
#include <sanitizer/lsan_interface.h>
#endif
#include "platform/paths.h"
#include "trace.h"

namespace ctdriver::tapi {

namespace {

enum Function {
#define CTDRIVER_ENUM(name, params, args) f_##name,
    CTDRIVER_LINE_FUNCTIONS(CTDRIVER_ENUM)
#undef CTDRIVER_ENUM
        kFunctionCount
};

enum class Slot { Empty, Unavailable, Bound };
enum class Module { Empty, Failed, Loaded };

struct Binding {
    Module module = Module::Empty;
    platform::DynamicLibrary* library = nullptr; // never unloaded
    Slot slots[kFunctionCount] = {};
    void* addresses[kFunctionCount] = {};
    int loadAttempts = 0;
};

Binding& binding() {
    static Binding b;
    return b;
}

void keepForever([[maybe_unused]] platform::DynamicLibrary* library) {
#if CTDRIVER_WITH_LSAN
    __lsan_ignore_object(library);
#endif
}

// The name a function is bound under in this build, or null when the build has no such function.
const char* symbolOf(Function f, const char* name) {
#ifdef CTDRIVER_TAPI14
    static std::string names[kFunctionCount];
    if (f == f_lineInitializeExA || f == f_lineNegotiateExtVersion)
        return nullptr;
    if (names[f].empty()) {
        names[f] = name;
        if (names[f].back() == 'A')
            names[f].pop_back();
    }
    return names[f].c_str();
#else
    return f == f_lineInitialize ? nullptr : name;
#endif
}

void* bind(Function f, const char* name) {
    Binding& b = binding();
    if (b.slots[f] == Slot::Bound)
        return b.addresses[f];
    if (b.slots[f] == Slot::Unavailable)
        return nullptr;
    if (b.module == Module::Empty) {
        ++b.loadAttempts;
        auto* library = new platform::DynamicLibrary;
        std::string path = libraryPath();
        if (library->load(path)) {
            // Kept for the life of the process, also past an unload of the driver.
            keepForever(library);
            b.library = library;
            b.module = Module::Loaded;
        } else {
            trace::str("TAPI library [FAILURE]", (path + ": " + library->error()).c_str());
            delete library;
            b.module = Module::Failed;
        }
    }
    const char* symbol = symbolOf(f, name);
    void* address = b.module == Module::Loaded && symbol ? b.library->symbol(symbol) : nullptr;
    b.slots[f] = address ? Slot::Bound : Slot::Unavailable;
    b.addresses[f] = address;
    return address;
}

} // namespace

std::string libraryPath() {
    if (const char* path = std::getenv("CALLPLEXA_TAPI_LIBRARY"); path && *path)
        return path;
    return (platform::libraryFolder() / "libtapisim.so").string();
}

int loadAttempts() {
    return binding().loadAttempts;
}

#define CTDRIVER_DEFINE_WRAPPER(name, params, args)                                                          \
    uint32_t name params {                                                                                   \
        using Fn = decltype(&::name);                                                                        \
        static_assert(std::is_same_v<Fn, uint32_t(*) params>, #name " is bound with its declared type");     \
        void* address = bind(f_##name, #name);                                                               \
        if (!address)                                                                                        \
            return LINEERR_OPERATIONUNAVAIL;                                                                 \
        return reinterpret_cast<Fn>(address) args;                                                           \
    }
CTDRIVER_LINE_FUNCTIONS(CTDRIVER_DEFINE_WRAPPER)
#undef CTDRIVER_DEFINE_WRAPPER

} // namespace ctdriver::tapi
