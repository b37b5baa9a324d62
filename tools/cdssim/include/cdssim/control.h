// The control language of the simulated server: one command per line, words separated by
// blanks. Parsing is separate from running, so the parser can be tested and fuzzed alone.
//
//   sessions                          list the sessions: "<id> <logged in 0|1>"
//   push <session|*> <hex>            push the records given in hexadecimal as one message
//   keepalive <session|*>             send a keep-alive request
//   drop <session>                    close a session's connection
//   rule <code> confirm               answer requests of <code> with a confirmation
//   rule <code> online <reference>    ... with an online confirmation
//   rule <code> create <prefix>       ... (54, 56) as an added record: an online confirmation
//                                     of a new reference and the record's change event
//   rule <code> fail <reason>         ... with a failure
//   rule <code> refuse <result>       ... (logins) with a refusing login reply
//   rule <code> silent                ... not at all
//   rule <code> confirm-event         ... (directory writes) with a plain confirmation, then the
//                                     record's change event
//   rule <code> unanswered <n>        leave the next n requests of <code> unanswered, then
//                                     answer them as by default
//   rule <code> drop <n>              close the link at the n-th request of <code>: what it
//                                     carries after that goes unread and unanswered
//   rules clear                       back to the defaults (directory writes: an online
//                                     confirmation and the record's change event)
//   dump                              the received requests: "<session> <code> <sub> <invoke> <hex>"
//                                     (the password fields of logins shown as '*' bytes), after
//                                     "DROPPED <n>" when the oldest n no longer fitted the record
//   clear                             forget the received requests and the dropped count
//   call <queue> <caller number>      a caller waits in the queue (its reference or name):
//                                     "CALL <id>"
//   ring <device> [<caller number>]   a colleague's device rings (its lamp): "CALL <id>"
//   busy <device> [<caller number>]   ... is busy on a call: "CALL <id>"
//   end <call|device>                 the caller hangs up (the device's calls end)
//   stats [<seconds>]                 push a statistics broadcast to every session: the start
//                                     marker, a call-delivery record per queue and a
//                                     call-handling record per user, the finish marker; with
//                                     <seconds> again every so many seconds with changed values
//                                     (0 stops)
//   message <session|*> <text>        push a user text message (the rest of the line)
//   calls                             the calls: "<id> <queued|ringing|talking|held|parked|device>
//                                     <queue or device> <caller number>"
//
// Thread safe (no state).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cdssim {

struct TControlCommand {
    enum class Verb : uint8_t {
        Sessions,
        Push,
        KeepAlive,
        Drop,
        Rule,
        RulesClear,
        Dump,
        Clear,
        QueueCall,
        Ring,
        Busy,
        End,
        Calls,
        Stats,
        Message
    };
    Verb What = Verb::Sessions;
    uint64_t Session = 0; // 0: every session
    uint16_t Code = 0;
    std::string Rule;   // confirm, online, fail, refuse, silent, confirm-event, unanswered; call: the queue;
                        // ring, busy, end: the device
    std::string Bytes;  // push: decoded; rule online: the reference; call, ring, busy: the caller number
    int32_t Number = 0; // stats: the period in seconds, -1 for once; rule unanswered: the count
};

// The command of one line (without its line end), or nullopt with `error` set.
std::optional<TControlCommand> parseControlLine(std::string_view line, std::string& error);

std::string toHex(std::string_view bytes);
// False when `hex` has an odd length or a character that is no hexadecimal digit.
bool fromHex(std::string_view hex, std::string& out);

} // namespace cdssim
