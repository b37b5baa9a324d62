// Small text helpers of the exports.
#pragma once

#include <string>

namespace voiceutil {

// `text` without the blanks and control characters around it; "" for a null pointer.
std::string trimmed(const char* text);

} // namespace voiceutil
