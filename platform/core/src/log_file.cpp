#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int openAppendOwnerOnly(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

bool writeWhole(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool appendOwnerOnly(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = openAppendOwnerOnly(file);
    if (fd < 0)
        return false;
    const bool written = writeWhole(fd, bytes);
    return ::close(fd) == 0 && written;
}

} // namespace platform
