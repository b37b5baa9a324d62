// Names as a European site has them, in UTF-8 (as LDAP, JSON and workbooks hand them over) and
// in the suite's own Windows-1252 bytes: the tests of every boundary carry the same ones.
#pragma once

namespace platform::testing {

struct EuropeanName {
    const char* utf8;
    const char* windows1252;
    bool substituted; // some character has no Windows-1252 form
};

inline constexpr EuropeanName kEuropeanNames[] = {
    {"M\xc3\xbcller", "M\xfcller", false},
    {"Zo\xc3\xab Bront\xc3\xab", "Zo\xeb Bront\xeb", false},
    {"Jos\xc3\xa9 \xc3\x91\xc3\xba\xc3\xb1\x65z", "Jos\xe9 \xd1\xfa\xf1\x65z", false},
    {"\xe2\x82\xac Euro Ltd", "\x80 Euro Ltd", false},
    {"\xc5\x81ukasz \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87", "Lukasz Z\xf3lc", true},
    {"O'Brien \xf0\x9f\x98\x80", "O'Brien ?", true},
};

} // namespace platform::testing
