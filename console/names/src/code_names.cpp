/*
 * Each lookup hands its own constant table and a code to one helper, which writes the fallback
 * text first and then replaces it with the name that the table gives. Only the action error lookup
 * has its own path, because its positive codes are not errors. Some tables use the driver's
 * constants as keys and others plain numbers. The same number means different things in different
 * tables, so the choice of table decides the name.
 */
#include "console/names/code_names.h"

#include "ctdriver/ctdriver_api.h"
#include "name_table.h"

namespace console {

using names::CodeName;

namespace {

// The keys are the driver's own constants and the texts repeat their identifiers, so a log line
// can be searched for in the driver's header.
constexpr CodeName kProcessTypes[] = {
    {PEVT_FEATURE_STATE, "PEVT_FEATURE_STATE"},         {PEVT_NORMAL_STATE, "PEVT_NORMAL_STATE"},
    {PEVT_TRANSFERRED_STATE, "PEVT_TRANSFERRED_STATE"}, {PEVT_CONFERENCED_STATE, "PEVT_CONFERENCED_STATE"},
    {PEVT_DIVERTED_STATE, "PEVT_DIVERTED_STATE"},       {PEVT_INFORMATION_CHANGE, "PEVT_INFORMATION_CHANGE"},
};

// An event type added to the driver reads as unknown in the logs until it gets an entry here.
constexpr CodeName kEventTypes[] = {
    {DEVT_ONHOOK, "DEVT_ONHOOK"},
    {DEVT_OFFHOOK, "DEVT_OFFHOOK"},
    {DEVT_RINGINGIN, "DEVT_RINGINGIN"},
    {DEVT_RINGINGOUT, "DEVT_RINGINGOUT"},
    {DEVT_CONNECTED, "DEVT_CONNECTED"},
    {DEVT_DEVICEFAILURE, "DEVT_DEVICEFAILURE"},
    {DEVT_NOSTATE, "DEVT_NOSTATE"},
    {DEVT_UNDEFINED, "DEVT_UNDEFINED"},
    {DEVT_ONHOLD, "DEVT_ONHOLD"},
    {DEVT_FAIL, "DEVT_FAIL"},
    {DEVT_DIALING, "DEVT_DIALING"},
    {DEVT_PROCEEDING, "DEVT_PROCEEDING"},
    {DEVT_MSGWAITINGIND, "DEVT_MSGWAITINGIND"},
    {DEVT_DONOTDISTURB, "DEVT_DONOTDISTURB"},
    {DEVT_FORWARDING, "DEVT_FORWARDING"},
};

// The keys run from 1 to 40 without a gap, plus -1 for no cause. Zero is not among them, so it
// reads "Unknown(0)".
constexpr CodeName kEventCauses[] = {
    {-1, "EC_NONE"},
    {1, "EC_ACTIVE_MONITOR"},
    {2, "EC_ALTERNATE"},
    {3, "EC_BUSY"},
    {4, "EC_CALL_BACK"},
    {5, "EC_CALL_CANCELLED"},
    {6, "EC_CALL_FORWARD_ALWAYS"},
    {7, "EC_CALL_FORWARD_BUSY"},
    {8, "EC_CALL_FORWARD_NO_ANSWER"},
    {9, "EC_CALL_FORWARD"},
    {10, "EC_CALL_NOT_ANSWERED"},
    {11, "EC_CALL_PICKUP"},
    {12, "EC_CAMP_ON"},
    {13, "EC_DEST_NOT_OBTAINABLE"},
    {14, "EC_DO_NOT_DISTURB"},
    {15, "EC_INCOMPATIBLE_DESTINATION"},
    {16, "EC_INVALID_ACCOUNT_CODE"},
    {17, "EC_KEY_CONFERENCE"},
    {18, "EC_LOCKOUT"},
    {19, "EC_MAINTENANCE"},
    {20, "EC_NETWORK_CONGESTION"},
    {21, "EC_NETWORK_NOT_OBTAINABLE"},
    {22, "EC_NEW_CALL"},
    {23, "EC_NO_AVAILABLE_AGENTS"},
    {24, "EC_OVERRIDE"},
    {25, "EC_PARK"},
    {26, "EC_OVERFLOW"},
    {27, "EC_RECALL"},
    {28, "EC_REDIRECTED"},
    {29, "EC_REORDER_TONE"},
    {30, "EC_RESOURCES_NOT_AVAILABLE"},
    {31, "EC_SILENT_MONITOR"},
    {32, "EC_TRANSFER"},
    {33, "EC_TRUNKS_BUSY"},
    {34, "EC_VOICE_UNIT_INITIATOR"},
    {35, "EC_MONITOR_DIGIT"},
    {36, "EC_GENERATETERM_DONE"},
    {37, "EC_GENERATETERM_CANCEL"},
    {38, "EC_CONFERENCE_PARTY"},
    {39, "EC_FAC"},
    {40, "EC_CMC"},
};

constexpr CodeName kCallCategories[] = {
    {1, "QDXAC_CATEGORY_QDX"},
    {2, "QDXAC_CATEGORY_DDI"},
    {3, "QDXAC_CATEGORY_INBOUND"},
    {4, "QDXAC_CATEGORY_OUTBOUND"},
};

// The keys 1 and 2 are also those of the origins below; a code passed to the wrong lookup gives a
// plausible but false name.
constexpr CodeName kCallTypes[] = {{1, "QDXAC_TYPE_INBOUND"}, {2, "QDXAC_TYPE_OUTBOUND"}};

constexpr CodeName kCallOrigins[] = {{1, "QDXAC_ORIGIN_INTERNAL"}, {2, "QDXAC_ORIGIN_EXTERNAL"}};

// The last entry has a different prefix from the others but arrives in the same status field, so
// it belongs in this table.
constexpr CodeName kCallStatuses[] = {
    {1, "QDXAC_STATUS_ALERTING"},    {2, "QDXAC_STATUS_CONNECTED"},   {3, "QDXAC_STATUS_HELD"},
    {4, "QDXAC_STATUS_WRAPUP"},      {5, "QDXAC_STATUS_EXPIRE"},      {6, "QDXAC_STATUS_FINISH"},
    {7, "QDXAC_STATUS_INFORMATION"}, {8, "QDXAC_STATUS_QUEUED"},      {9, "QDXAC_STATUS_ACCEPTED"},
    {10, "QDXAC_STATUS_ORIGINATED"}, {11, "QDXAC_STATUS_PROCEEDING"}, {12, "QDXAC_STATUS_FAILED"},
    {13, "QDXAC_STATUS_COMPLETION"}, {14, "QDXAC_STATUS_DIALING"},    {15, "QDXAC_CALLTONE_CHANGE"},
};

constexpr CodeName kCallInstances[] = {
    {1, "QDXAC_INSTANCE_NEW"},
    {2, "QDXAC_INSTANCE_TRANSFER"},
    {3, "QDXAC_INSTANCE_REDIRECTION"},
};

// A sparse mix of codes. 3, 15, 29 and 33 have the same names as in the event causes, but 27 is
// ERC_RECALL here and EC_RECALL there, so the tables cannot be swapped. The last key is the
// largest value an int32_t can hold.
constexpr CodeName kCallData[] = {
    {0, "NCIFINISH_KEY"}, {3, "EC_BUSY"},          {15, "EC_INCOMPATIBLE_DESTINATION"},
    {27, "ERC_RECALL"},   {29, "EC_REORDER_TONE"}, {33, "EC_TRUNKS_BUSY"},
    {50, "ERC_VOICE_ON"}, {51, "ERC_VOICE_OFF"},   {2147483647, "QCIFINISH_KEY"},
};

constexpr CodeName kEnvSystemTypes[] = {
    {SEVT_SYSTEM, "SEVT_SYSTEM"},
    {SEVT_LOGIN, "SEVT_LOGIN"},
    {SEVT_MONITOR, "SEVT_MONITOR"},
    {SEVT_DEVICE, "SEVT_DEVICE"},
};

// The first eight keys are plain numbers from 0 to 7 and the rest are driver constants. A new
// entry must not repeat a number already used, or one code would have two names.
constexpr CodeName kEnvEventTypes[] = {
    {0, "EEVT_INITIALIZING"},
    {1, "EEVT_ENABLED"},
    {2, "EEVT_NORMAL"},
    {3, "EEVT_MESSAGES_LOST"},
    {4, "EEVT_DISABLED"},
    {5, "EEVT_OVERLOAD_IMMINENT"},
    {6, "EEVT_OVERLOAD_REACHED"},
    {7, "EEVT_OVERLOAD_RELIEVED"},
    {EEVT_RESTART, "EEVT_RESTART"},
    {EEVT_ON, "EEVT_ON"},
    {EEVT_OFF, "EEVT_OFF"},
    {EEVT_INSERVICE, "EEVT_INSERVICE"},
    {EEVT_OUTOFSERVICE, "EEVT_OUTOFSERVICE"},
    {EEVT_CREATED, "EEVT_CREATED"},
    {EEVT_DELETED, "EEVT_DELETED"},
};

// One field carries two kinds of value, a result or a monitor type, and both are named from this
// table.
constexpr CodeName kEnvEventStatuses[] = {
    {-1, "FAILURE"},
    {0, "SUCCESS"},
    {MT_MONITOR, "MT_MONITOR"},
    {MT_CONTROL, "MT_CONTROL"},
};

// There is no entry for 3, so that code reads "Unknown(3)".
constexpr CodeName kReturnCodes[] = {
    {0, "QDXRC_SUCCESS"},
    {1, "QDXRC_FAILURE"},
    {2, "QDXRC_NOSERVER"},
    {4, "QDXRC_LOGIN"},
};

// Consulted only for zero and negative codes, since GP_GetActionError treats a positive one as an
// invoke ID before it gets here.
constexpr CodeName kActionErrors[] = {
    {ACTE_SUCCESS, "ACTE_SUCCESS"},
    {ACTE_FAILURE, "ACTE_FAILURE"},
    {ACTE_NOSESSION, "ACTE_NOSESSION"},
    {ACTE_INVALIDPARAM, "ACTE_INVALIDPARAM"},
    {ACTE_NOSERVICE, "ACTE_NOSERVICE"},
    {ACTE_TIMEOUT, "ACTE_TIMEOUT"},
    {ACTE_CTFAILURE, "ACTE_CTFAILURE"},
    {ACTE_INVALIDDEST, "ACTE_INVALIDDEST"},
    {ACTE_INVALIDDEVICE, "ACTE_INVALIDDEVICE"},
    {ACTE_INVALIDACTIVECALL, "ACTE_INVALIDACTIVECALL"},
    {ACTE_INVALIDHELDCALL, "ACTE_INVALIDHELDCALL"},
    {ACTE_INVALIDCALLSTATE, "ACTE_INVALIDCALLSTATE"},
    {ACTE_INVALIDDEVICESTATE, "ACTE_INVALIDDEVICESTATE"},
    {ACTE_NORESOURCE, "ACTE_NORESOURCE"},
};

// Zero is a real type here, hold, and does not mean that the type is absent.
constexpr CodeName kCompletionTypes[] = {
    {0, "QDXCC_TYPE_HOLD"}, {1, "QDXCC_TYPE_TRANSFER"},     {2, "QDXCC_TYPE_CAMPON"},
    {3, "QDXCC_TYPE_PARK"}, {4, "QDXCC_TYPE_EXTERNALPARK"},
};

// The values are single bits, but a code is looked up whole: 5, which is 1 and 4 together, has no
// name and reads "Unknown(5)".
constexpr CodeName kAgentStates[] = {
    {1, "QDXACS_LOGGEDON"},
    {2, "QDXACS_LOGGEDOFF"},
    {4, "QDXACS_READY"},
    {8, "QDXACS_NOTREADY"},
};

constexpr CodeName kClientTypes[] = {{0, "QDXCLT_AGENT"}, {4, "QDXCLT_CONSOLE"}, {10, "QDXCLT_UNKNOWN"}};

// The unknown-code text is set first, so a failure of the look-up leaves it in place.
void name(std::span<const CodeName> table, int32_t code, std::string& text) {
    // An exception, such as a failed allocation, ends here, so writing a log line cannot break the
    // caller's work.
    try {
        text = unknownCodeText(code);
        // The assignment happens only after the look-up has returned, so if that throws, the text
        // keeps its fallback.
        text = names::lookUp(table, code);
    } catch (...) {
    }
}

} // namespace

// Keeps the sign of the code: -5 gives "Unknown(-5)".
std::string unknownCodeText(int32_t code) {
    return "Unknown(" + std::to_string(code) + ")";
}

// As in the lookups below, what the caller's string held before is replaced and not appended to.
void GP_GetCTProcessType(int32_t code, std::string& text) {
    name(kProcessTypes, code, text);
}
void GP_GetCTEventType(int32_t code, std::string& text) {
    name(kEventTypes, code, text);
}
void GP_GetCTEventCause(int32_t code, std::string& text) {
    name(kEventCauses, code, text);
}
void GP_GetCallCategory(int32_t code, std::string& text) {
    name(kCallCategories, code, text);
}
void GP_GetCallType(int32_t code, std::string& text) {
    name(kCallTypes, code, text);
}
void GP_GetCallOrigin(int32_t code, std::string& text) {
    name(kCallOrigins, code, text);
}
void GP_GetCallStatus(int32_t code, std::string& text) {
    name(kCallStatuses, code, text);
}
void GP_GetCallInstance(int32_t code, std::string& text) {
    name(kCallInstances, code, text);
}
// For example, 27 gives "ERC_RECALL", while 26 is not in the table and gives "Unknown(26)".
void GP_GetCallData(int32_t code, std::string& text) {
    name(kCallData, code, text);
}
void GP_GetCTEnvSystemType(int32_t code, std::string& text) {
    name(kEnvSystemTypes, code, text);
}
void GP_GetCTEnvEventType(int32_t code, std::string& text) {
    name(kEnvEventTypes, code, text);
}
void GP_GetEnvEventStatus(int32_t code, std::string& text) {
    name(kEnvEventStatuses, code, text);
}
void GP_GetReturnCode(int32_t code, std::string& text) {
    name(kReturnCodes, code, text);
}
// Goes through GP_GetReturnCode so that both forms give the same text: 4 becomes "QDXRC_LOGIN". If
// even the fallback text cannot be built, the result is empty.
std::string ReturnCodeName(int32_t code) {
    std::string text;
    GP_GetReturnCode(code, text);
    return text;
}
void GP_GetCompletionType(int32_t code, std::string& text) {
    name(kCompletionTypes, code, text);
}
void GP_GetAgentState(int32_t code, std::string& text) {
    name(kAgentStates, code, text);
}
void GP_GetClientType(int32_t code, std::string& text) {
    name(kClientTypes, code, text);
}

// Written out instead of using the shared helper because the sign of the code decides whether a
// table applies.
void GP_GetActionError(int32_t code, std::string& text) {
    try {
        // Set before the branch for the same reason as in the helper: a later failure leaves a
        // usable text.
        text = unknownCodeText(code);
        // For example, 17 gives "InvokeID:17", while 0 and negative codes go on to the table.
        if (code > 0)
            text = "InvokeID:" + std::to_string(code);
        else
            text = names::lookUp(kActionErrors, code);
    } catch (...) {
    }
}

} // namespace console
