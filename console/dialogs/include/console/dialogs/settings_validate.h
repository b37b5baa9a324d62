// The checks of the settings dialog that need no controls. Thread safe.
#pragma once

#include <string>

namespace console {

enum class TWaveFileCheck { Ok, Empty, NotWaveFile, Missing };

// A wave file named in the Tones page: the text trimmed must not be empty, its extension (after
// the last dot of the name part) upper-cased must be ".WAV", and a file of that name must exist.
// The file is not opened.
TWaveFileCheck CheckWaveFile(const std::string& text);

} // namespace console
