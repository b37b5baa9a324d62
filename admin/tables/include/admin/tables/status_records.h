// The message groups of the paging editor, the presence statuses and the contacts' current
// statuses, the web chat's phrases and the notes keywords, as the administration program holds
// them. Every list owns its entries. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin/tables/owning_lists.h"
#include "platform/clock.h"

namespace admin {

// ---- Message groups ----

class TMessageGroupItems : public TObject {
public:
    std::string GroupRef, ItemRef;
    int32_t DisplaySeq = 0, MessagePriority = 0;
    std::string DisplayName, DefaultContent, AllowFFT;
};

// The items of one group keyed by ItemRef.
class TMessageGroupItemList : public TOwningKeyedList<TMessageGroupItems> {
public:
    // The first item in list order at that sequence; nullptr when none.
    TMessageGroupItems* FindBySequence(int32_t sequence) const;
    // Closes the gap left by the item removed at `sequence`.
    void RenumberFrom(int32_t sequence);
};

class TMessageGroups : public TObject {
public:
    std::string GroupRef, MessageDescription, MessageCategory;
    // "REQ" for a page request, "ACK" for the page responses.
    std::string MessageType;
    int32_t MessageTimeout = 0, DisplaySeq = 0;
    std::string DisplayName, DisplayAutoOpen;
    TMessageGroupItemList Items;
};

// The groups keyed by GroupRef.
class TMessageGroupsList : public TOwningKeyedList<TMessageGroups> {
public:
    // The first group in list order at that sequence whose MessageType equals `type` exactly.
    TMessageGroups* FindBySequence(int32_t sequence, std::string_view type) const;
    // Closes the gap left by the group of `type` removed at `sequence`.
    void RenumberFrom(int32_t sequence, std::string_view type);

    // The last group of type "ACK" loaded; not owned.
    TMessageGroups* AckGroup = nullptr;
};

// ---- Presence and contact statuses ----

class TPresenceStatus {
public:
    std::string PresenceStatusRef, PresenceStatusType;
    int32_t DisplaySeq = 0, PresencePriority = 0;
    std::string DisplayName, DND, AllowFFT, ExpiryDate, ExpiryTime, DefaultContactNo;
};

// In display order.
class TPresenceStatusList : public TOwningList<TPresenceStatus> {
public:
    TPresenceStatus* FindBySequence(int32_t sequence) const;
    // Closes the gap left by the status removed at `sequence`.
    void RenumberFrom(int32_t sequence);
};

class TContactStatus {
public:
    std::string ContactStatusRef, ContactRef, PresenceStatusRef;
    platform::TDateTime EventTime = 0;
    std::string PresenceStatusType, StatusInformation, DND;
    platform::TDateTime ExpiryDateTime = 0;
    std::string DefaultContactNo;
};

class TContactStatusList : public TOwningList<TContactStatus> {
public:
    // Some contact's status has exactly that PresenceStatusRef (as loaded, not trimmed).
    bool StatusInUse(std::string_view presenceStatusRef) const;
};

// ---- Chat phrases and notes keywords ----

class TChatPhrases {
public:
    std::string PhraseRef, PhraseName, PhraseDescription;
};
class TchatPhrasesList : public TOwningList<TChatPhrases> {};

// The first phrase whose trimmed PhraseName equals the trimmed name exactly; nullptr when none.
TChatPhrases* FindChatPhraseByName(const TchatPhrasesList& phrases, std::string_view name);

class TNotesKeyword : public TObject {
public:
    std::string NotesRef, NotesKeyword, NotesDescription;
};
// Keyed by NotesRef.
class TNotesKeywordList : public TOwningKeyedList<TNotesKeyword> {};

} // namespace admin
