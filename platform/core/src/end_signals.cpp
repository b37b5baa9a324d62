/*
 * Turns SIGTERM and SIGHUP into an ordinary callback on the event loop. The signal handler writes
 * the signal number to a non-blocking pipe, and the loop's watch drains it and calls onEnd_ with
 * the last number. The pipe is shared by the process, so only one instance may exist.
 */
#include "platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace platform {

namespace {

// The handler's only way out: the signal's number down a pipe the loop watches.
int endPipe[2] = {-1, -1};

void onEndSignal(int signal) {
    // The handler may interrupt code that is about to read errno, so write() must not leave its
    // own value there.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(endPipe[1], &number, 1) < 0) {
        // The pipe is full: an end is pending already.
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(EventLoop& loop, std::function<void(int)> onEnd)
    : loop_(loop), onEnd_(std::move(onEnd)) {
    if (endPipe[0] >= 0)
        throw std::logic_error("EndSignals: one at a time");
    if (::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("EndSignals: no pipe");
    watch_ = loop_.watchFd(endPipe[0], EventLoop::IoRead, [this](unsigned) {
        unsigned char buf[64];
        ssize_t n = 0;
        int last = 0;
        // Several pending signals end in a single call.
        while ((n = ::read(endPipe[0], buf, sizeof buf)) > 0)
            last = buf[n - 1];
        if (last != 0 && onEnd_)
            onEnd_(last);
    });
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &oldTerm_);
    ::sigaction(SIGHUP, &sa, &oldHup_);
}

// The old handlers return before the pipe closes, so a late signal isn't written to a closed
// descriptor.
EndSignals::~EndSignals() {
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
    loop_.unwatchFd(watch_);
    ::close(endPipe[0]);
    ::close(endPipe[1]);
    endPipe[0] = endPipe[1] = -1;
}

} // namespace platform
