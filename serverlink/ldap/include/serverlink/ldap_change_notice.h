// The entry-change notice control (2.16.840.1.113730.3.4.7) that a directory server attaches to
// each entry a persistent search returns:
//   EntryChangeNotification ::= SEQUENCE {
//       changeType   ENUMERATED { add (1), delete (2), modify (4), modDN (8) },
//       previousDN   LDAPDN OPTIONAL,   -- the entry's DN before a modDN
//       changeNumber INTEGER OPTIONAL }
//
// Thread safe: a pure function of its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serverlink {

struct TEntryChangeNotice {
    int ChangeType = 0; // 1, 2, 4 or 8
    std::optional<std::string> PreviousDN;
    std::optional<int64_t> ChangeNumber;
};

// Decodes the control's value as the server sent it (BER). 0 with `notice` filled; 84 (decoding
// error) for bytes that are not one such value and nothing more, `notice` then left as it was.
int DecodeEntryChangeNotice(std::string_view value, TEntryChangeNotice& notice);

} // namespace serverlink
