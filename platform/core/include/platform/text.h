// Small text tools every module shares: ASCII case, blanks and hex digits. Bytes outside ASCII
// are left as they are (no locale is consulted), so results do not change with the program's locale.
// Thread safe.
#pragma once

#include <string>
#include <string_view>

namespace platform {

char asciiLower(char c);
char asciiUpper(char c);
std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
// `upperNeedle` (already in upper case) stands somewhere in `text` upper-cased; an empty needle
// stands in every text.
bool containsUpperCased(std::string_view text, std::string_view upperNeedle);

// Without leading and trailing spaces and control characters (every byte up to ' ').
std::string_view trim(std::string_view text);
// Without leading and trailing spaces and tabs only.
std::string_view trimBlanks(std::string_view text);

enum class HexCase { Upper, Lower };
// Appends the two hex digits of `byte`, high digit first.
void appendHex(std::string& out, unsigned char byte, HexCase letters = HexCase::Upper);
// Every byte of `bytes` as two hex digits.
std::string hexBytes(std::string_view bytes, HexCase letters = HexCase::Upper);
// The value of a hex digit (either case), or -1.
int hexDigitValue(char c);

} // namespace platform
