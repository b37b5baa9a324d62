// The compiled-in message-text table (generated rows in message_text_table.cpp).
#pragma once

#include "console/texts/message_text_globals.h"

#include <string>

namespace console {

inline constexpr int kLanguageTableCount = 10;
inline constexpr int kDialogTextCount = 15;

struct MessageTextEntry {
    const char* identifier;
    std::string* global;
    const char* texts[kLanguageTableCount]; // nullptr: not translated
};

struct DialogTextEntry {
    const char* identifier;
    const char* texts[kLanguageTableCount];
};

extern const MessageTextEntry kMessageTextTable[kMessageTextCount];
extern const DialogTextEntry kDialogTextTable[kDialogTextCount];

} // namespace console
