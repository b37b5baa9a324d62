// The code-to-name routines: names as logged (blanks and odd spellings included), the unknown
// form for gaps, out-of-range and negative codes, and invoke IDs among the driver results.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/names/code_names.h"
#include "console/names/server_event_names.h"

using namespace console;

namespace {

using Named = void (*)(int32_t, std::string&);

// One expectation for a routine that writes its result into a string passed by reference. The
// routine's name is also held as text because a function pointer cannot print it, so both columns
// of a row must name the same routine or a failure points at the wrong one.
struct Case {
    const char* routine;
    Named named;
    int32_t code;
    const char* text;
};

// Rows sit at the edges of each routine's codes: 40 is named and 41 is not, 101 and 110 are named
// with a gap at 106. GP_GetCTEventCause names -1 but not 0, so a code cannot be taken as a
// position counted from zero. GP_GetActionError splits by sign: 7 gives "InvokeID:7", 0 gives
// "ACTE_SUCCESS", and a negative code is either a named error (-18) or unknown (-3). INT32_MIN
// checks that the unknown form prints the lowest value, which has no positive counterpart in 32
// bits.
const Case kCodeCases[] = {
    {"GP_GetCTProcessType", GP_GetCTProcessType, 101, "PEVT_FEATURE_STATE"},
    {"GP_GetCTProcessType", GP_GetCTProcessType, 110, "PEVT_INFORMATION_CHANGE"},
    {"GP_GetCTProcessType", GP_GetCTProcessType, 106, "Unknown(106)"},
    {"GP_GetCTEventType", GP_GetCTEventType, 7, "DEVT_DEVICEFAILURE"},
    {"GP_GetCTEventType", GP_GetCTEventType, 6, "Unknown(6)"},
    {"GP_GetCTEventType", GP_GetCTEventType, 32, "DEVT_FORWARDING"},
    {"GP_GetCTEventCause", GP_GetCTEventCause, -1, "EC_NONE"},
    {"GP_GetCTEventCause", GP_GetCTEventCause, 0, "Unknown(0)"},
    {"GP_GetCTEventCause", GP_GetCTEventCause, 8, "EC_CALL_FORWARD_NO_ANSWER"},
    {"GP_GetCTEventCause", GP_GetCTEventCause, 40, "EC_CMC"},
    {"GP_GetCTEventCause", GP_GetCTEventCause, 41, "Unknown(41)"},
    {"GP_GetCallCategory", GP_GetCallCategory, 4, "QDXAC_CATEGORY_OUTBOUND"},
    {"GP_GetCallType", GP_GetCallType, 1, "QDXAC_TYPE_INBOUND"},
    {"GP_GetCallType", GP_GetCallType, 3, "Unknown(3)"},
    {"GP_GetCallOrigin", GP_GetCallOrigin, 2, "QDXAC_ORIGIN_EXTERNAL"},
    {"GP_GetCallStatus", GP_GetCallStatus, 0, "Unknown(0)"},
    {"GP_GetCallStatus", GP_GetCallStatus, 14, "QDXAC_STATUS_DIALING"},
    {"GP_GetCallStatus", GP_GetCallStatus, 15, "QDXAC_CALLTONE_CHANGE"},
    {"GP_GetCallStatus", GP_GetCallStatus, 16, "Unknown(16)"},
    {"GP_GetCallInstance", GP_GetCallInstance, 3, "QDXAC_INSTANCE_REDIRECTION"},
    {"GP_GetCallData", GP_GetCallData, 0, "NCIFINISH_KEY"},
    {"GP_GetCallData", GP_GetCallData, 1, "Unknown(1)"},
    {"GP_GetCallData", GP_GetCallData, 27, "ERC_RECALL"},
    {"GP_GetCallData", GP_GetCallData, 51, "ERC_VOICE_OFF"},
    {"GP_GetCallData", GP_GetCallData, 2147483647, "QCIFINISH_KEY"},
    {"GP_GetCTEnvSystemType", GP_GetCTEnvSystemType, 3, "SEVT_MONITOR"},
    {"GP_GetCTEnvEventType", GP_GetCTEnvEventType, 0, "EEVT_INITIALIZING"},
    {"GP_GetCTEnvEventType", GP_GetCTEnvEventType, 9, "Unknown(9)"},
    {"GP_GetCTEnvEventType", GP_GetCTEnvEventType, 97, "EEVT_OUTOFSERVICE"},
    {"GP_GetEnvEventStatus", GP_GetEnvEventStatus, -1, "FAILURE"},
    {"GP_GetEnvEventStatus", GP_GetEnvEventStatus, 2, "MT_CONTROL"},
    {"GP_GetReturnCode", GP_GetReturnCode, 3, "Unknown(3)"},
    {"GP_GetReturnCode", GP_GetReturnCode, 4, "QDXRC_LOGIN"},
    {"GP_GetActionError", GP_GetActionError, 7, "InvokeID:7"},
    {"GP_GetActionError", GP_GetActionError, INT32_MAX, "InvokeID:2147483647"},
    {"GP_GetActionError", GP_GetActionError, 0, "ACTE_SUCCESS"},
    {"GP_GetActionError", GP_GetActionError, -3, "Unknown(-3)"},
    {"GP_GetActionError", GP_GetActionError, -18, "ACTE_NORESOURCE"},
    {"GP_GetActionError", GP_GetActionError, INT32_MIN, "Unknown(-2147483648)"},
    {"GP_GetCompletionType", GP_GetCompletionType, 4, "QDXCC_TYPE_EXTERNALPARK"},
    {"GP_GetAgentState", GP_GetAgentState, 8, "QDXACS_NOTREADY"},
    {"GP_GetAgentState", GP_GetAgentState, 3, "Unknown(3)"},
    {"GP_GetClientType", GP_GetClientType, 10, "QDXCLT_UNKNOWN"},
};

// All rows run through one loop, so a new code needs only a new row.
TEST(CodeNames, NameEachCodeOrGiveTheUnknownForm) {
    for (const Case& c : kCodeCases) {
        // The string starts out filled so that a routine which leaves it alone, or appends to it,
        // fails. Appending for code 7 would give "previousInvokeID:7" instead of "InvokeID:7".
        std::string text = "previous";
        c.named(c.code, text);
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row,
        // labelled for example GP_GetCallType(3).
        EXPECT_EQ(text, c.text) << c.routine << "(" << c.code << ")";
    }
}

using Returned = std::string (*)(int32_t);

// The counterpart of Case for routines that return the name. The two function pointer types do not
// convert into each other, which is why these rows need a table and a loop of their own.
struct EventCase {
    const char* routine;
    Returned named;
    int32_t code;
    const char* text;
};

// Texts are compared byte for byte: the blank that ends the name of error 63 counts, and so does
// the QXEC_ prefix of 112 beside the QDXEC_ of its neighbours. GetEventType mixes two prefixes,
// QDXCTR_ for 40 and 41 and QDXCTE_ for 20 and 101, so a name cannot be built from a common
// prefix. Codes 117 and 118 mark the last named error and the first unknown one after it.
const EventCase kEventCases[] = {
    {"GetReasonCode", GetReasonCode, 0, "QDXCS_CONNECTED"},
    {"GetReasonCode", GetReasonCode, 3, "QDXCS_DISCONNECTED"},
    {"GetReasonCode", GetReasonCode, 4, "Unknown(4)"},
    {"GetDataState", GetDataState, 3, "QDXDS_DELETE"},
    {"GetDataState", GetDataState, 0, "Unknown(0)"},
    {"GetItemType", GetItemType, -1, "Unknown(-1)"},
    {"GetItemType", GetItemType, 7, "QDXQT_SERVICE"},
    {"GetItemType", GetItemType, 9, "Unknown(9)"},
    {"GetItemType", GetItemType, 11, "QDXQT_CONDQ"},
    {"GetAgentStatus", GetAgentStatus, 1, "Unknown(1)"},
    {"GetAgentStatus", GetAgentStatus, 5, "QDXAS_STATUS_PROCESSING"},
    {"GetEventInstigator", GetEventInstigator, 3, "QDXIT_ADMINISTRATOR"},
    {"GetEventType", GetEventType, 40, "QDXCTR_EXTSOURCEDETAILS"},
    {"GetEventType", GetEventType, 41, "QDXCTR_EXTSOURCEMAPPING"},
    {"GetEventType", GetEventType, 20, "QDXCTE_DIRECTORYGROUP_ALLOCATION"},
    {"GetEventType", GetEventType, 101, "QDXCTE_CONFIGURATION_END"},
    {"GetEventType", GetEventType, 5, "Unknown(5)"},
    {"GetErrReasonCode", GetErrReasonCode, 0, "QDXEC_UNKNOWN"},
    {"GetErrReasonCode", GetErrReasonCode, 6, "Unknown(6)"},
    {"GetErrReasonCode", GetErrReasonCode, 37, "QDXEC_INVALIDTHRESHHOLDTYPE"},
    {"GetErrReasonCode", GetErrReasonCode, 63, "QDXEC_RECORDING_FAILURE "},
    {"GetErrReasonCode", GetErrReasonCode, 112, "QXEC_NOCALENDARSERVER"},
    {"GetErrReasonCode", GetErrReasonCode, 117, "QDXEC_INVALIDDATE"},
    {"GetErrReasonCode", GetErrReasonCode, 118, "Unknown(118)"},
    {"GetErrReasonCode", GetErrReasonCode, -5, "Unknown(-5)"},
};

// No filled string is needed here, since the result is a fresh return value and nothing earlier
// can show through.
TEST(ServerEventNames, NameEachCodeOrGiveTheUnknownForm) {
    for (const EventCase& c : kEventCases)
        EXPECT_EQ(c.named(c.code), c.text) << c.routine << "(" << c.code << ")";
}

} // namespace
