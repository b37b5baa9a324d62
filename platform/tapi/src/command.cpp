/*
 * Turns one line of text into a call on a Switch and a reply that starts with "ok" or "error". A
 * line is split by tokenize, the first word picks a branch in runCommand, and the line and call
 * families go on to their own handlers. Numbers are range-checked as long long before they are
 * narrowed for the Switch. No state is kept here between commands; it all lives in the Switch.
 * runCommandFile feeds a file through the same path line by line and stops at the first failure,
 * with the earlier commands left applied.
 */
#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"
#include "switch.h"

namespace platform::tapisim {

namespace {

CommandResult failed(const std::string& why) {
    return {false, "error " + why};
}
// An empty `what` gives a bare "ok" without a trailing space; done("7") gives "ok 7".
CommandResult done(const std::string& what = "") {
    return {true, what.empty() ? "ok" : "ok " + what};
}

// The key=value arguments after the words a command consumed, with the plain words kept apart.
struct Args {
    // One value per key: in "a=1 a=2" the second replaces the first.
    std::map<std::string, std::string> named;
    std::vector<std::string> words;
};

// `from` is the index of the first token the command has not used itself: 2 after "line add", 1
// after "forward". Plain words close up over the pairs between them, so in "call drop mode=1 7"
// words[0] is "7".
Args collect(const std::vector<Token>& tokens, size_t from) {
    Args a;
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].key.empty())
            a.words.push_back(tokens[i].value);
        else
            a.named[tokens[i].key] = tokens[i].value;
    }
    return a;
}

// Reads a named number into `out`; false when present but not a number in [lo, hi].
bool number(const Args& a, const std::string& key, long long lo, long long hi, long long& out) {
    auto it = a.named.find(key);
    // An absent key leaves `out` alone and counts as success, so callers put the default in the
    // variable beforehand. A caller that requires the key has to test for it separately, as "fail"
    // does with error=.
    if (it == a.named.end())
        return true;
    auto n = parseNumber(it->second);
    if (!n || *n < lo || *n > hi)
        return false;
    out = *n;
    return true;
}

// Reads the plain word at `index` as a number in [lo, hi]. Unlike with number, a missing word is a
// failure; `out` is then not written, so callers return at once, or check a.words.size() first
// when the word is optional.
bool word(const Args& a, size_t index, long long lo, long long hi, long long& out) {
    if (index >= a.words.size())
        return false;
    auto n = parseNumber(a.words[index]);
    if (!n || *n < lo || *n > hi)
        return false;
    out = *n;
    return true;
}

// Largest value a uint32_t holds; as the upper bound it ensures that the later casts to uint32_t
// lose no bits.
constexpr long long kU32 = 0xFFFFFFFFLL;

// Expects the verb in t[0], the action in t[1] and the arguments after them. Ids are only
// range-checked here; whether such a line exists is the Switch's answer.
CommandResult lineCommand(Switch& sw, const std::vector<Token>& t) {
    if (t.size() < 2)
        return failed("line needs add, remove, close or address");
    const std::string& what = t[1].value;
    Args a = collect(t, 2);
    if (what == "add") {
        LineConfig c;
        if (auto it = a.named.find("name"); it != a.named.end())
            c.name = it->second;
        if (auto it = a.named.find("provider"); it != a.named.end())
            c.provider = it->second;
        if (auto it = a.named.find("addresses"); it != a.named.end()) {
            std::string list = it->second;
            size_t start = 0;
            // Splits on commas and keeps empty pieces: "100,,101" gives "100", "" and "101", and
            // an empty value gives one empty address. In "100,101" the first comma is at 3, so the
            // next piece starts at 4 and runs to the end.
            while (true) {
                size_t comma = list.find(',', start);
                c.addresses.push_back(
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            // Up to 256 entries pass. Beyond that the command fails before addLine is reached, so
            // no line is added.
            if (c.addresses.size() > 256)
                return failed("too many addresses");
        }
        // Those taken from `c` keep LineConfig's own default when the key is absent, while the
        // literals -1 and 0 replace it. They are long long so that number can see values outside
        // the 32-bit range and refuse them.
        long long media = c.mediaModes, ext = c.extVersion, lo = c.apiLow, hi = c.apiHigh, wi = -1, wo = -1,
                  perm = 0, features = c.callFeatures, flags = c.addrCapFlags, conds = 0, modes = 0;
        // wavein and waveout accept -1 to 0x7FFFFFFF because they end up in an int32_t; the others
        // may use the full range of a uint32_t.
        if (!number(a, "media", 0, kU32, media) || !number(a, "ext", 0, kU32, ext) ||
            !number(a, "apilow", 0, kU32, lo) || !number(a, "apihigh", 0, kU32, hi) ||
            !number(a, "wavein", -1, 0x7FFFFFFF, wi) || !number(a, "waveout", -1, 0x7FFFFFFF, wo) ||
            !number(a, "permanent", 0, kU32, perm) || !number(a, "callfeatures", 0, kU32, features) ||
            !number(a, "addrcapflags", 0, kU32, flags) || !number(a, "complconds", 0, kU32, conds) ||
            !number(a, "complmodes", 0, kU32, modes))
            return failed("bad number");
        c.mediaModes = static_cast<uint32_t>(media);
        c.extVersion = static_cast<uint32_t>(ext);
        c.apiLow = static_cast<uint32_t>(lo);
        c.apiHigh = static_cast<uint32_t>(hi);
        c.waveIn = static_cast<int32_t>(wi);
        c.waveOut = static_cast<int32_t>(wo);
        c.permanentId = static_cast<uint32_t>(perm);
        c.callFeatures = static_cast<uint32_t>(features);
        c.addrCapFlags = static_cast<uint32_t>(flags);
        c.completionConds = static_cast<uint32_t>(conds);
        c.completionModes = static_cast<uint32_t>(modes);
        return done(std::to_string(sw.addLine(c)));
    }
    if (what == "remove") {
        long long id;
        if (!word(a, 0, 0, kU32, id))
            return failed("line remove needs a device id");
        return sw.removeLine(static_cast<uint32_t>(id)) ? done() : failed("no such line");
    }
    if (what == "close") {
        long long id;
        if (!word(a, 0, 0, kU32, id))
            return failed("line close needs a device id");
        return sw.closeLine(static_cast<uint32_t>(id)) ? done() : failed("no such line");
    }
    if (what == "address") {
        long long id, address;
        // The text is the single word words[2], so one with spaces has to be quoted, as in: line
        // address 0 1 "Front desk".
        if (!word(a, 0, 0, kU32, id) || !word(a, 1, 0, kU32, address) || a.words.size() < 3)
            return failed("line address needs a device id, an address id and a text");
        return sw.setAddressText(static_cast<uint32_t>(id), static_cast<uint32_t>(address), a.words[2])
                   ? done()
                   : failed("no such address");
    }
    return failed("unknown line command");
}

CommandResult callCommand(Switch& sw, const std::vector<Token>& t) {
    if (t.size() < 2)
        return failed("call needs incoming, answer, busy, drop, transfer, streams, digits or info");
    const std::string& what = t[1].value;
    Args a = collect(t, 2);
    // Handled before an id is read because the call does not exist yet; its new id is what the
    // reply carries, for example "ok 12".
    if (what == "incoming") {
        long long trunk = 0, reason = 0;
        auto from = a.named.find("from");
        auto to = a.named.find("to");
        if (from == a.named.end() || to == a.named.end())
            return failed("call incoming needs from= and to=");
        if (!number(a, "trunk", 0, kU32, trunk) || !number(a, "reason", 0, kU32, reason))
            return failed("bad number");
        auto redirecting = a.named.find("redirecting");
        int id = sw.incomingCall(from->second, to->second, static_cast<uint32_t>(trunk),
                                 static_cast<uint32_t>(reason),
                                 redirecting == a.named.end() ? std::string() : redirecting->second);
        return id < 0 ? failed("no such address or out of service") : done(std::to_string(id));
    }
    long long id;
    // From here on words[0] is a call id. This check comes before an unknown action is recognised,
    // so "call foo" asks for a call id and only "call foo 7" gets the unknown command error.
    if (!word(a, 0, 0, kU32, id))
        return failed("call " + what + " needs a call id");
    uint32_t call = static_cast<uint32_t>(id);
    if (what == "answer")
        return sw.farAnswer(call) ? done() : failed("nothing to answer");
    if (what == "busy") {
        // The word after the id is optional: "call busy 7" and "call busy 7 station" both give
        // trunk = false, and a word other than station or trunk is refused below.
        bool trunk = a.words.size() > 1 && a.words[1] == "trunk";
        if (a.words.size() > 1 && !trunk && a.words[1] != "station")
            return failed("call busy takes station or trunk");
        return sw.farBusy(call, trunk) ? done() : failed("no outgoing call to make busy");
    }
    if (what == "drop") {
        long long mode = 0;
        if (!number(a, "mode", 0, kU32, mode))
            return failed("bad number");
        return sw.farDrop(call, static_cast<uint32_t>(mode)) ? done() : failed("no such call");
    }
    if (what == "transfer") {
        auto to = a.named.find("to");
        if (to == a.named.end())
            return failed("call transfer needs to=");
        return sw.transferCall(call, to->second) ? done() : failed("no connected or held call to transfer");
    }
    if (what == "streams") {
        bool start = a.words.size() > 1 && a.words[1] == "start";
        if (a.words.size() < 2 || (!start && a.words[1] != "stop"))
            return failed("call streams needs start or stop");
        // 0x1 is transmit and 0x2 is receive; without a third word both are meant. An unknown word
        // gives 0, which the test below turns into an error, while "call streams 5 start receive"
        // passes 0x2.
        uint32_t streams = 0x3;
        if (a.words.size() > 2)
            streams = a.words[2] == "transmit" ? 0x1 : a.words[2] == "receive" ? 0x2 : 0;
        if (!streams || a.words.size() > 3)
            return failed("call streams takes transmit or receive");
        return sw.mediaStreams(call, start, streams) ? done() : failed("no such call");
    }
    if (what == "digits") {
        if (a.words.size() < 2)
            return failed("call digits needs digits");
        return sw.sendDigits(call, a.words[1]) ? done() : failed("no such call");
    }
    // Both actions take an id and a number and differ only in the Switch method and the error
    // text.
    if (what == "silence" || what == "state") {
        long long value = 0;
        if (!word(a, 1, 0, kU32, value))
            return failed("call " + what + " needs a call id and a number");
        bool ok = what == "silence" ? sw.silence(call, static_cast<uint32_t>(value))
                                    : sw.setCallState(call, static_cast<uint32_t>(value));
        return ok ? done() : failed(what == "silence" ? "no such call" : "no such call or state");
    }
    if (what == "info") {
        long long states = 0;
        if (!word(a, 1, 0, kU32, states))
            return failed("call info needs a call id and the changed states");
        // Gives null for an absent key, but a pointer to an empty string for caller= with nothing
        // after it. The pointers refer into a.named, so `a` has to stay alive and unchanged until
        // the Switch call returns.
        auto text = [&](const char* name) -> const std::string* {
            auto it = a.named.find(name);
            return it == a.named.end() ? nullptr : &it->second;
        };
        return sw.callInfoChanged(call, static_cast<uint32_t>(states), text("caller"), text("called"),
                                  text("connected"))
                   ? done()
                   : failed("no such call");
    }
    return failed("unknown call command");
}

} // namespace

// Checks the form itself before strtoull runs, since strtoull would also take leading blanks,
// another sign or a second 0x. The sign is split off first, so "-0x10" gives -16. A leading zero
// does not mean octal: "010" is 10.
std::optional<long long> parseNumber(const std::string& text) {
    // 20 characters hold a sign and 19 decimal digits, enough for the whole accepted range; longer
    // text is refused even if it only has more leading zeros.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    const char* begin = text.c_str();
    bool negative = *begin == '-';
    const char* digits = negative ? begin + 1 : begin;
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    // Catches "-" and "0x", where nothing is left after the prefix.
    if (*digits == '\0')
        return std::nullopt;
    for (const char* p = digits; *p; ++p)
        if ((base == 10 && (*p < '0' || *p > '9')) || (base == 16 && hexDigitValue(*p) < 0))
            return std::nullopt;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, base);
    // errno reports values too large even for unsigned long long, such as twenty nines. The cap at
    // 2^63 - 1 keeps the cast and the negation below from overflowing, so the lowest possible
    // result is -9223372036854775807.
    if (errno || *end || value > 0x7FFFFFFFFFFFFFFFULL)
        return std::nullopt;
    long long v = static_cast<long long>(value);
    return negative ? -v : v;
}

// Scans once from left to right: the outer loop skips blanks and starts a token, the inner one
// extends it up to the next blank outside quotes. On failure the tokens gathered so far are
// dropped, and `error` may be null if the reason is not wanted.
std::optional<std::vector<Token>> tokenize(const std::string& line, std::string* error) {
    std::vector<Token> tokens;
    size_t i = 0, n = line.size();
    auto fail = [&](const char* why) -> std::optional<std::vector<Token>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i >= n)
            break;
        Token tok;
        std::string current;
        bool haveKey = false;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') {
            char c = line[i];
            // Only the first unquoted = that follows some text ends the key: "a=b=c" is key a with
            // value "b=c", and a leading = stays part of the word.
            if (c == '=' && !haveKey && !current.empty()) {
                tok.key = current;
                current.clear();
                haveKey = true;
                ++i;
            } else if (c == '"') {
                // Quotes may open in the middle of a token and are dropped from it: to="a b"c has
                // the value "a bc". Inside them blanks and = are ordinary characters, and only
                // there does a backslash start an escape.
                ++i;
                bool closed = false;
                while (i < n) {
                    char q = line[i++];
                    if (q == '"') {
                        closed = true;
                        break;
                    }
                    if (q != '\\') {
                        current += q;
                        continue;
                    }
                    if (i >= n)
                        return fail("unterminated escape");
                    char e = line[i++];
                    switch (e) {
                    case '"':
                        current += '"';
                        break;
                    case '\\':
                        current += '\\';
                        break;
                    case 't':
                        current += '\t';
                        break;
                    case 'n':
                        current += '\n';
                        break;
                    case 'r':
                        current += '\r';
                        break;
                    case 'x': {
                        // `i` is on the first digit here, so both digits exist only if i + 2 is at
                        // most n. \x41 gives 4 * 16 + 1 = 65, the letter A.
                        if (i + 2 > n)
                            return fail("short \\x escape");
                        int h = hexDigitValue(line[i]), l = hexDigitValue(line[i + 1]);
                        if (h < 0 || l < 0)
                            return fail("bad \\x escape");
                        current += static_cast<char>(h * 16 + l);
                        i += 2;
                        break;
                    }
                    default:
                        return fail("unknown escape");
                    }
                }
                if (!closed)
                    return fail("unterminated quote");
            } else {
                current += c;
                ++i;
            }
        }
        // `current` may be empty, as for "" or name=, and the token still counts.
        tok.value = current;
        tokens.push_back(std::move(tok));
        if (tokens.size() > 1024)
            return fail("too many words");
    }
    return tokens;
}

CommandResult runCommand(Switch& sw, const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r\n");
    // A # marks a comment only as the first non-blank character; later in the line it belongs to a
    // word.
    if (first == std::string::npos || line[first] == '#')
        return done();
    std::string why;
    auto tokens = tokenize(line, &why);
    if (!tokens)
        return failed(why);
    const std::vector<Token>& t = *tokens;
    if (t.empty())
        return done();
    // Only the value of t[0] is compared below, so without this test "x=reset" would run as reset.
    if (!t[0].key.empty())
        return failed("a command starts with a word");
    const std::string& verb = t[0].value;
    if (verb == "reset") {
        sw.reset();
        return done();
    }
    if (verb == "line")
        return lineCommand(sw, t);
    if (verb == "call")
        return callCommand(sw, t);
    if (verb == "forward") {
        Args a = collect(t, 1);
        long long device, address;
        if (!word(a, 0, 0, kU32, device) || !word(a, 1, 0, kU32, address) || a.words.size() != 2)
            return failed("forward needs a device id, an address id and <mode>=<destination> entries");
        std::vector<std::pair<uint32_t, std::string>> entries;
        // Goes over the tokens and not a.named, so that entries keep their order and repeated
        // modes; the map would sort the keys as text and merge duplicates. "0x1=200" becomes the
        // pair (1, "200"), and with no pairs at all an empty list is passed.
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].key.empty())
                continue;
            auto mode = parseNumber(t[i].key);
            if (!mode || *mode <= 0 || *mode > kU32)
                return failed("bad forward mode " + t[i].key);
            entries.emplace_back(static_cast<uint32_t>(*mode), t[i].value);
        }
        return sw.setForward(static_cast<uint32_t>(device), static_cast<uint32_t>(address), entries)
                   ? done()
                   : failed("no such address");
    }
    if (verb == "notice") {
        Args a = collect(t, 1);
        long long device, p1, p2 = 0, p3 = 0;
        // The optional words are parsed only when present, so a missing one keeps its 0 while a
        // malformed one is still an error.
        if (!word(a, 0, 0, kU32, device) || !word(a, 1, 0, kU32, p1) ||
            (a.words.size() > 2 && !word(a, 2, 0, kU32, p2)) ||
            (a.words.size() > 3 && !word(a, 3, 0, kU32, p3)))
            return failed("notice needs a device id and one to three numbers");
        return sw.providerNotice(static_cast<uint32_t>(device), static_cast<uintptr_t>(p1),
                                 static_cast<uintptr_t>(p2), static_cast<uintptr_t>(p3))
                   ? done()
                   : failed("no such line");
    }
    if (verb == "message") {
        Args a = collect(t, 1);
        long long device, message, p1 = 0, p2 = 0, p3 = 0;
        if (!word(a, 0, 0, kU32, device) || !word(a, 1, 0, kU32, message) ||
            (a.words.size() > 2 && !word(a, 2, 0, kU32, p1)) ||
            (a.words.size() > 3 && !word(a, 3, 0, kU32, p2)) ||
            (a.words.size() > 4 && !word(a, 4, 0, kU32, p3)))
            return failed("message needs a device handle, a message and up to three numbers");
        sw.postRaw(static_cast<uint32_t>(device), static_cast<uint32_t>(message), static_cast<uintptr_t>(p1),
                   static_cast<uintptr_t>(p2), static_cast<uintptr_t>(p3));
        return done();
    }
    if (verb == "switch") {
        // The token count is part of each test here, so extra words end in the usage error and are
        // not ignored.
        if (t.size() == 2 && t[1].value == "inservice") {
            sw.setInService(true);
            return done();
        }
        if (t.size() == 2 && t[1].value == "outofservice") {
            sw.setInService(false);
            return done();
        }
        if (t.size() == 3 && t[1].value == "dialsteps" && (t[2].value == "on" || t[2].value == "off")) {
            sw.setDialSteps(t[2].value == "on");
            return done();
        }
        if (t.size() == 3 && t[1].value == "statesfirst" && (t[2].value == "on" || t[2].value == "off")) {
            sw.setStatesFirst(t[2].value == "on");
            return done();
        }
        return failed("switch needs inservice, outofservice, dialsteps on|off or statesfirst on|off");
    }
    if (verb == "reply") {
        if (t.size() != 3 || !t[1].key.empty())
            return failed("reply needs a function and one of now, delay=, error=, never");
        const std::string& fn = t[1].value;
        const Token& how = t[2];
        if (how.key.empty() && how.value == "now")
            return sw.setReply(fn, TAPISIM_REPLY_NOW, 0, 0) ? done() : failed("bad reply");
        if (how.key.empty() && how.value == "never")
            return sw.setReply(fn, TAPISIM_REPLY_NEVER, 0, 0) ? done() : failed("bad reply");
        // delay= and error= share this range check, which is why the number is parsed before the
        // key is looked at.
        auto n = parseNumber(how.value);
        if (!n || *n < 0 || *n > kU32)
            return failed("bad number");
        if (how.key == "delay")
            return sw.setReply(fn, TAPISIM_REPLY_DELAY, static_cast<uint32_t>(*n), 0) ? done()
                                                                                      : failed("bad reply");
        if (how.key == "error")
            return sw.setReply(fn, TAPISIM_REPLY_ERROR, 0, static_cast<uint32_t>(*n)) ? done()
                                                                                      : failed("bad reply");
        return failed("reply needs now, delay=, error= or never");
    }
    if (verb == "fail") {
        if (t.size() < 3 || !t[1].key.empty())
            return failed("fail needs a function and error=");
        Args a = collect(t, 2);
        long long error = -1, device = -1, address = -1, count = 1;
        // error= needs its own presence test because number accepts an absent key, which would
        // leave the -1 to be cast to uint32_t.
        if (!a.named.count("error") || !number(a, "error", 0, kU32, error) ||
            !number(a, "device", -1, 0x7FFFFFFF, device) || !number(a, "address", -1, 0x7FFFFFFF, address) ||
            !number(a, "count", -1, 0x7FFFFFFF, count))
            return failed("bad number");
        sw.fail(t[1].value, static_cast<int32_t>(device), static_cast<int32_t>(address),
                static_cast<int32_t>(count), static_cast<uint32_t>(error));
        return done();
    }
    if (verb == "log") {
        if (t.size() == 2 && t[1].value == "clear") {
            sw.clearLog();
            return done();
        }
        if (t.size() != 1)
            return failed("log takes nothing or clear");
        auto lines = sw.log();
        // The first reply line holds the number of entries and the entries follow: two of them
        // give "ok 2", a newline, the first, a newline and the second.
        CommandResult r = done(std::to_string(lines.size()));
        for (const std::string& l : lines)
            r.reply += "\n" + l;
        return r;
    }
    return failed("unknown command");
}

std::optional<std::string> runCommandFile(Switch& sw, const std::string& path) {
    // Opened without waiting, so that a FIFO or device is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return path + ": cannot open: " + std::strerror(errno);
    struct stat st {};
    // Checked on the open descriptor and not on the path, so the file tested is the one that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return path + ": not a regular file";
    }
    // Once fdopen succeeds the FILE owns the descriptor and fclose closes it on each return; only
    // when fdopen fails must fd be closed by hand.
    std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "r"), &std::fclose);
    if (!f) {
        ::close(fd);
        return path + ": cannot open: " + std::strerror(errno);
    }
    std::string line;
    for (int number = 1;; ++number) {
        line.clear();
        int c;
        while ((c = std::getc(f.get())) != EOF && c != '\n') {
            // Tested before the byte is added, so a line of exactly kMaxCommandLine bytes passes
            // and one more byte fails. The newline is not counted.
            if (line.size() == kMaxCommandLine)
                return path + " line " + std::to_string(number) + ": longer than " +
                       std::to_string(kMaxCommandLine) + " bytes";
            line.push_back(static_cast<char>(c));
        }
        // getc gives EOF for a read error as well as at the end, so this has to come before the
        // EOF tests; otherwise a half-read line would be run as a command.
        if (std::ferror(f.get()))
            return path + " line " + std::to_string(number) + ": cannot read: " + std::strerror(errno);
        // Reached at the end after a final newline, or in an empty file. A last line without a
        // newline goes on to run, and the EOF test at the bottom then ends the loop.
        if (c == EOF && line.empty())
            return std::nullopt;
        const CommandResult r = runCommand(sw, line);
        if (!r.ok)
            return path + " line " + std::to_string(number) + ": " + r.reply;
        if (c == EOF)
            return std::nullopt;
    }
}

} // namespace platform::tapisim
