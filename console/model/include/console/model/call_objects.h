// Calls and their lines. Every call the console knows of, whether it came from the server, the
// CT driver or both, is one TCallObject; a call on screen has exactly one line object: a
// TCallDisplayObject in the queued-calls or current-calls list, or a THeldCallDisplayObject in
// the held-calls list. The call is owned by the list that holds it (queue list, live calls,
// service queue), the line by its call list (a model of the console context); each points at
// the other, and whichever is freed first clears the other's pointer. Main thread only (or under
// the call-event lock).
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "common/lists/object.h"
#include "console/model/page_messages.h"
#include "console/model/shared_pictures.h"

namespace console {

class TBaseCallDisplayObject;
class TQCallColour;

class TCallObject;

// A call's place in the sorted call lists, ordered exactly as the call's sort key text compared
// as bytes (priority, urgency, creation), read from the call when compared, so that a search
// meets each call's key as it is now. A list searches by it without building the text: the
// page reply's urgency is read only between calls of equal priority. No call (a line whose call
// was freed) sorts first, as the empty key does.
struct TCallSortOrder {
    const TCallObject* Call = nullptr;
    friend std::strong_ordering operator<=>(TCallSortOrder a, TCallSortOrder b);
    friend bool operator==(TCallSortOrder a, TCallSortOrder b) { return (a <=> b) == 0; }
};
class TInternalDevice;

// Call statuses and call-data codes the call lines test.
inline constexpr int32_t kCallStatusAlerting = 1;
inline constexpr int32_t kCallStatusConnected = 2;
inline constexpr int32_t kCallStatusHeld = 3;
inline constexpr int32_t kCallStatusQueued = 8;
inline constexpr int32_t kCallStatusOriginated = 10;
inline constexpr int32_t kCallStatusDialling = 14;
inline constexpr int32_t kCallStatusCallToneChange = 15;
inline constexpr int32_t kCallDataBusy = 3;
inline constexpr int32_t kCallDataInvalidDestination = 15;
inline constexpr int32_t kCallDataRecall = 27;
inline constexpr int32_t kCallDataReorderTone = 29;
inline constexpr int32_t kCallDataTrunksBusy = 33;
inline constexpr int32_t kCallDataFAC = 39;
inline constexpr int32_t kCallDataCMC = 40;
inline constexpr int32_t kCallDataHoldTimeout = 999888777;
inline constexpr int32_t kCallInstancePaging = 4;

class TCallObject : public TObject {
public:
    TCallObject();
    ~TCallObject() override;
    TCallObject(const TCallObject&) = delete;
    TCallObject& operator=(const TCallObject&) = delete;

    // When the flag differs: ConferencePartyEnded = (was set and is now clear).
    void SetConferenceParty(bool party);
    // When it differs: stores it and PriorityText.
    void SetCallPriority(int32_t priority);
    // Links the two calls both ways; the previous partner of each loses its link, so a link
    // always points both ways.
    void LinkWith(TCallObject& other);
    // Neither this call nor its partner is linked any more.
    void Unlink();
    bool IsInternal() const { return CallOrigin == 1; }
    // The order of the call lists, compared as bytes: priority, then an urgent page reply
    // before others, then the order of creation. Fixed width, so the order holds for any
    // priority and past any number of calls.
    const std::string& GetSortKey() const;
    // The same order without building the text.
    TCallSortOrder GetSortOrder() const { return {this}; }
    // CallForName, with " (" CallForExt ")" when both are set; CallForExt when there is no name.
    std::string GetCallerText() const;

    bool ConferencePartyEnded = false;
    bool ConferenceParty = false;
    std::string UniqueRef; // hexadecimal, at least two digits: 01, 02 ... FF, 100
    std::string PriorityText = "00";
    int32_t CallCategory = 0; // 1 queued, 2 DDI, 3 inbound, 4 outbound
    int32_t IPCallID = -1;
    int32_t CTCallID = -1;
    bool IPPurgeInd = false;
    bool CTPurgeInd = false;
    int32_t CallType = 0;   // 1 inbound, 2 outbound
    int32_t CallOrigin = 0; // 1 internal, 2 external
    std::string CLI;
    std::string DDI;
    std::string DeliveryQueueRef;
    std::string ArrivalQueueRef;
    int32_t CallStatus = 0;
    int32_t CTCallState = 0;
    bool ConferenceXFer = false;
    std::string DataAddedBy;
    bool MinimiseOnClear = false;
    int32_t CallInstance = 0; // 1 new, 2 transfer, 3 redirection, 4 paging call
    std::string InstigationData;
    int32_t CallData = 0;
    std::string RouteTag;
    std::string FilterRef;
    int32_t CallQueuedTime = 0; // seconds
    int32_t CallCause = -1;
    bool EnquiryCall = false;
    TCallObject* LinkedCall = nullptr; // not owned; its link back is cleared when this call goes
    bool ServiceQCall = false;
    std::string ServiceQReason;
    bool ServiceQCompletionSent = false;
    bool ServiceQCompletionFlag = false;
    bool AutoCamponDone = false;
    bool AutoCamponArmed = false;
    bool UserDisplayCampon = false;
    bool QueuedCall = false;
    bool ConferenceController = false;
    bool PerformBlindXFer = false;
    bool PerformCampon = false;
    std::string XFerToDisplayNo;
    std::string XFerToDialledNo;
    bool XFerConnected = false;
    bool XFerPending = false;
    bool MovingCall = false;
    int32_t FailedAnswerAttempts = 0;
    bool VoiceOn = false;
    bool AnswerRequested = false;
    bool Connected = false;
    bool Ringingout = false;
    bool CallFailed = false;
    std::string CallForName;
    std::string CallForEMail;
    std::string CallForExt;
    std::string PageForExt;
    std::string PageForGroup;
    std::string HeldNotes;
    std::string ParkForHdrRef;
    bool PageSent = false;
    bool ParkAndPagePending = false;
    bool PageResponsePending = false;
    bool OnScreen = false;
    bool ShowOnScreen = false;
    std::string DivertedByRef;
    TBaseCallDisplayObject* DisplayObject = nullptr; // the call's line, owned by its call list
    bool Recall = false;
    std::string InstigatorRef;
    TQCallColour* QueueColour = nullptr; // owned by its queue
    std::string ParkedBy;
    bool ParkedOnDevice = false;
    std::string RevertStatus;
    bool ToParkDevice = false;
    bool ToVoiceMail = false;
    std::string ResourceGroup;
    bool AutoRetrieve = false;
    // A hold or park of this call is under way (until its events replace the call).
    bool CallActionPending = false;
    // The reference of the queue a dialled location number sends the call to.
    std::string TransferQueue;
    // The operator chose to go on with the call despite the contact's presence state.
    bool OverridePresence = false;
    bool Toggled = false;
    // What the console window's call-control actions leave on the call for the call events:
    // the operator acted on it (clear, transfer, camp-on, re-establish), the clear of this
    // consultation completes the transfer, the completion's confirmation removes the held line,
    // the call was completed as a page, a park was asked for.
    bool OperatorActioned = false;
    bool ClearToTransfer = false;
    bool RemoveOnConfirm = false;
    bool PageCompleted = false;
    bool ParkRequested = false;
    int32_t QueueType = 0; // 11 = ACD queue
    std::unique_ptr<TXMLMsgPage> PageMessage;
    // What the sorted lists compare, side by side with the creation counter below, so that a
    // search step reads few cache lines of the call.
    int32_t CallPriority = 0;
    std::unique_ptr<TXMLMsgResponse> PageReply;

    // The names the window's code knows these fields by.
    int32_t& IPCID() { return IPCallID; }
    int32_t& CTCID() { return CTCallID; }
    bool& AnswerAttempted() { return AnswerRequested; }
    int32_t& QueueKind() { return QueueType; }
    bool& PerformParkNPage() { return ParkAndPagePending; }

private:
    friend std::strong_ordering operator<=>(TCallSortOrder a, TCallSortOrder b);
    bool urgentReply() const { return PageReply && PageReply->Urgent; }

    uint64_t serial_ = 0; // the creation counter behind UniqueRef
    // The key as last built, and what it was built from.
    mutable std::string sortKey_;
    mutable int32_t sortKeyPriority_ = 0;
    mutable bool sortKeyUrgent_ = false;
};

inline std::strong_ordering operator<=>(TCallSortOrder a, TCallSortOrder b) {
    if (a.Call == nullptr || b.Call == nullptr)
        return (a.Call != nullptr) <=> (b.Call != nullptr);
    if (a.Call->CallPriority != b.Call->CallPriority) // as the key's priority digits, sign bit flipped
        return a.Call->CallPriority <=> b.Call->CallPriority;
    if (const bool urgentA = a.Call->urgentReply(), urgentB = b.Call->urgentReply(); urgentA != urgentB)
        return urgentA ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.Call->serial_ <=> b.Call->serial_;
}

// The part both call lines share: the page-reply pictures and the call shown (not owned).
class TBaseCallDisplayObject : public TObject {
public:
    TBaseCallDisplayObject();
    // Clears the call's pointer to this line.
    ~TBaseCallDisplayObject() override;
    TBaseCallDisplayObject(const TBaseCallDisplayObject&) = delete;
    TBaseCallDisplayObject& operator=(const TBaseCallDisplayObject&) = delete;

    // Shows `call` on this line: both point at each other.
    void Link(TCallObject* call);

    // None without a call or without a reply type; a paging call: urgent 5, else 3; other
    // calls: urgent 4, else 0 (held-calls image list).
    const TSharedPicture* GetPageReplyIndicator() const;

    TCallObject* Call = nullptr;

protected:
    const TSharedPicture* PageReplyImage0;
    const TSharedPicture* PageReplyImage3;
    const TSharedPicture* PageReplyImage4;
    const TSharedPicture* PageReplyImage5;
};

// One line of the queued-calls or current-calls list.
class TCallDisplayObject final : public TBaseCallDisplayObject {
public:
    TCallDisplayObject();

    // The notes picture when HeldNotes, trimmed, is not empty.
    const TSharedPicture* GetNotesIndicator() const;
    // The queued list's picture: the voice picture while VoiceOn is set (the voice on and off
    // events reach queued calls only), else none.
    const TSharedPicture* GetQueueIndicator() const;
    // What the list shows while the mouse rests on the line: its held notes.
    const std::string& HintText() const { return HeldNotes; }
    // -1 without a call; teal for a conference controller, blue for an internal call, green for
    // a call neither queued nor inbound, red otherwise (low byte red).
    int32_t GetCallColour() const;

    const TSharedPicture* NotesImage;
    const TSharedPicture* VoiceImage;
    int32_t IPCallID = -1;
    std::string ContactRef;
    std::string HeldNotes;
    int32_t QueuedMinutes = 0;
    int32_t QueuedSeconds = 0;
    std::string Number;
    std::string DisplayNumber;
    bool VoiceOn = false;
    std::string ReasonText;
    std::string StateText;
    std::string CallerText;
    std::string ContactName;
    std::string CompanyText;
    std::string RouteTag;
    bool Recording = false;
};

inline constexpr int32_t kColourTeal = 0x808000;
inline constexpr int32_t kColourBlue = 0xFF0000;
inline constexpr int32_t kColourGreen = 0x008000;
inline constexpr int32_t kColourRed = 0x0000FF;

// One line of the held-calls list.
class THeldCallDisplayObject final : public TBaseCallDisplayObject {
public:
    THeldCallDisplayObject();

    // First and last name joined and trimmed when the first name is set; else the last name;
    // else the company.
    std::string GetCallerText() const;
    // Minutes, ":", seconds with two digits: 0:05, 12:30.
    std::string GetHeldTimeText() const;
    const TSharedPicture* GetNotesIndicator() const;
    // What the list shows while the mouse rests on the line: its held notes.
    const std::string& HintText() const { return HeldNotes; }
    // The other-operator picture when the call was made by someone other than this operator.
    const TSharedPicture* GetOtherOperatorIndicator() const;

    const TSharedPicture* NotesImage;
    const TSharedPicture* OtherOperatorImage;
    TInternalDevice* Device = nullptr; // the device of Extension, not owned
    std::string Extension;
    std::string CLI;
    std::string FirstName;
    std::string LastName;
    std::string Company;
    std::string CallForName;
    std::string HeldNotes;
    std::string StateText;
    int32_t IPCallID = -1;
    int32_t HeldMinutes = 0;
    int32_t HeldSeconds = 0;
    std::string RouteTag;
    int32_t RecallPriority = 0;
};

// The list's object as a line of class T when it is one, else none. The lists scan their lines
// often, so this compares the exact class instead of searching the class tree.
template <class T> T* AsLine(TObject* object) {
    static_assert(std::is_final_v<T>);
    return object != nullptr && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}
template <class T> const T* AsLine(const TObject* object) {
    return AsLine<T>(const_cast<TObject*>(object));
}
// Either call line.
inline TBaseCallDisplayObject* AsCallLine(TObject* object) {
    if (auto* line = AsLine<TCallDisplayObject>(object))
        return line;
    return AsLine<THeldCallDisplayObject>(object);
}

// Where a new sort key goes among `count` keys in ascending order (`keyAt(i)` the i-th, of the
// key's type: texts compare as bytes): a binary search that stops at an equal key; the new key
// goes before the key it stopped at or before a greater one, after a smaller one; -1 means
// append (an empty list included).
template <class Key, class KeyAt> int SortedInsertIndex(const Key& key, int count, KeyAt&& keyAt) {
    if (count <= 0)
        return -1;
    int low = 0, high = count - 1, middle = 0;
    auto order = std::strong_ordering::equal;
    while (low <= high) {
        middle = (low + high) / 2;
        order = key <=> Key(keyAt(middle));
        if (order < 0)
            high = middle - 1;
        else if (order > 0)
            low = middle + 1;
        else
            break;
    }
    if (order > 0)
        return middle == count - 1 ? -1 : middle + 1;
    return middle;
}

// Where an item with sort key `key` lies among `count` items in ascending order of their keys
// (`keyAt(i)` the i-th), confirmed by `isAt(i)`, from `low`, the first position whose key is
// not less than `key`: the items of that key, then, for an item whose key changed since it was
// placed, a search through every item. -1 if none. `low` comes from the store's own binary
// search (a chunked store searches its chunks first, without reaching each probe through the
// chunk starts) or from SortedIndexOf's.
template <class Key, class KeyAt, class IsAt>
int SortedIndexFrom(const Key& key, int low, int count, KeyAt&& keyAt, IsAt&& isAt) {
    for (int i = low; i < count && Key(keyAt(i)) == key; ++i)
        if (isAt(i))
            return i;
    for (int i = 0; i < count; ++i)
        if (isAt(i))
            return i;
    return -1;
}
template <class Key, class KeyAt, class IsAt>
int SortedIndexOf(const Key& key, int count, KeyAt&& keyAt, IsAt&& isAt) {
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (Key(keyAt(middle)) < key)
            low = middle + 1;
        else
            high = middle;
    }
    return SortedIndexFrom(key, low, count, keyAt, isAt);
}

// SortedInsertIndex from `low` as above: in ascending keys the new key goes there, unless an
// equal key stands there, where the full search decides so that equal keys go where they
// always went.
template <class Key, class KeyAt>
int SortedInsertIndexFrom(const Key& key, int low, int count, KeyAt&& keyAt) {
    if (low < count && Key(keyAt(low)) == key)
        return SortedInsertIndex(key, count, keyAt);
    return low < count ? low : -1;
}

// Text without leading and trailing blanks and control characters (the class library's Trim).
std::string GP_Trim(const std::string& text);

} // namespace console
