// The text and number routines of the service managers, and their product name. No state;
// thread safe, except where a routine says it looks a name up (blocking, any thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace managers {

// The value of a hexadecimal text, with or without a leading "$"; 0 for an empty text or one
// that is no hexadecimal number (or does not fit).
int64_t HexToInt64(std::string_view text);
int32_t HexToInt(std::string_view text);
// Upper-case hexadecimal, at least `digits` digits.
std::string IntToHexText(int64_t value, int digits);

// Digits and dots only, exactly three dots.
bool IsIPAddress(std::string_view text);
// True only for "YES".
bool YesToBool(std::string_view text);
std::string BoolToUpperYesNo(bool value);

// This computer's name (at most 255 characters).
std::string GetComputerNameText();
// The n-th (1 to 4) dot-separated number of a trimmed dotted address; 0 when it is no number.
int AddressOctet(int n, std::string_view text);
// The host name of a dotted address (blocking look-up), upper case, cut before its first ".";
// the text unchanged when no name is found.
std::string HostNameFromAddress(const std::string& text);
// A name upper-cased; a dotted address replaced by its host name first (HostNameFromAddress).
std::string ResolvedMachineName(const std::string& name);

// The product name from the program's "Comments" version text: "LDAP Server BETA RELEASE" when
// it holds "BETA RELEASE" (any case), else "Vel LDAP Server".
std::string GetProductName(std::string_view comments);
// The program's own version texts (this build has no version block: both are empty).
std::string GetVersionInfoValue(std::string_view name);

} // namespace managers
