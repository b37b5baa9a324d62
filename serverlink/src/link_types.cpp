#include "serverlink/link_types.h"

namespace serverlink {

const char* formatTypeName(TMessageFormatType t) {
    switch (t) {
    case TMessageFormatType::mftNone:
        return "mftNone";
    case TMessageFormatType::mftDWORD:
        return "mftDWORD";
    case TMessageFormatType::mftCHAR:
        return "mftCHAR";
    }
    return "mftNone";
}

const char* connectionNotifyName(TConnectionNotify n) {
    switch (n) {
    case TConnectionNotify::ciConnected:
        return "ciConnected";
    case TConnectionNotify::ciDisconnected:
        return "ciDisconnected";
    case TConnectionNotify::ciConnectionLost:
        return "ciConnectionLost";
    }
    return "ciDisconnected";
}

const char* errorEventName(TErrorEvent e) {
    switch (e) {
    case TErrorEvent::eeGeneral:
        return "eeGeneral";
    case TErrorEvent::eeSend:
        return "eeSend";
    case TErrorEvent::eeReceive:
        return "eeReceive";
    case TErrorEvent::eeConnect:
        return "eeConnect";
    case TErrorEvent::eeDisconnect:
        return "eeDisconnect";
    case TErrorEvent::eeAccept:
        return "eeAccept";
    case TErrorEvent::eeLookup:
        return "eeLookup";
    }
    return "eeGeneral";
}

const char* connectionTypeName(TConnectionType t) {
    return t == TConnectionType::cctBlocking ? "cctBlocking" : "cctNonBlocking";
}

const char* outputStateName(TConnectionOutputState s) {
    switch (s) {
    case TConnectionOutputState::cosIdle:
        return "cosIdle";
    case TConnectionOutputState::cosInline:
        return "cosInline";
    case TConnectionOutputState::cosBlocked:
        return "cosBlocked";
    case TConnectionOutputState::cosOffline:
        return "cosOffline";
    case TConnectionOutputState::cosDeallocated:
        return "cosDeallocated";
    }
    return "cosIdle";
}

} // namespace serverlink
