#include "admin/op_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "admin/admin_context.h"
#include "admin/gen_proc.h"

namespace admin {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

TOpLogFile::TOpLogFile(const std::filesystem::path& folder, const std::string& fileName)
    : file_(folder / fileName) {
    assertMainThread();
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        LogException("TOpLogFile.Create", file_.string() + ": " + std::strerror(errno));
}

TOpLogFile::~TOpLogFile() {
    if (fd_ >= 0 && ::close(fd_) != 0) {
        try {
            LogException("TOpLogFile.Destroy", std::strerror(errno));
        } catch (...) { // a destructor raises nothing; the exception log itself failed
        }
    }
}

void TOpLogFile::WriteEntry(const std::string& text) {
    assertMainThread();
    if (fd_ < 0)
        return;
    // One write of the whole line, so a line is never split by another writer's.
    const std::string line = text + "\n";
    if (!writeAll(fd_, line))
        (void)writeAll(fd_, line);
}

} // namespace admin
