/*
 * Judges a page message by its filled fields and a reply by comparing ReplyType with fixed
 * upper-case codes; a code that is not listed gives empty text.
 */
#include "console/model/page_messages.h"

namespace console {

bool TXMLMsgPage::HasContent() const {
    return !(ClientData.empty() && MsgLine1.empty() && MsgLine2.empty() && MsgLine3.empty() &&
             MsgLine4.empty());
}

void TXMLMsgResponse::Clear() {
    ReplyText.clear();
    OriginalSender.clear();
    ReasonText.clear();
    SenderName.clear();
    SenderExtn.clear();
    ReplyType.clear();
    // Reset to -1, so a cleared response differs from one whose ID is 0.
    ReplyID = -1;
    ReplyExtn.clear();
    PageError = false;
}

std::string TXMLMsgResponse::GetResponseText() const {
    if (ReplyType == "NOW")
        return "Take call now";
    if (ReplyType == "CAMPON")
        return "Queue call now";
    if (ReplyType == "VMAIL")
        return "Send call to voicemail";
    if (ReplyType == "TIMEOUT")
        return "Page Timeout";
    if (ReplyType == "DISMISS")
        return "Page Dismissed";
    if (ReplyType == "RETRACT")
        return "Page Reclaimed";
    if (ReplyType == "TEXT")
        return ReplyText;
    return {};
}

// Rests on the response text, so a TEXT reply with an empty ReplyText counts as no reply.
bool TXMLMsgResponse::HasReply() const {
    return !PageError && !GetResponseText().empty();
}

std::string TXMLMsgResponse::GetReplyStatusText() const {
    if (IsActionReply() || ReplyType == "TEXT")
        return "Page Response";
    if (ReplyType == "DISMISS")
        return "Page Dismissed";
    if (ReplyType == "TIMEOUT")
        return "Page Timeout";
    if (ReplyType == "RETRACT")
        return "Page Reclaimed";
    // FAIL has a status text here but none in GetResponseText, so HasReply is false for it.
    if (ReplyType == "FAIL")
        return "Page Error";
    return {};
}

bool TXMLMsgResponse::IsActionReply() const {
    return ReplyType == "NOW" || ReplyType == "CAMPON" || ReplyType == "VMAIL";
}

} // namespace console
