#include "platform/dynlib.h"

#include <mutex>
#include <utility>

#include <dlfcn.h>

namespace platform {

namespace {
// dlerror() keeps one message per thread, but clearing and reading it around a call only
// pairs them up when nothing else in the thread calls dl* in between; keep ours together.
std::recursive_mutex dlMutex; // recursive: a library's load or unload code may load or unload others

std::string lastDlError(const char* fallback) {
    const char* e = ::dlerror();
    return e ? std::string(e) : std::string(fallback);
}
} // namespace

DynamicLibrary::~DynamicLibrary() {
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::load(const std::string& absolutePath) {
    unload();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        error_ =
            "\"" + absolutePath + "\" is not an absolute path; libraries are loaded by absolute path only";
        return false;
    }
    std::lock_guard lock(dlMutex);
    ::dlerror();
    handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = lastDlError("dlopen failed");
        return false;
    }
    path_ = absolutePath;
    error_.clear();
    return true;
}

void DynamicLibrary::unload() {
    if (!handle_)
        return;
    std::lock_guard lock(dlMutex);
    ::dlerror();
    if (::dlclose(handle_) != 0)
        error_ = lastDlError("dlclose failed");
    handle_ = nullptr;
    path_.clear();
}

void* DynamicLibrary::symbol(const std::string& name) {
    if (!handle_) {
        error_ = "no library is loaded";
        return nullptr;
    }
    std::lock_guard lock(dlMutex);
    ::dlerror();
    void* p = ::dlsym(handle_, name.c_str());
    if (!p) {
        error_ = lastDlError(("symbol \"" + name + "\" is null").c_str());
        return nullptr;
    }
    error_.clear();
    return p;
}

} // namespace platform
