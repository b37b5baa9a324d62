// The tapisim_* control functions over the one simulated switch of the process.
#include "platform/tapi_control.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "control_server.h"
#include "switch.h"

using platform::tapisim::Switch;

namespace {

// Copies as much as fits and terminates it: "ok 12" into 5 bytes becomes "ok 1". A null buffer or
// size 0 writes nothing, so callers may decline the text; the size test also keeps size - 1 from
// wrapping around.
void copyOut(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return;
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

extern "C" {

void tapisim_reset(void) {
    Switch::instance().reset();
}

int tapisim_command(const char* command, char* reply, size_t size) {
    // A null command becomes an empty line, which runCommand answers with ok. The reply is copied
    // on failure too, so the caller gets the error text along with the -1.
    auto result = platform::tapisim::runCommand(Switch::instance(), command ? command : "");
    copyOut(result.reply, reply, size);
    return result.ok ? 0 : -1;
}

int tapisim_load_config(const char* path, char* error, size_t size) {
    if (!path) {
        copyOut("cannot open (null)", error, size);
        return -1;
    }
    // A value in the optional means failure. On success `error` is not written to; on failure the
    // commands before the failing line remain in effect.
    if (auto failure = platform::tapisim::runCommandFile(Switch::instance(), path)) {
        copyOut(*failure, error, size);
        return -1;
    }
    return 0;
}

int tapisim_add_line(const char* name, const char* provider, const char* const* addresses, int count,
                     uint32_t mediaModes) {
    platform::tapisim::LineConfig c;
    if (name)
        c.name = name;
    if (provider)
        c.provider = provider;
    // A null entry becomes an empty address and is not skipped, so later addresses keep their
    // position. A null array means no addresses, whatever `count` says.
    for (int i = 0; addresses && i < count; ++i)
        c.addresses.push_back(addresses[i] ? addresses[i] : "");
    // 0 stands for not given and keeps LineConfig's default.
    if (mediaModes)
        c.mediaModes = mediaModes;
    return Switch::instance().addLine(c);
}

int tapisim_remove_line(uint32_t deviceId) {
    return Switch::instance().removeLine(deviceId) ? 0 : -1;
}

int tapisim_close_line(uint32_t deviceId) {
    return Switch::instance().closeLine(deviceId) ? 0 : -1;
}

// `length` counts the bytes, so the text may contain null bytes and needs no terminator; with a
// null text the length is ignored.
int tapisim_set_address_text(uint32_t deviceId, uint32_t addressId, const char* text, size_t length) {
    return Switch::instance().setAddressText(deviceId, addressId,
                                             text ? std::string(text, length) : std::string())
               ? 0
               : -1;
}

int tapisim_incoming_call(const char* from, const char* toAddress, uint32_t trunk) {
    return Switch::instance().incomingCall(from ? from : "", toAddress ? toAddress : "", trunk, 0);
}

// Passes trunk 0, and replaces a reason of 0 by LINECALLREASON_REDIRECT; tapisim_incoming_call
// passes the reason 0 itself.
int tapisim_redirected_call(const char* from, const char* toAddress, const char* redirecting,
                            uint32_t reason) {
    return Switch::instance().incomingCall(from ? from : "", toAddress ? toAddress : "", 0,
                                           reason ? reason : LINECALLREASON_REDIRECT,
                                           redirecting ? redirecting : "");
}

int tapisim_far_busy(uint32_t callId, int trunk) {
    return Switch::instance().farBusy(callId, trunk != 0) ? 0 : -1;
}

int tapisim_set_dial_steps(int on) {
    Switch::instance().setDialSteps(on != 0);
    return 0;
}

int tapisim_far_answer(uint32_t callId) {
    return Switch::instance().farAnswer(callId) ? 0 : -1;
}

int tapisim_far_drop(uint32_t callId, uint32_t disconnectMode) {
    return Switch::instance().farDrop(callId, disconnectMode) ? 0 : -1;
}

int tapisim_transfer_call(uint32_t callId, const char* toAddress) {
    if (!toAddress)
        return -1;
    return Switch::instance().transferCall(callId, toAddress) ? 0 : -1;
}

int tapisim_media_streams(uint32_t callId, int start, uint32_t streams) {
    return Switch::instance().mediaStreams(callId, start != 0, streams) ? 0 : -1;
}

int tapisim_call_info(uint32_t callId, uint32_t states, const char* caller, const char* called,
                      const char* connected) {
    // The strings are locals so that the pointers handed on stay valid during the call. A null
    // argument is passed on as null and not as an empty string, which keeps "not given" apart from
    // "given but empty".
    std::string a = caller ? caller : "", b = called ? called : "", c = connected ? connected : "";
    return Switch::instance().callInfoChanged(callId, states, caller ? &a : nullptr, called ? &b : nullptr,
                                              connected ? &c : nullptr)
               ? 0
               : -1;
}

int tapisim_post_message(uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    Switch::instance().postRaw(device, message, p1, p2, p3);
    return 0;
}

int tapisim_send_digits(uint32_t callId, const char* digits) {
    return Switch::instance().sendDigits(callId, digits ? digits : "") ? 0 : -1;
}

int tapisim_set_in_service(int inService) {
    Switch::instance().setInService(inService != 0);
    return 0;
}

int tapisim_set_forward(uint32_t deviceId, uint32_t addressId, int count, const uint32_t* modes,
                        const char* const* destinations) {
    // `modes` may be null only when there are no entries. `destinations`, or single elements of
    // it, may be null and then count as empty strings.
    if (count < 0 || (count > 0 && !modes))
        return -1;
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(modes[i], destinations && destinations[i] ? destinations[i] : "");
    return Switch::instance().setForward(deviceId, addressId, entries) ? 0 : -1;
}

int tapisim_set_reply(const char* function, int mode, uint32_t delayMs, uint32_t error) {
    if (!function)
        return -1;
    return Switch::instance().setReply(function, mode, delayMs, error) ? 0 : -1;
}

int tapisim_fail(const char* function, int32_t device, int32_t address, int32_t count, uint32_t error) {
    if (!function)
        return -1;
    Switch::instance().fail(function, device, address, count, error);
    return 0;
}

size_t tapisim_log(char* buffer, size_t size) {
    std::string text;
    for (const std::string& line : Switch::instance().log()) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    copyOut(text, buffer, size);
    // The full length without the terminator, even when the copy was cut short. A call with a null
    // buffer and size 0 thus tells how much room is needed: the result plus one byte.
    return text.size();
}

size_t tapisim_log_count(void) {
    return Switch::instance().log().size();
}

void tapisim_clear_log(void) {
    Switch::instance().clearLog();
}

void tapisim_set_request_hook(tapisim_request_hook hook, void* context) {
    Switch::instance().setRequestHook(hook, context);
}

void tapisim_set_wave_binder(tapisim_wave_binder binder, void* context) {
    Switch::instance().setWaveBinder(binder, context);
}

int tapisim_start_control_socket(uint16_t port) {
    // The result is the port in use, or -1 on failure. When the server already runs, the requested
    // port is ignored and the current one comes back.
    return platform::tapisim::controlServer().start(port);
}

void tapisim_stop_control_socket(void) {
    platform::tapisim::controlServer().stop();
}

} // extern "C"
