/* The exports of libvoicehublib.so: registry values through one library-wide registry object,
 * an ODBC user data source, the list of the computer's telephone lines, and cutting a stretch of
 * milliseconds out of a wave file.
 *
 * Integers are 32-bit; texts are NUL-terminated 8-bit strings, and texts given by the caller are
 * trimmed of surrounding blanks before use. The registry, data-source and line-list exports catch
 * every fault, append one line to "VoiceHubLib.Log" in the current folder (created owner-only)
 * and answer 9. TrimVoiceFile answers -1 for any failure and logs nothing.
 *
 * Thread safe: the registry, data-source and line-list exports share one lock; TrimVoiceFile
 * shares no state.
 */
#ifndef VOICEUTIL_VOICEHUBLIB_H
#define VOICEUTIL_VOICEHUBLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef VOICEHUBLIB_API
#define VOICEHUBLIB_API __attribute__((visibility("default")))
#endif

/* Writes `target` as `source` with `lengthMs` milliseconds cut out: the end (start -1), the
 * beginning (start 0) or the stretch from `startMs` on. Millisecond counts become bytes at the
 * format's average rate, rounded halfway to even, in whole sample blocks. The target is written
 * beside its final name and renamed into place when complete, so it may be the source, and a
 * failure leaves the old file as it was. 0 done, -1 failed. */
VOICEHUBLIB_API int32_t TrimVoiceFile(const char* source, int32_t startMs, int32_t lengthMs,
                                      const char* target);

/* Channel of a line name (from 1, letter case ignored): 0 found, 2 not listed (channel 0),
 * 1 no list yet, 9 fault. */
VOICEHUBLIB_API int32_t GetTAPIChannel(const char* lineName, int32_t* channel);
/* 0 with the number of listed lines, 1 no list yet (count 0), 9 fault. */
VOICEHUBLIB_API int32_t GetTotalTAPIChannels(int32_t* count);
/* Lists the lines once: 0 listed, 1 already listed, 2 line API not available or a line could
 * not be read (the names read before stay listed), 9 fault. */
VOICEHUBLIB_API int32_t InitialiseTAPIChannels(void);

/* Adds the user data source `name` for `driver` on the database file folder + file (joined as
 * given): 0 created, -1 refused by the ODBC installer, 9 fault. */
VOICEHUBLIB_API int32_t SetupODBC_DSN(const char* driver, const char* name, const char* folder,
                                      const char* file);

/* Values of the key that OpenRegKey opened (the root before): 0 done, 2 InitRegistry has not
 * run, 9 fault. A missing integer is a fault; a missing text reads as "". GetStrKeyValue copies
 * at most `maxLength` characters and a NUL (the buffer holds maxLength + 1 bytes). */
VOICEHUBLIB_API int32_t WriteIntKeyValue(const char* name, int32_t value);
VOICEHUBLIB_API int32_t WriteStrKeyValue(const char* name, const char* text);
VOICEHUBLIB_API int32_t GetIntKeyValue(const char* name, int32_t* value);
VOICEHUBLIB_API int32_t GetStrKeyValue(const char* name, char* buffer, int32_t maxLength);
/* Opens `keyPath` under the root of `rootSelector` (1: HKEY_LOCAL_MACHINE, the only root there
 * is), creating it when missing: 0 opened, -1 could not be opened, 3 no such root or its store
 * cannot be reached, 2 InitRegistry has not run, 9 fault. */
VOICEHUBLIB_API int32_t OpenRegKey(int32_t rootSelector, const char* keyPath);
/* 0 created the registry object, 1 it already existed, 9 fault. */
VOICEHUBLIB_API int32_t InitRegistry(void);

#ifdef __cplusplus
}
#endif

#endif
