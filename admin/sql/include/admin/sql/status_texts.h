// The texts of the SQL master's status codes, as the editors show them after a load or a save.
// Pure lookups, thread safe; ReadErrorTextOf reads the environment, on its thread.
//
// Every non-zero code has a text on both sides: the codes the table leaves without one, and codes
// outside it (an engine error code, say), get a text naming the table or the code, so a failed
// load or save never shows an empty box or passes for success. 0 gives empty text.
#pragma once

#include <cstdint>
#include <string>

namespace admin {

class TSQLEnvironment;

// Codes of the connection state, set before any table is touched.
inline constexpr int32_t kStatusEnvironmentNotReady = -1;
inline constexpr int32_t kStatusNoConfigConnection = -11;
inline constexpr int32_t kStatusNoLogConnection = -12;
inline constexpr int32_t kStatusConfigNotConnected = -13;
inline constexpr int32_t kStatusLogNotConnected = -14;
inline constexpr int32_t kStatusLogNotConnectedForUniqueNumbers = -117;

// Codes of the steps that had none, so that a failing one is reported: a failed load must not be
// saved back, and a failing save step takes the whole save back. Each code names one table: the
// QFL reason codes get -159 in every load (-121 is the CLT codes'), the skill templates -164
// (-150 is the LDAP rule items').
inline constexpr int32_t kStatusContactOptions = -158;
inline constexpr int32_t kStatusQFLReasonCodes = -159;
inline constexpr int32_t kStatusContactProperties = -160;
inline constexpr int32_t kStatusContactItems = -161;
inline constexpr int32_t kStatusNotesKeywords = -162;
inline constexpr int32_t kStatusServerProperties = -163;
inline constexpr int32_t kStatusSkillTemplates = -164;
// A load that was cancelled: its graph is incomplete.
inline constexpr int32_t kStatusLoadCancelled = -170;
// A save of a graph whose load failed or was cancelled: refused, nothing written.
inline constexpr int32_t kStatusNotSaveable = -171;

// The text after a load.
std::string ReturnReadErrorText(int32_t status);
// The text after a save.
std::string ReturnWriteErrorText(int32_t status);
// ReturnReadErrorText, but for a database that did not connect because its file is refused (see
// TSQLDatabase::RefusedFile): the file, why, and what to do, not the connection details.
std::string ReadErrorTextOf(TSQLEnvironment& environment, int32_t status);

} // namespace admin
