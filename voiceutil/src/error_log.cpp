#include "error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace voiceutil {

void appendErrorLog(const std::string& message) {
    const int fd = ::open(kErrorLogName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = message + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace voiceutil
