/*
 * Turns one line of control text into a TControlCommand and converts bytes to and from
 * hexadecimal. parseControlLine() splits the line into words, picks a branch by the first one,
 * checks the word count and fills the fields that command uses; a line that fits no branch yields
 * nullopt and a message in error. Nothing here runs a command or keeps state between calls.
 */
#include "cdssim/control.h"

#include <charconv>
#include <vector>

#include "platform/text.h"

namespace cdssim {

namespace {

// Runs of separators count as one, and a carriage return is a separator, so a line ended by CR LF
// parses like one ended by LF. The words are views into line and live only as long as its text. A
// blank line gives an empty vector.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // Nothing is left to take when the line ends in separators.
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes the whole word or fails: "12x" stops at the x, and a value too large for T is an error.
// For "12x" out already holds 12, so it counts only after true.
template <class T> bool number(std::string_view s, T& out) {
    if (s.empty())
        return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

std::string toHex(std::string_view bytes) {
    return platform::hexBytes(bytes, platform::HexCase::Lower);
}

// "4a0f" gives the two bytes 0x4a and 0x0f. After a false return out may hold the bytes before the
// bad digit. Empty input succeeds with empty output, so a caller that needs bytes checks for that.
bool fromHex(std::string_view hex, std::string& out) {
    out.clear();
    if (hex.size() % 2)
        return false;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = platform::hexDigitValue(hex[i]), lo = platform::hexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

std::optional<TControlCommand> parseControlLine(std::string_view line, std::string& error) {
    using V = TControlCommand::Verb;
    const auto w = words(line);
    TControlCommand c;
    auto fail = [&](std::string why) -> std::optional<TControlCommand> {
        error = std::move(why);
        return std::nullopt;
    };
    // Session 0 stands for all sessions and is reached only through "*"; a typed 0 is refused, so
    // it cannot address everyone by accident.
    auto session = [&](std::string_view s, bool allowAll) {
        if (allowAll && s == "*") {
            c.Session = 0;
            return true;
        }
        return number(s, c.Session) && c.Session != 0;
    };
    if (w.empty())
        return fail("empty command");
    const std::string_view verb = w[0];
    // The word count is part of the condition, so "dump now" falls through to the unknown-command
    // error.
    if (verb == "sessions" && w.size() == 1) {
        c.What = V::Sessions;
    } else if (verb == "dump" && w.size() == 1) {
        c.What = V::Dump;
    } else if (verb == "clear" && w.size() == 1) {
        c.What = V::Clear;
    } else if (verb == "rules" && w.size() == 2 && w[1] == "clear") {
        c.What = V::RulesClear;
    } else if (verb == "push") {
        if (w.size() != 3 || !session(w[1], true))
            return fail("usage: push <session|*> <hex>");
        if (!fromHex(w[2], c.Bytes) || c.Bytes.empty())
            return fail("push: the records must be hexadecimal bytes");
        c.What = V::Push;
    } else if (verb == "keepalive") {
        if (w.size() != 2 || !session(w[1], true))
            return fail("usage: keepalive <session|*>");
        c.What = V::KeepAlive;
    } else if (verb == "drop") {
        if (w.size() != 2 || !session(w[1], false))
            return fail("usage: drop <session>");
        c.What = V::Drop;
    } else if (verb == "rule") {
        if (w.size() < 3 || !number(w[1], c.Code))
            return fail("usage: rule <code> confirm|online <ref>|create <prefix>|fail <reason>|refuse "
                        "<result>|silent|confirm-event|unanswered <count>|drop <count>");
        c.What = V::Rule;
        c.Rule = std::string(w[2]);
        if (c.Rule == "confirm" || c.Rule == "silent" || c.Rule == "confirm-event") {
            if (w.size() != 3)
                return fail("rule " + c.Rule + " takes no value");
        } else if (c.Rule == "online" || c.Rule == "create") {
            if (w.size() != 4)
                return fail("usage: rule <code> " + c.Rule +
                            (c.Rule == "online" ? " <reference>" : " <prefix>"));
            c.Bytes = std::string(w[3]);
        } else if (c.Rule == "fail" || c.Rule == "refuse") {
            if (w.size() != 4 || !number(w[3], c.Number))
                return fail("usage: rule <code> " + c.Rule + " <number>");
        } else if (c.Rule == "unanswered" || c.Rule == "drop") {
            if (w.size() != 4 || !number(w[3], c.Number) || c.Number <= 0)
                return fail("usage: rule <code> " + c.Rule + " <count above 0>");
        } else {
            return fail("unknown rule \"" + c.Rule.substr(0, 32) + "\"");
        }
    } else if (verb == "calls" && w.size() == 1) {
        c.What = V::Calls;
    } else if (verb == "call") {
        if (w.size() != 3)
            return fail("usage: call <queue> <caller number>");
        c.What = V::QueueCall;
        c.Rule = std::string(w[1]);
        c.Bytes = std::string(w[2]);
    } else if (verb == "ring" || verb == "busy") {
        if (w.size() != 2 && w.size() != 3)
            return fail("usage: " + std::string(verb) + " <device> [<caller number>]");
        c.What = verb == "ring" ? V::Ring : V::Busy;
        c.Rule = std::string(w[1]);
        c.Bytes = w.size() == 3 ? std::string(w[2]) : std::string();
    } else if (verb == "end") {
        if (w.size() != 2)
            return fail("usage: end <call|device>");
        c.What = V::End;
        c.Rule = std::string(w[1]);
    } else if (verb == "stats") {
        c.What = V::Stats;
        // Stays -1 when no seconds are given, which keeps a bare "stats" apart from "stats 0".
        c.Number = -1;
        if (w.size() > 2 || (w.size() == 2 && (!number(w[1], c.Number) || c.Number < 0 || c.Number > 86400)))
            return fail("usage: stats [<seconds>]");
    } else if (verb == "message") {
        if (w.size() < 3 || !session(w[1], true))
            return fail("usage: message <session|*> <text>");
        c.What = V::Message;
        // Cut from the raw line, not joined from words, so inner spacing survives: "message 3 a
        // b" keeps both blanks. The subtraction works because w[2] points into line.
        c.Bytes = std::string(line.substr(static_cast<size_t>(w[2].data() - line.data())));
        while (!c.Bytes.empty() &&
               (c.Bytes.back() == '\r' || c.Bytes.back() == ' ' || c.Bytes.back() == '\t'))
            c.Bytes.pop_back();
    } else {
        return fail("unknown command \"" + std::string(verb.substr(0, 32)) + "\"");
    }
    return c;
}

} // namespace cdssim
