/* The library as a C caller sees it: loaded by absolute path, its exports resolved by name, and
 * the cases that a C caller runs against it. */
#ifndef VOICEUTIL_TESTS_VOICEHUBLIB_CASES_H
#define VOICEUTIL_TESTS_VOICEHUBLIB_CASES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VoiceHubLib {
    void* handle;
    int32_t (*TrimVoiceFile)(const char*, int32_t, int32_t, const char*);
    int32_t (*GetTAPIChannel)(const char*, int32_t*);
    int32_t (*GetTotalTAPIChannels)(int32_t*);
    int32_t (*InitialiseTAPIChannels)(void);
    int32_t (*SetupODBC_DSN)(const char*, const char*, const char*, const char*);
    int32_t (*WriteIntKeyValue)(const char*, int32_t);
    int32_t (*WriteStrKeyValue)(const char*, const char*);
    int32_t (*GetIntKeyValue)(const char*, int32_t*);
    int32_t (*GetStrKeyValue)(const char*, char*, int32_t);
    int32_t (*OpenRegKey)(int32_t, const char*);
    int32_t (*InitRegistry)(void);
} VoiceHubLib;

/* Loads the library (never unloaded) and resolves the eleven exports: 0, or -1 with the reason
 * in `error`. */
int vhl_load(VoiceHubLib* lib, const char* path, char* error, size_t size);

/* Each group returns the number of failed checks and describes them in `report`. */
/* The registry exports on a fresh library, under the key "Software\Vel Systems\VoiceHub". */
int vhl_registry_cases(const VoiceHubLib* lib, char* report, size_t size);
/* TrimVoiceFile on files written into `folder`. */
int vhl_trim_cases(const VoiceHubLib* lib, const char* folder, char* report, size_t size);
/* The line-list exports before InitialiseTAPIChannels ran. */
int vhl_lines_before_list_cases(const VoiceHubLib* lib, char* report, size_t size);

#ifdef __cplusplus
}
#endif

#endif
