/*
 * Converts between texts and numbers, flags, addresses and machine names. Failures are reported
 * through ordinary values (0, an empty string or the input itself), so a caller cannot tell a
 * malformed number from a real zero. ResolvedMachineName passes dotted addresses to
 * HostNameFromAddress, which reads the four parts with AddressOctet before looking the address up.
 */
#include "managers/routines.h"

#include <unistd.h>

#include <charconv>
#include <climits>

#include "platform/net.h"
#include "platform/text.h"

namespace managers {

int64_t HexToInt64(std::string_view text) {
    if (!text.empty() && text.front() == '$')
        text.remove_prefix(1);
    // Sixteen digits fill 64 bits; a longer text would push its leading digits out, so it is
    // refused even when they are zeros.
    if (text.empty() || text.size() > 16)
        return 0;
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = platform::hexDigitValue(c);
        if (digit < 0)
            return 0;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    // The bits are kept as they are, so sixteen F digits give -1.
    return static_cast<int64_t>(value);
}

int32_t HexToInt(std::string_view text) {
    const std::string_view digits = !text.empty() && text.front() == '$' ? text.substr(1) : text;
    // The '$' does not count towards the eight digits: "$FFFFFFFF" is accepted and gives -1.
    if (digits.size() > 8)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(HexToInt64(text)));
}

std::string IntToHexText(int64_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so the shifts bring in zeros and the loop ends for negative values too; -1 becomes
    // sixteen F digits.
    auto v = static_cast<uint64_t>(value);
    // The body runs at least once so that zero yields "0" and not an empty text.
    do {
        out.insert(out.begin(), kDigits[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (static_cast<int>(out.size()) < digits)
        out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
    return out;
}

bool IsIPAddress(std::string_view text) {
    return platform::hasAddressShape(text, platform::AddressShape::DigitsAndDots);
}

bool YesToBool(std::string_view text) {
    return text == "YES";
}

std::string BoolToUpperYesNo(bool value) {
    return value ? "YES" : "NO";
}

std::string GetComputerNameText() {
    char name[256] = {};
    // The last byte is held back from the call and stays zero, so the name is terminated even if
    // it fills the rest.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

int AddressOctet(int n, std::string_view text) {
    std::string_view rest = platform::trim(text);
    for (int i = 1; i < n; ++i) {
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return 0;
        rest.remove_prefix(dot + 1);
    }
    rest = rest.substr(0, rest.find('.'));
    int value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    return ec == std::errc() && end == rest.data() + rest.size() ? value : 0;
}

std::string HostNameFromAddress(const std::string& text) {
    std::string dotted;
    for (int n = 1; n <= 4; ++n) {
        const int octet = AddressOctet(n, text);
        if (octet < 0 || octet > 255)
            return text;
        dotted += (n > 1 ? "." : "") + std::to_string(octet);
    }
    std::string name = platform::hostNameOfAddress(dotted);
    if (name.empty())
        return text;
    // Keeps the host's own label: "pc7.example.com" becomes "PC7".
    name = name.substr(0, name.find('.'));
    return platform::upperCase(name);
}

std::string ResolvedMachineName(const std::string& name) {
    return platform::upperCase(IsIPAddress(name) ? HostNameFromAddress(name) : name);
}

std::string GetProductName(std::string_view comments) {
    return platform::containsUpperCased(comments, "BETA RELEASE") ? "LDAP Server BETA RELEASE"
                                                                  : "Vel LDAP Server";
}

std::string GetVersionInfoValue(std::string_view) {
    return {};
}

} // namespace managers
