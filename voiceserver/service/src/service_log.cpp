#include "voiceserver/service/service_log.h"

#include "voiceserver/common/general_procedures.h"

#include "platform/log_file.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace voiceserver {

void TServiceLog::OpenServiceLog(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    if (open_)
        return;
    // Never appended through a link or to a FIFO that would hold the writer.
    fd_ = platform::openFileForWriting(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
    file_ = file;
    open_ = fd_ >= 0;
    if (!open_)
        platform::noteLogWrite(file_, false, errno); // said once; the service runs on without it
}

std::string TServiceLog::Line(platform::WallTime time, int64_t threadId, std::string_view text) {
    return platform::logTimeStamp(time) + "->[VoiceService](" + std::to_string(threadId) + "): - " +
           std::string(text) + " ";
}

void TServiceLog::WriteServiceLog(std::string_view text) {
    if (!open_)
        return;
    const auto tid = static_cast<int64_t>(::syscall(SYS_gettid));
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    // Built again for the second try, as the time stamp is that of the write.
    bool written = false;
    for (int attempt = 0; attempt < 2 && !written; ++attempt)
        written = WriteWhole(fd_, Line(platform::wallNow(), tid, text) + "\n");
    platform::noteLogWrite(file_, written, errno);
}

void TServiceLog::CloseServiceLog() {
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    open_ = false;
    ::close(fd_);
    fd_ = -1;
}

} // namespace voiceserver
