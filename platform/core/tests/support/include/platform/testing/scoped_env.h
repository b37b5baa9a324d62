// An environment variable set, or unset, for a test's length.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace platform::testing {

// Sets the variable `name` to `value`, or unsets it for nullopt, while it lives; then puts back
// what was there before, set or not.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* was = std::getenv(name_.c_str()))
            was_ = was;
        put(value);
    }
    ~ScopedEnv() { put(was_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void put(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> was_;
};

} // namespace platform::testing
