// The text page composed for a call and the reply to it; both are owned by their call.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "common/lists/object.h"

namespace console {

class TXMLMsgPage : public TObject {
public:
    std::string ClientData;
    std::string ItemRef;
    std::string MsgLine1, MsgLine2, MsgLine3, MsgLine4;
    int32_t Priority = -1;
    int32_t TimeOut = -1;
    bool Urgent = false;

    // True when the client data or any message line is not empty.
    bool HasContent() const;
};

class TXMLMsgResponse : public TXMLMsgPage {
public:
    TXMLMsgResponse() { Clear(); }

    std::string ReplyText;
    std::string OriginalSender;
    std::string ReasonText;
    std::string SenderName;
    std::string SenderExtn;
    std::string ReplyType; // "NOW", "CAMPON", "VMAIL", "TIMEOUT", "DISMISS", "RETRACT", "TEXT", "FAIL"
    int32_t ReplyID = -1;
    std::string ReplyExtn;
    bool PageError = false; // a reply with the error set is not offered to the operator

    // Empties the reply texts and the reply type; ReplyID -1, PageError false.
    void Clear();
    // The English text of the reply ("Take call now" ...), the reply text itself for "TEXT",
    // empty for any other type. Callers translate it through the console's text table.
    std::string GetResponseText() const;
    // No page error and a response text.
    bool HasReply() const;
    // The status-bar text of the reply ("Page Response" ...), empty for other types.
    std::string GetReplyStatusText() const;
    // The replies that ask the console to connect, camp on or send the call to voice mail.
    bool IsActionReply() const;
};

} // namespace console
