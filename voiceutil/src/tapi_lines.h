// The list of the computer's telephone lines, read once through the line API.
//
// The line-API library is bound by name on first use: $CALLPLEXA_TAPI_LIBRARY when set, else
// libtapisim.so in the installation's library folder; once loaded it stays loaded. The session
// stays open after the list was read. Its messages go to a loop thread of the library's own
// (the caller need not run a loop); the callback ignores them.
//
// Not thread safe: the exports call it under their lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voiceutil {

class TapiLines {
public:
    static constexpr uint32_t kLowApiVersion = 0x00010003;
    static constexpr uint32_t kHighApiVersion = 0x00020001;
    static constexpr uint32_t kFirstCapsSize = 252;

    // 0 listed, 1 listed before, 2 line API not available or a line could not be read (the
    // names read until then are kept as the list).
    int32_t initialise();
    bool listed() const { return names_.has_value(); }
    const std::vector<std::string>& names() const { return *names_; }
    // Channel (from 1) of `name`, ignoring letter case; 0 when it is not listed.
    int32_t channelOf(const std::string& name) const;

private:
    std::optional<std::vector<std::string>> names_;
    uint32_t app_ = 0;
    uint32_t lineCount_ = 0;
    uint32_t apiVersion_ = 0;
};

} // namespace voiceutil
