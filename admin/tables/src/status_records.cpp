#include "admin/tables/status_records.h"

#include "admin/tables/config_graphs.h"

namespace admin {

namespace {

// Repeats as many times as the list has entries: the entry at N + 1 takes N and N moves on; with
// none there, N stays.
template <class FindAt> void renumber(int count, int32_t sequence, const FindAt& findAt) {
    int32_t n = sequence;
    for (int i = 0; i < count; ++i)
        if (auto* entry = findAt(n + 1)) {
            entry->DisplaySeq = n;
            ++n;
        }
}

} // namespace

TMessageGroupItems* TMessageGroupItemList::FindBySequence(int32_t sequence) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DisplaySeq == sequence)
            return Items(i);
    return nullptr;
}

void TMessageGroupItemList::RenumberFrom(int32_t sequence) {
    renumber(Count(), sequence, [this](int32_t n) { return FindBySequence(n); });
}

TMessageGroups* TMessageGroupsList::FindBySequence(int32_t sequence, std::string_view type) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DisplaySeq == sequence && Items(i)->MessageType == type)
            return Items(i);
    return nullptr;
}

void TMessageGroupsList::RenumberFrom(int32_t sequence, std::string_view type) {
    renumber(Count(), sequence, [this, type](int32_t n) { return FindBySequence(n, type); });
}

TPresenceStatus* TPresenceStatusList::FindBySequence(int32_t sequence) const {
    for (const auto& status : *this)
        if (status->DisplaySeq == sequence)
            return status.get();
    return nullptr;
}

void TPresenceStatusList::RenumberFrom(int32_t sequence) {
    renumber(Count(), sequence, [this](int32_t n) { return FindBySequence(n); });
}

bool TContactStatusList::StatusInUse(std::string_view presenceStatusRef) const {
    for (const auto& status : *this)
        if (status->PresenceStatusRef == presenceStatusRef)
            return true;
    return false;
}

TChatPhrases* FindChatPhraseByName(const TchatPhrasesList& phrases, std::string_view name) {
    for (const auto& phrase : phrases)
        if (TrimText(phrase->PhraseName) == TrimText(name))
            return phrase.get();
    return nullptr;
}

} // namespace admin
