// Named points inside a program's writes where a test may have it killed, to see what a kill
// there leaves behind (docs/voice_processing.md, "A store killed midway").
#pragma once

#include <string_view>

namespace platform {

// Ends the process with SIGKILL, as a power cut or the kernel's out-of-memory killer would end it,
// when $CALLPLEXA_KILL_AT names this point: "<point>", or "<point>:<subject>" for the point reached
// on that subject (a file's name, a routine's). Otherwise it does nothing.
void killPoint(std::string_view point, std::string_view subject = {});

} // namespace platform
