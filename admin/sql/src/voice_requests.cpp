/*
 * Lets a caller wait for the reply to a request while the event loop keeps running. A wait adds an
 * entry under its invoke ID, handlers served by the loop mark that entry through the Set methods,
 * and the wait reads the outcome before the entry is removed. Marks for an ID that has no entry
 * are ignored.
 */
#include "admin/sql/voice_requests.h"

#include <algorithm>
#include <chrono>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace admin {

TVHBEventItem* TVHBEventList::FindEvent(int32_t invokeID) const {
    for (const auto& item : items_)
        if (item->InvokeID == invokeID)
            return item.get();
    return nullptr;
}

// Matches by address, not by invoke ID, so a wait removes exactly its own entry. Ownership passes
// to the caller; an unknown entry gives null.
std::unique_ptr<TVHBEventItem> TVHBEventList::RemoveEvent(const TVHBEventItem* entry) {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.get() == entry; });
    if (it == items_.end())
        return nullptr;
    std::unique_ptr<TVHBEventItem> taken = std::move(*it);
    items_.erase(it);
    return taken;
}

void TVHBEventList::SetEventConfirmed(int32_t invokeID) {
    if (TVHBEventItem* item = FindEvent(invokeID))
        item->State = TVHBEventItem::Confirmed;
}

void TVHBEventList::SetEventCompleted(int32_t invokeID) {
    if (TVHBEventItem* item = FindEvent(invokeID))
        item->State = TVHBEventItem::Completed;
}

void TVHBEventList::SetEventResult(int32_t invokeID, int32_t value) {
    if (TVHBEventItem* item = FindEvent(invokeID)) {
        item->Value = value;
        item->State = TVHBEventItem::Result;
    }
}

void TVHBEventList::SetEventFailed(int32_t invokeID, int32_t reason) {
    if (TVHBEventItem* item = FindEvent(invokeID)) {
        item->Value = reason;
        item->State = TVHBEventItem::Failed;
    }
}

int TVHBEventList::WaitForCompletion(int32_t invokeID, int32_t& value) {
    return wait(invokeID, value, false);
}

int TVHBEventList::WaitForConfirmation(int32_t invokeID, int32_t& value) {
    return wait(invokeID, value, true);
}

int TVHBEventList::wait(int32_t invokeID, int32_t& value, bool confirmationDecides) {
    assertMainThread();
    items_.push_back(std::make_unique<TVHBEventItem>());
    // The entry is held by a unique_ptr, so this pointer survives other entries being added or
    // removed while the loop runs.
    TVHBEventItem* const entry = items_.back().get();
    entry->InvokeID = invokeID;
    // The entry goes when the wait ends, also when a handler run meanwhile raises.
    struct Remove {
        TVHBEventList& list;
        TVHBEventItem* entry;
        ~Remove() { list.RemoveEvent(entry); }
    } remove{*this, entry};

    if (AdminMessages* messages = adminMessages())
        messages->SetHourglass(true);
    // A confirmation ends only a wait that asked for it; a completion wait carries on until
    // Completed, Result or Failed.
    const auto decided = [&] {
        const uint8_t s = entry->State;
        return s == TVHBEventItem::Completed || s == TVHBEventItem::Result || s == TVHBEventItem::Failed ||
               (confirmationDecides && s == TVHBEventItem::Confirmed);
    };
    // Serving the loop is when the reply handler marks the entry; the clock is the program's.
    platform::EventLoop::waitServing(decided, std::chrono::milliseconds(kWaitMs));
    const uint8_t state = entry->State;
    value = entry->Value;
    // Result and Failed also return 1, as does a timeout, with the entry's Value handed out in
    // each case.
    const bool done =
        state == TVHBEventItem::Completed || (confirmationDecides && state == TVHBEventItem::Confirmed);
    return done ? 0 : 1;
}

} // namespace admin
