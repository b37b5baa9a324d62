// The service log: one text file ("ServiceLog.txt" in the program folder) in which the service
// side records what it does. While it is not open every write does nothing.
//
// Thread safe: each write appends one whole line and flushes it. A line that cannot be written (a
// full disk) is lost; the first loss is said on standard error (platform::noteLogWrite).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace voiceserver {

inline constexpr const char* kServiceLogFile = "ServiceLog.txt";

class TServiceLog {
public:
    TServiceLog() = default;
    ~TServiceLog() { CloseServiceLog(); }
    TServiceLog(const TServiceLog&) = delete;
    TServiceLog& operator=(const TServiceLog&) = delete;

    // Opens `file` for appending (created owner-only). A failure leaves the log closed and is not
    // reported.
    void OpenServiceLog(const std::filesystem::path& file);
    void WriteServiceLog(std::string_view text);
    void CloseServiceLog();
    bool ServiceLogOpen() const { return open_; }

    // "dd/mm/yy hh:nn:ss.zzz->[VoiceService](<thread>): - <text> ".
    static std::string Line(platform::WallTime time, int64_t threadId, std::string_view text);

private:
    std::mutex mutex_;
    std::atomic<bool> open_{false};
    int fd_ = -1;
    std::filesystem::path file_;
};

} // namespace voiceserver
