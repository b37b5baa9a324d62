#include "console/model/call_objects.h"

#include <atomic>
#include <cstdio>

#include "console/model/operator_object.h"
#include "platform/text.h"

namespace console {

namespace {

// Program-wide, so references and creation order hold across every list.
std::atomic<uint64_t> gCallCounter{0};

// As "%02llX" prints it, without the format's parsing: every call made and every priority set
// pays for it.
std::string hexAtLeastTwo(uint64_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char text[16]; // 64 bits in hexadecimal
    char* const end = text + sizeof text;
    char* at = end;
    do {
        *--at = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (end - at < 2)
        *--at = '0';
    return std::string(at, end);
}

std::string priorityText(int32_t priority) {
    return hexAtLeastTwo(static_cast<uint32_t>(priority));
}

const TSharedPicture* held(int index) {
    return SharedPicture(ImageList::HeldImageList, index);
}
const TSharedPicture* callState(int index) {
    return SharedPicture(ImageList::IntCallStateImageList, index);
}

bool trimmedEmpty(const std::string& text) {
    for (unsigned char c : text)
        if (c > ' ')
            return false;
    return true;
}

} // namespace

std::string GP_Trim(const std::string& text) {
    return std::string(platform::trim(text));
}

TCallObject::TCallObject()
    : PageMessage(std::make_unique<TXMLMsgPage>()), PageReply(std::make_unique<TXMLMsgResponse>()) {
    serial_ = ++gCallCounter;
    UniqueRef = hexAtLeastTwo(serial_);
}

TCallObject::~TCallObject() {
    if (DisplayObject != nullptr)
        DisplayObject->Call = nullptr;
    Unlink();
}

void TCallObject::LinkWith(TCallObject& other) {
    if (&other == this)
        return;
    Unlink();
    other.Unlink();
    LinkedCall = &other;
    other.LinkedCall = this;
}

void TCallObject::Unlink() {
    if (LinkedCall != nullptr && LinkedCall->LinkedCall == this)
        LinkedCall->LinkedCall = nullptr;
    LinkedCall = nullptr;
}

void TCallObject::SetConferenceParty(bool party) {
    if (party == ConferenceParty)
        return;
    ConferencePartyEnded = ConferenceParty && !party;
    ConferenceParty = party;
}

void TCallObject::SetCallPriority(int32_t priority) {
    if (priority == CallPriority)
        return;
    CallPriority = priority;
    PriorityText = priorityText(priority);
}

const std::string& TCallObject::GetSortKey() const {
    // Eight hex digits of the priority with its sign bit flipped (so negative priorities still
    // come first), the urgency, sixteen hex digits of the creation counter.
    const bool urgent = PageReply && PageReply->Urgent;
    if (sortKey_.empty() || sortKeyPriority_ != CallPriority || sortKeyUrgent_ != urgent) {
        char key[32];
        const uint32_t priority = static_cast<uint32_t>(CallPriority) ^ 0x80000000u;
        std::snprintf(key, sizeof key, "%08X%s%016llX", priority, urgent ? "00" : "01",
                      static_cast<unsigned long long>(serial_));
        sortKey_ = key;
        sortKeyPriority_ = CallPriority;
        sortKeyUrgent_ = urgent;
    }
    return sortKey_;
}

std::string TCallObject::GetCallerText() const {
    if (CallForName.empty())
        return CallForExt;
    if (CallForExt.empty())
        return CallForName;
    return CallForName + " (" + CallForExt + ")";
}

TBaseCallDisplayObject::TBaseCallDisplayObject()
    : PageReplyImage0(held(0)), PageReplyImage3(held(3)), PageReplyImage4(held(4)), PageReplyImage5(held(5)) {
}

TBaseCallDisplayObject::~TBaseCallDisplayObject() {
    // Whichever list frees the line, the call must not keep pointing at it.
    if (Call != nullptr && Call->DisplayObject == this)
        Call->DisplayObject = nullptr;
    Call = nullptr;
}

void TBaseCallDisplayObject::Link(TCallObject* call) {
    Call = call;
    if (call != nullptr)
        call->DisplayObject = this;
}

const TSharedPicture* TBaseCallDisplayObject::GetPageReplyIndicator() const {
    if (Call == nullptr || !Call->PageReply || Call->PageReply->ReplyType.empty())
        return nullptr;
    const bool urgent = Call->PageReply->Urgent;
    if (Call->CallInstance == kCallInstancePaging)
        return urgent ? PageReplyImage5 : PageReplyImage3;
    return urgent ? PageReplyImage4 : PageReplyImage0;
}

TCallDisplayObject::TCallDisplayObject() : NotesImage(callState(8)), VoiceImage(callState(15)) {}

const TSharedPicture* TCallDisplayObject::GetNotesIndicator() const {
    return trimmedEmpty(HeldNotes) ? nullptr : NotesImage;
}

const TSharedPicture* TCallDisplayObject::GetQueueIndicator() const {
    return VoiceOn ? VoiceImage : nullptr;
}

int32_t TCallDisplayObject::GetCallColour() const {
    if (Call == nullptr)
        return -1;
    if (Call->ConferenceController)
        return kColourTeal;
    if (Call->IsInternal())
        return kColourBlue;
    if (Call->CallStatus != kCallStatusQueued && Call->CallType != 1)
        return kColourGreen;
    return kColourRed;
}

THeldCallDisplayObject::THeldCallDisplayObject() : NotesImage(callState(8)), OtherOperatorImage(held(2)) {}

std::string THeldCallDisplayObject::GetCallerText() const {
    if (!trimmedEmpty(FirstName))
        return GP_Trim(FirstName + " " + LastName);
    if (!trimmedEmpty(LastName))
        return GP_Trim(LastName);
    return GP_Trim(Company);
}

std::string THeldCallDisplayObject::GetHeldTimeText() const {
    return std::to_string(HeldMinutes) + ":" + (HeldSeconds < 10 ? "0" : "") + std::to_string(HeldSeconds);
}

const TSharedPicture* THeldCallDisplayObject::GetNotesIndicator() const {
    return trimmedEmpty(HeldNotes) ? nullptr : NotesImage;
}

const TSharedPicture* THeldCallDisplayObject::GetOtherOperatorIndicator() const {
    if (Call == nullptr || Call->InstigatorRef == GP_OwnClientReference())
        return nullptr;
    return OtherOperatorImage;
}

} // namespace console
