// A row changed on the server: an added or amended row is read again alone (the configuration
// download applies the reply), a deleted one is taken out of its list at once.
#include <exception>
#include <string>

#include "console/agent/qdx_agent.h"
#include "console/model/call_filters.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/presence_calendar.h"
#include "console/model/server_events.h"
#include "console/model/speed_dials.h"
#include "console/model/window_services.h"
#include "console/names/code_names.h"
#include "console/names/server_event_names.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_requests.h"

namespace console {

namespace {

namespace k = serverlink::qdxkind;
namespace ctr = serverlink::qdxctr;
using Slots = TInvokeIDSlots;

// These are the EventDataState values that the three handlers below act on. With a state other
// than 1, 2 or 3 no branch is taken, and the event ends after its log line.
constexpr int32_t kStateAdd = 1, kStateAmend = 2, kStateDelete = 3;

// Returns the dialog services only while the given dialog is shown, otherwise null. Callers can
// therefore test "services exist" and "dialog is open" with one pointer in an if statement.
ConsoleDialogs* shownDialog(ConsoleDialog dialog) {
    ConsoleDialogs* dialogs = consoleServices().dialogs;
    return DialogShown(dialogs, dialog) ? dialogs : nullptr;
}

// One row read again: the request logged under the routine's name, its ID kept in `slot`.
int32_t reRead(const char* routine, int32_t type, const char* typeName, const std::string& ref,
               int32_t& slot) {
    // The request is logged before it is made and its return code and invoke ID afterwards, so the
    // log shows the attempt even when there is no agent. In that case the code is kNotConnected
    // and the slot keeps the value it had on entry.
    GP_LogFields({routine, std::string("QDXGetConfigurationInfo(") + typeName + "," + ref + ",1)"});
    agent::TQDXAgent* a = consoleContext().G_OperatorOBJ;
    const int32_t rc = a ? a->QDXGetConfigurationInfo(slot, type, ref, 1) : agent::kNotConnected;
    std::string result;
    GP_GetReturnCode(rc, result);
    GP_LogFields({routine, "QDXGetConfigurationInfo - " + result, "Invoke: " + std::to_string(slot)});
    return rc;
}

// A re-read of which several may be pending: its ID joins the list only when it was sent.
void reReadInto(const char* routine, int32_t type, const char* typeName, const std::string& ref,
                TInvokeIDList Slots::*list) {
    // The ID goes into a local first, because a request that was not sent gets no answer and its
    // ID would stay in the list.
    int32_t id = 0;
    if (reRead(routine, type, typeName, ref, id) == agent::kSent)
        TInvokeIDs::AddPending(consoleInvokeIDs().*list, id);
}

// Counterpart of reReadInto for kinds that keep one ID. The slot itself is handed to the request,
// so a newer re-read of the same kind takes the place of an older one. If sending fails the slot
// is set back to 0, which means that nothing is pending and no later answer can match it.
void reReadSlot(const char* routine, int32_t type, const char* typeName, const std::string& ref,
                int32_t Slots::*slot) {
    TInvokeIDs& ids = consoleInvokeIDs();
    if (reRead(routine, type, typeName, ref, ids.*slot) != agent::kSent)
        ids.*slot = 0;
}

// Accepts the text only if all of it is a number, and gives -1 otherwise. For "12" stoi uses 2 of
// 2 characters and the result is 12. For "12a" it uses 2 of 3, so the result is -1. Empty and
// out-of-range text make stoi throw, which also ends in -1.
int32_t asInteger(const std::string& text) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

// Handles an added or amended row, where r is its reference and r2 the secondary one. Nothing in
// the lists is altered here. The case only asks for the row again and remembers the invoke ID: in
// a single slot, or in a list for kinds where several re-reads may be waiting. Kinds without a
// case are ignored.
void rowChanged(const std::string& r, const std::string& r2, int32_t kind) {
    constexpr const char* kRoutine = "EVT_ProcessRecordChangeEvent";
    TConsoleContext& c = consoleContext();
    switch (kind) {
    case k::QDXCTE_FILTERITEM:
        reReadSlot(kRoutine, ctr::QDXCTR_FILTERITEM, "QDXCTR_FILTERITEM", r, &Slots::FilterItems);
        break;
    case k::QDXCTE_CONTACTNUMBERS:
        // The dialog holds this reference only if pendingConfirmed in request_answers.cpp put it
        // there when the server confirmed the change. The reference is removed after use, so a
        // later event for the same number does not add it to the directory group again. A
        // secondary reference that is not a number is passed on as -1.
        if (ConsoleDialogs* d = shownDialog(ConsoleDialog::UpdateContactForm);
            d && d->UpdateContactHasConfirmedRef(r)) {
            d->UpdateContactAddNewNumberToDirectoryGroup(r, asInteger(r2));
            d->UpdateContactRemoveConfirmedRef(r);
        }
        reReadInto(kRoutine, ctr::QDXCTR_CONTACTNUMBERS, "QDXCTR_CONTACTNUMBERS", r,
                   &Slots::ContactNumberReReads);
        break;
    case k::QDXCTE_ENVIRONMENTPROPERTY:
        // Only this console's properties.
        if (c.G_OperatorOBJ && r == c.G_OperatorOBJ->P().ClientReference)
            reReadSlot(kRoutine, ctr::QDXCTR_ENVIRONMENTPROPERTY, "QDXCTR_ENVIRONMENTPROPERTY", r,
                       &Slots::EnvironmentProperties);
        break;
    case k::QDXCTE_CONTACTITEM:
        reReadInto(kRoutine, ctr::QDXCTR_CONTACTITEM, "QDXCTR_CONTACTITEM", r, &Slots::ContactItemReReads);
        break;
    case k::QDXCTE_NOTES_KEYWORD:
        reReadSlot(kRoutine, ctr::QDXCTR_NOTESKEYWORD, "QDXCTR_NOTESKEYWORD", r, &Slots::NotesKeywords);
        break;
    case k::QDXCTE_SPEED_DIALS:
        reReadSlot(kRoutine, ctr::QDXCTR_SPEEDDIALS, "QDXCTR_SPEEDDIALS", r, &Slots::SpeedDials);
        break;
    case k::QDXCTE_EXCHPROFILES:
        reReadInto(kRoutine, ctr::QDXCTR_EXCHPROFILE_DETAILS, "QDXCTR_EXCHPROFILE_DETAILS", r,
                   &Slots::ExchProfileReReads);
        break;
    case k::QDXCTE_EXCHMEETINGS:
        reReadInto(kRoutine, ctr::QDXCTR_EXCHMEETINGS, "QDXCTR_EXCHMEETINGS", r, &Slots::ExchMeetingReReads);
        break;
    case k::QDXCTE_EXCHPROFILE_MEETINGS:
        reReadInto(kRoutine, ctr::QDXCTR_EXCHPROFILE_MEETINGS, "QDXCTR_EXCHPROFILE_MEETINGS", r,
                   &Slots::ExchProfileMeetingReReads);
        break;
    case k::QDXCTE_CONTACTSTATUS:
        reReadInto(kRoutine, ctr::QDXCTR_CONTACTSTATUS, "QDXCTR_CONTACTSTATUS", r,
                   &Slots::ContactStatusReReads);
        break;
    default:
        break;
    }
}

// Handles a deleted row without asking the server. The global lists may not exist yet, so each one
// is tested before use, and a reference that is not found in an indexed list leaves that list as
// it is.
void rowDeleted(const std::string& r, const std::string& r2, int32_t kind) {
    TConsoleContext& c = consoleContext();
    TDownloadLists* lists = c.G_DownloadLists.get();
    switch (kind) {
    case k::QDXCTE_FILTERITEM:
        if (c.G_CallFilterList)
            if (const int at = c.G_CallFilterList->IndexOf(r); at >= 0)
                c.G_CallFilterList->Delete(at);
        break;
    case k::QDXCTE_CONTACTNUMBERS:
        // A deleted number needs no further work in the dialog, so its confirmed reference is
        // dropped without adding anything to a directory group.
        if (ConsoleDialogs* d = shownDialog(ConsoleDialog::UpdateContactForm);
            d && d->UpdateContactHasConfirmedRef(r))
            d->UpdateContactRemoveConfirmedRef(r);
        if (c.G_ContactList)
            c.G_ContactList->DeleteContactNumber(r);
        break;
    case k::QDXCTE_CONTACTITEM:
        // Here the secondary reference comes first in the call and the row's own reference second.
        if (c.G_ContactList)
            c.G_ContactList->ClearContactItem(r2, r);
        break;
    case k::QDXCTE_SPEED_DIALS:
        if (c.G_SpeedDialList)
            c.G_SpeedDialList->DeleteSpeedDial(r);
        break;
    case k::QDXCTE_EXCHPROFILES:
        if (c.G_ProfilesList)
            if (const int at = c.G_ProfilesList->IndexOf(r); at >= 0) {
                // The dialog is told before the profile is deleted, because it is handed the
                // list's entry and the index is valid only until the deletion.
                if (ConsoleDialogs* d = shownDialog(ConsoleDialog::MeetingsForm))
                    d->MeetingsClearProfileMeetings(c.G_ProfilesList->At(at));
                c.G_ProfilesList->DeleteProfile(at);
            }
        break;
    case k::QDXCTE_EXCHMEETINGS:
        if (lists)
            if (const int at = lists->Meetings.IndexOf(r); at >= 0) {
                // As with profiles, the open dialog gets the meeting while it is still in the
                // list. Deleting first would leave At(at) pointing at another entry or past the
                // end.
                if (ConsoleDialogs* d = shownDialog(ConsoleDialog::MeetingsForm))
                    d->MeetingsUpdateMeeting(lists->Meetings.At(at));
                lists->Meetings.Delete(at);
            }
        break;
    case k::QDXCTE_EXCHPROFILE_MEETINGS:
        // Profile meetings are looked up by both references joined, the secondary one first. With
        // r2 "P1" and r "M7" the key is "P1M7", and the other order would not find it.
        if (lists)
            if (const int at = lists->ProfileMeetings.IndexOf(r2 + r); at >= 0)
                lists->ProfileMeetings.Delete(at);
        break;
    case k::QDXCTE_CONTACTSTATUS:
        // For this kind r is looked up as a contact, not as a status row. If there is no such
        // contact, nothing is done.
        if (TContactDetails* contact = c.G_ContactList ? c.G_ContactList->FindContact(r) : nullptr) {
            if (TDSKContactStatus* status = contact->ContactStatus) {
                // The contact lets go of the status before the list deletes its entry, so the
                // contact never points at an entry that has been removed. The entry is found by
                // object and not by reference.
                contact->ContactStatus = nullptr;
                const int at = lists ? lists->ContactStatuses.IndexOfObject(status) : -1;
                if (at >= 0)
                    lists->ContactStatuses.Delete(at);
            }
            // This runs even if the contact had no status. It comes after the pointer is cleared
            // so that the display is rebuilt without the old status, and the open status dialog is
            // then given null for the same contact.
            contact->RefreshDisplayObjects();
            if (ConsoleDialogs* d = shownDialog(ConsoleDialog::StatusForm))
                d->StatusUpdateContactStatus(r, nullptr);
        }
        break;
    case k::QDXCTE_NOTES_KEYWORD: {
        std::vector<TImportantNoteKeyword>& keywords = c.G_NotesKeywordList;
        // Every keyword with this reference is removed, duplicates included. Inside the lambda k
        // is the keyword and hides the namespace alias of the same name.
        std::erase_if(keywords, [&](const TImportantNoteKeyword& k) { return k.Reference == r; });
        if (ConsoleWindow* w = consoleServices().window)
            w->Refresh();
        break;
    }
    default:
        break;
    }
}

} // namespace

// Entry point for changes to the row kinds handled above. It must run on the main thread, as it
// touches dialogs and shared lists without locking. Standard exceptions are logged here and go no
// further.
void EVT_ProcessRecordChangeEvent() {
    constexpr const char* kRoutine = "EVT_ProcessRecordChangeEvent";
    try {
        assertMainThread();
        const agent::TQDXAgent* a = consoleContext().G_OperatorOBJ;
        if (!a)
            return;
        const agent::TQDXAgentProperties& p = a->P();
        GP_LogFields({kRoutine, "EventType:" + GetEventType(p.EventType),
                      "EventUniqueRef:" + p.EventUniqueRef,
                      "EventSecondaryUniqueRef:" + p.EventSecondaryUniqueRef,
                      "EventState:" + GetDataState(p.EventDataState)});
        // Local copies keep the references stable while the handlers call back into the agent that
        // owns the properties.
        const std::string r = p.EventUniqueRef, r2 = p.EventSecondaryUniqueRef;
        if (p.EventDataState == kStateAdd || p.EventDataState == kStateAmend)
            rowChanged(r, r2, p.EventType);
        else if (p.EventDataState == kStateDelete)
            rowDeleted(r, r2, p.EventType);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

// Contact details and contact information arrive with their reference in EventAgentReference, not
// in EventUniqueRef as for the other rows. Additions and amendments lead to a re-read, deletions
// act on the contact list at once.
void EVT_Process_Contact() {
    constexpr const char* kRoutine = "EVT_Process_Contact";
    try {
        assertMainThread();
        TConsoleContext& c = consoleContext();
        const agent::TQDXAgent* a = c.G_OperatorOBJ;
        if (!a)
            return;
        const agent::TQDXAgentProperties& p = a->P();
        GP_LogFields({kRoutine, "EventType:" + GetEventType(p.EventType),
                      "EventAgentReference:" + p.EventAgentReference,
                      "EventState:" + GetDataState(p.EventDataState)});
        const std::string r = p.EventAgentReference;
        const int32_t state = p.EventDataState;
        const bool changed = state == kStateAdd || state == kStateAmend;
        if (p.EventType == k::QDXCTE_CONTACTDETAILS && changed) {
            // The contact the open dialog has just made: its items, numbers and information follow.
            if (ConsoleDialogs* d = shownDialog(ConsoleDialog::UpdateContactForm);
                d && d->UpdateContactNewContactRef() == r) {
                // The new contact's reference is stored in the dialog by confirm in
                // request_answers.cpp when the add request is confirmed. Only then does it equal
                // r, and the dependent rows can be created under a reference the server knows.
                d->UpdateContactCreateNewContactItems(r);
                d->UpdateContactCreateNewContactNumbers(r);
                d->UpdateContactCreateNewContactInfo(r);
            }
            reReadSlot(kRoutine, ctr::QDXCTR_CONTACTDETAILS, "QDXCTR_CONTACTDETAILS", r,
                       &Slots::ContactDetailsReRead);
        } else if (p.EventType == k::QDXCTE_CONTACTDETAILS && state == kStateDelete) {
            if (c.G_ContactList)
                c.G_ContactList->DeleteContact(r);
        } else if (p.EventType == k::QDXCTE_CONTACTINFO && changed) {
            reReadSlot(kRoutine, ctr::QDXCTR_CONTACTINFO, "QDXCTR_CONTACTINFO", r, &Slots::ContactInfoReRead);
        } else if (p.EventType == k::QDXCTE_CONTACTINFO && state == kStateDelete) {
            if (c.G_ContactList)
                c.G_ContactList->DeleteContactInfo(r);
        }
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

// Reacts only to added or amended directory group numbers. Other types and states, deletions
// included, are logged and then left alone.
void EVT_Process_Directory_Group() {
    constexpr const char* kRoutine = "EVT_Process_Directory_Group";
    try {
        assertMainThread();
        const agent::TQDXAgent* a = consoleContext().G_OperatorOBJ;
        if (!a)
            return;
        const agent::TQDXAgentProperties& p = a->P();
        GP_LogFields({kRoutine, "EventType:" + GetEventType(p.EventType),
                      "EventState:" + GetDataState(p.EventDataState)});
        if (p.EventType == k::QDXCTE_DIRECTORYGROUP_NUMBER &&
            (p.EventDataState == kStateAdd || p.EventDataState == kStateAmend))
            reReadInto(kRoutine, ctr::QDXCTR_DIRECTORYGROUP_NUMBERS, "QDXCTR_DIRECTORYGROUP_NUMBERS",
                       p.EventAgentReference, &Slots::DirGroupNumberReReads);
    } catch (const std::exception& e) {
        EXCEPTION(kRoutine, e.what());
    }
}

} // namespace console
