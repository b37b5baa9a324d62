/*
 * Kills the process with SIGKILL, so no cleanup runs, when the environment variable equals the
 * point's name or "point:subject"; otherwise does nothing.
 */
#include "platform/kill_point.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace platform {

void killPoint(std::string_view point, std::string_view subject) {
    const char* set = std::getenv("CALLPLEXA_KILL_AT");
    if (set == nullptr || *set == '\0')
        return;
    const std::string_view wanted = set;
    if (wanted == point || (!subject.empty() && wanted == std::string(point) + ":" + std::string(subject)))
        ::raise(SIGKILL);
}

} // namespace platform
