/*
 * Appends log bytes to files created for their owner only and reports on stderr when lines are
 * lost. Each append opens, writes and closes the file, then passes the outcome to noteLogWrite(),
 * which remembers the failing files.
 */
#include "platform/log_file.h"

#include "platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace platform {

namespace {

std::mutex lossMutex;
std::set<std::string> losing; // files whose last line was lost (under lossMutex)
std::atomic<bool> anyLosing{false};

} // namespace

void noteLogWrite(const std::filesystem::path& file, bool written, int error) {
    // While no file is failing, successful writes skip the mutex.
    if (written && !anyLosing.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(lossMutex);
    if (written) {
        losing.erase(file.string());
    } else if (losing.insert(file.string()).second) {
        const std::string line =
            "log lines are being lost: cannot write " + file.string() + ": " + openFaultText(error) + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    }
    anyLosing.store(!losing.empty(), std::memory_order_relaxed);
}

int openAppendOwnerOnly(const std::filesystem::path& file) {
    return openFileForWriting(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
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

bool appendOwnerOnly(const std::filesystem::path& file, std::string_view bytes, int* error) {
    const int fd = openAppendOwnerOnly(file);
    bool written = fd >= 0 && writeWhole(fd, bytes);
    // errno is kept before close() can change it. A failed close also counts as a loss, but
    // doesn't replace an earlier error.
    int lost = written ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        lost = errno;
    }
    noteLogWrite(file, written, lost);
    if (error)
        *error = lost;
    return written;
}

} // namespace platform
