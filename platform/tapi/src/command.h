// The text commands of the simulated switch (see platform/tapi_control.h): tokenising and
// running one command line against a switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::tapisim {

class Switch;

struct Token {
    std::string key;   // empty for a plain word
    std::string value; // the word, or the value after "key="
};

// Splits a command line into words and key=value pairs; values may be double-quoted with
// escapes. Returns nullopt (with the reason in `error`) for an unterminated quote or a bad escape.
std::optional<std::vector<Token>> tokenize(const std::string& line, std::string* error);

// Parses a decimal or 0x-hexadecimal number (optionally negative) that fits in 64 bits.
std::optional<long long> parseNumber(const std::string& text);

struct CommandResult {
    bool ok = false;
    std::string reply; // "ok ..." or "error ..."; more lines follow after "\n" for "log"
};

// Runs one command line (empty lines and "#" comments give ok with nothing to do).
CommandResult runCommand(Switch& sw, const std::string& line);

// The longest line (without its line end) a command file may hold.
inline constexpr size_t kMaxCommandLine = 65535;

// Runs the lines of the command file `path` in order, stopping at the first that fails. Returns
// nullopt, or an error naming the file (and the line): it cannot be opened or read, is no
// regular file, has a line longer than kMaxCommandLine, or a command failed.
std::optional<std::string> runCommandFile(Switch& sw, const std::string& path);

} // namespace platform::tapisim
