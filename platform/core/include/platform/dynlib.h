// Shared libraries loaded at run time, by absolute path only (so no search path decides which
// file runs).
//
// One DynamicLibrary object is used by one thread at a time; distinct objects (even of the same
// file) may be used by different threads at once.
#pragma once

#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary(); // unloads
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads `absolutePath` (unloading what was loaded before). A relative path is refused.
    // False on failure, with the reason in error().
    bool load(const std::string& absolutePath);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

    // The address of the exported `name`, or nullptr (reason in error()).
    void* symbol(const std::string& name);
    // symbol() cast to a function pointer type, e.g. function<int (*)(int)>("twice").
    template <typename F> F function(const std::string& name) { return reinterpret_cast<F>(symbol(name)); }

    // The reason for the last failure ("" after a success).
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace platform
