#include "serverlink/records/field_io.h"

#include "serverlink/scramble.h"

namespace serverlink {

void TFixedIn::password(size_t off, size_t room, TSecureText& s) {
    std::string scrambled;
    r_.text(off, room, room - 1, scrambled);
    std::string plain = UnscrambleText(scrambled);
    s.assign(plain);
    wipeString(plain);
    wipeString(scrambled);
}

void TFixedOut::password(size_t off, size_t room, const TSecureText& s) {
    std::string scrambled = ScrambleText(s.str());
    w_.text(off, room, room - 1, scrambled);
    wipeString(scrambled);
}

} // namespace serverlink
