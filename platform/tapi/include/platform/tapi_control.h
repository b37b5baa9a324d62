// Control of the simulated switch behind libtapisim.so, for tests and demos.
//
// The same commands are accepted one a line by tapisim_command, by a configuration file
// (tapisim_load_config; "#" starts a comment) and by the control socket (one reply line per
// command, "ok ..." or "error ..."):
//
//   reset
//   line add name=<text> [provider=<text>] [addresses=<a>,<b>,...] [media=<n>] [ext=<n>]
//            [apilow=<n>] [apihigh=<n>] [wavein=<n>] [waveout=<n>] [permanent=<n>]
//            [callfeatures=<n>] [addrcapflags=<n>] [complconds=<n>] [complmodes=<n>]
//                                                                          -> ok <device id>
//   line remove <device id>
//   line address <device id> <address id> <text>      (sets the address text)
//   line close <device id>                            (the switch closes the line: LINE_CLOSE)
//   call incoming from=<number> to=<address> [trunk=<n>] [reason=<n>] [redirecting=<number>]
//                                                     -> ok <call id>
//   call answer <call id>                             (the far end answers)
//   call busy <call id> [station|trunk]               (the far end of an outgoing call is busy)
//   call drop <call id> [mode=<n>]                    (the far end hangs up)
//   call transfer <call id> to=<address>              (the connected or holding device hands the
//                                                      call on: offered with reason TRANSFER)
//   call streams <call id> start|stop [transmit|receive]  (media-stream notices, both by default)
//   call digits <call id> <digits>                    (to handles that monitor digits)
//   call silence <call id> <ms>                       (to handles that watch for silence)
//   call state <call id> <state>                      (every end to LINECALLSTATE_<state>)
//   call info <call id> <states> [caller=<text>] [called=<text>] [connected=<text>]
//                                                     (new identifiers, LINE_CALLINFO)
//   forward <device id> <address id> [<mode>=<destination>]...
//                                     (the switch's forwarding of an address, each entry a forward
//                                      mode and its destination, empty for do-not-disturb; the open
//                                      lines get LINE_ADDRESSSTATE with LINEADDRESSSTATE_FORWARD)
//   message <device> <message> [<p1> [<p2> [<p3>]]]   (any message, to every application)
//   notice <device id> <p1> [<p2> [<p3>]]             (provider notice, LINE_DEVSPECIFIC)
//   switch inservice | switch outofservice
//   switch dialsteps on|off    (outgoing calls pass dial tone and dialing before proceeding)
//   switch statesfirst on|off  (the call states a request causes arrive before its LINE_REPLY)
//   reply <function> now | delay=<ms> | error=<n> | never
//         the dial steps of an outgoing call ("dialtone", "dialing", "proceeding", "ringback")
//         take rules too: delay= waits before the step, never holds the call in the step before,
//         error=<n> disconnects it there with disconnect mode <n>
//   fail <function> error=<n> [device=<n>] [address=<n>] [count=<n>]  (count -1: always)
//   log | log clear                                   (log: "ok <n>" and then n lines)
//
// Texts may be given in double quotes with the escapes \" \\ \t \n \r and \xHH. Numbers are
// decimal or 0x-hexadecimal.
//
// At the first lineInitializeExA of a process, the file named by $CALLPLEXA_TAPISIM_CONFIG is run
// as above and $CALLPLEXA_TAPISIM_CONTROL_PORT (a number, 0 for any) starts the control socket. A
// file that does not load (up to its failing line) or a bad port is written to stderr, naming the
// variable, the file and the line, and every line initialisation of the process then fails with
// LINEERR_OPERATIONFAILED.
//
// Thread safe throughout. Messages caused by these calls reach each application through the
// loop of the thread that initialised it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef TAPISIM_API
#define TAPISIM_API __attribute__((visibility("default")))
#endif

// Removes every line, call, rule and log entry; initialised applications stay but see no lines.
TAPISIM_API void tapisim_reset(void);

// Runs one command; writes the reply (without line end, cut to `size`) and returns 0 for "ok",
// -1 for "error".
TAPISIM_API int tapisim_command(const char* command, char* reply, size_t size);
// Runs the commands of a file up to the first that fails; returns 0, or -1 with the error naming
// the file and the line in `error` (no regular file, a line over 65,535 bytes, a failing command).
TAPISIM_API int tapisim_load_config(const char* path, char* error, size_t size);

// Adds a line with `count` addresses; returns its device id or -1.
TAPISIM_API int tapisim_add_line(const char* name, const char* provider, const char* const* addresses,
                                 int count, uint32_t mediaModes);
TAPISIM_API int tapisim_remove_line(uint32_t deviceId);
// The switch closes every open of the line, as when the device goes away (LINE_CLOSE).
TAPISIM_API int tapisim_close_line(uint32_t deviceId);
// Sets an address text byte for byte (control characters and 8-bit bytes allowed).
TAPISIM_API int tapisim_set_address_text(uint32_t deviceId, uint32_t addressId, const char* text,
                                         size_t length);

// Calls: the result is the switch's call id (also the dwCallID applications see), or -1.
TAPISIM_API int tapisim_incoming_call(const char* from, const char* toAddress, uint32_t trunk);
// A call redirected to `toAddress` from `redirecting`, offered with `reason` (LINECALLREASON_*).
TAPISIM_API int tapisim_redirected_call(const char* from, const char* toAddress, const char* redirecting,
                                        uint32_t reason);
TAPISIM_API int tapisim_far_answer(uint32_t callId);
// The far end of an outgoing call is busy (trunk: LINEBUSYMODE_TRUNK, else _STATION).
TAPISIM_API int tapisim_far_busy(uint32_t callId, int trunk);
// Non-zero: outgoing calls go dial tone, dialing, proceeding, ringback; zero: proceeding, ringback.
TAPISIM_API int tapisim_set_dial_steps(int on);
TAPISIM_API int tapisim_far_drop(uint32_t callId, uint32_t disconnectMode);
// The device connected or holding the call transfers it to `toAddress`, which is offered it with
// LINECALLREASON_TRANSFER and the transferring device as the redirecting number.
TAPISIM_API int tapisim_transfer_call(uint32_t callId, const char* toAddress);
// The provider's media-stream notices for the call: `streams` bit 0x1 transmission, 0x2 reception
// (both: transmission first); `start` zero sends the stops.
TAPISIM_API int tapisim_media_streams(uint32_t callId, int start, uint32_t streams);
// Digits heard on a call: LINE_MONITORDIGITS to each handle of a connected end whose digit
// monitoring (lineMonitorDigits) is on.
TAPISIM_API int tapisim_send_digits(uint32_t callId, const char* digits);
// `ms` of silence on a call: LINE_MONITORTONE (dwAppSpecific of the entry) to each handle of a
// connected end that monitors a silence (all frequencies 0) of at most `ms`.
TAPISIM_API int tapisim_silence(uint32_t callId, uint32_t ms);
// Puts every end of a call into `state` (one LINECALLSTATE_ bit) and tells their open lines.
TAPISIM_API int tapisim_set_call_state(uint32_t callId, uint32_t state);
// The call parameters the last lineMakeCallA was given: copies them (cut to `size`) and returns
// their length (0 when it had none).
TAPISIM_API size_t tapisim_last_call_params(void* buffer, size_t size);
// New identifiers for a call (null: unchanged), then LINE_CALLINFO with `states` to its handles.
TAPISIM_API int tapisim_call_info(uint32_t callId, uint32_t states, const char* caller, const char* called,
                                  const char* connected);
// Sends message `message` for `device` (a line or call handle, or 0) to every application, as the
// line API would, whether or not the handle exists.
TAPISIM_API int tapisim_post_message(uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2,
                                     uintptr_t p3);
TAPISIM_API int tapisim_set_in_service(int inService);
// The switch's forwarding of an address: `count` entries of forward mode and destination (null or
// empty: do-not-disturb); the open lines are told with LINE_ADDRESSSTATE.
TAPISIM_API int tapisim_set_forward(uint32_t deviceId, uint32_t addressId, int count, const uint32_t* modes,
                                    const char* const* destinations);

// Replies to asynchronous requests of `function` (e.g. "lineAnswer").
enum { TAPISIM_REPLY_NOW = 0, TAPISIM_REPLY_DELAY = 1, TAPISIM_REPLY_ERROR = 2, TAPISIM_REPLY_NEVER = 3 };
TAPISIM_API int tapisim_set_reply(const char* function, int mode, uint32_t delayMs, uint32_t error);
// The next `count` calls (-1: every call) of `function` for `device` / `address` (-1: any) fail at
// once with `error`.
TAPISIM_API int tapisim_fail(const char* function, int32_t device, int32_t address, int32_t count,
                             uint32_t error);

// The request log: one line per line-API call, "<function> <arguments>". Copies the lines joined
// by "\n" into `buffer` (NUL-terminated, cut to `size`) and returns the length of the whole text.
TAPISIM_API size_t tapisim_log(char* buffer, size_t size);
TAPISIM_API size_t tapisim_log_count(void);
TAPISIM_API void tapisim_clear_log(void);

// Called (outside the switch's lock) after every line-API call is logged; for tests that must
// act while a client retries. Null removes it.
typedef void (*tapisim_request_hook)(const char* function, void* context);
TAPISIM_API void tapisim_set_request_hook(tapisim_request_hook hook, void* context);

// A line's wave devices (wavein=, waveout=; the line's device id when not given) are added to
// platform::WaveDevices::system() and bound to the line, so a test reads what is played on a line
// from the out device's capture and speaks into it through the in device's source; reset removes
// them again.
//
// Binds a line's wave devices: lineGetID("wave/in" or "wave/out") asks the binder first; a
// result of -1 falls back to the line's configured number.
typedef int32_t (*tapisim_wave_binder)(uint32_t deviceId, const char* deviceClass, void* context);
TAPISIM_API void tapisim_set_wave_binder(tapisim_wave_binder binder, void* context);

// The control socket on 127.0.0.1 (port 0: the system chooses). Returns the port, or -1.
TAPISIM_API int tapisim_start_control_socket(uint16_t port);
TAPISIM_API void tapisim_stop_control_socket(void);

#ifdef __cplusplus
}
#endif
