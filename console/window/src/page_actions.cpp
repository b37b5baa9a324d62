/*
 * Takes paging from a user action to a dialog or a parked call in two steps: an action method
 * gathers its target and posts a window message, and the matching WM method does the work when the
 * message arrives. The page action and the reply view send their object in the message, while the
 * park and reply handlers get only a call id and look the call up again through soleCurrentCall.
 * The console context supplies the lists, services and directory views they share. Exceptions are
 * caught in each handler and passed to EXCEPTION.
 */
#include "console/window/page_actions.h"

#include <exception>
#include <string>

#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/call_prompts.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/page_messages.h"
#include "console/model/paging.h"
#include "console/model/settings.h"
#include "console/window/call_actions.h"
#include "console/window/call_window.h"
#include "console/window/dial_key.h"

namespace console {

namespace {

TConsoleContext& context() {
    return consoleContext();
}

// The index is checked against the list's present count, so no selection (-1) or an index past the
// end gives null instead of a read outside the list.
TCallDisplayObject* selectedCurrentLine() {
    const TLineList& lines = context().CurrentCallList;
    const int selected = lines.View().ItemIndex();
    if (selected < 0 || selected >= lines.Count())
        return nullptr;
    return AsLine<TCallDisplayObject>(lines.Line(selected));
}

// A device that takes page messages: both flags of its snapshot set (16 and 32).
bool pageable(const TCustomDisplayObject& entry) {
    // An entry without a device snapshot counts as not pageable.
    const TInternalDevice* device = entry.GetDetails();
    return device && device->MessageSupport && device->MessageReady;
}

} // namespace

// Settles on a number first and a directory entry second. Typed text comes before the selected
// call's numbers, and those give way to an entry picked in a focused panel. Whatever is left
// without a pageable entry is still posted, as a group page.
void TPageActions::CallControlPageActionExecute(TObject* tag) {
    constexpr const char* kName = "TConsoleForm.CallControlPageActionExecute";
    try {
        ConsoleWindow* window = context().Services.window;
        if (window == nullptr)
            return;
        TCallDisplayObject* line = selectedCurrentLine();
        TCallObject* call = line ? line->Call : nullptr;
        std::string number;
        TCustomDisplayObject* target = nullptr;
        bool typed = false;
        // Text in the box wins. The typed flag is set even if no digits remain, so the call and
        // the panels are then not asked for a number.
        if (const std::string box = window->EditText(WindowEdit::InternalDialingBox); !box.empty()) {
            number = ReturnNumericOnlyString(box);
            window->ClearEdit(WindowEdit::InternalDialingBox);
            typed = true;
        }
        if (!typed) {
            if (call) {
                // The order is the reply's extension, then CallForExt, then XFerToDisplayNo. The
                // last is read only when CallForExt is empty, not when CallForExt turns out to be
                // external.
                if (call->PageReply && !call->PageReply->ReplyExtn.empty())
                    number = ReturnNumericOnlyString(call->PageReply->ReplyExtn);
                if (number.empty()) {
                    number = !call->CallForExt.empty() ? call->CallForExt : call->XFerToDisplayNo;
                    // An external number is dropped here so that the empty number lets the next
                    // step take the entry behind the action.
                    if (!GP_IsInternalNumber(number))
                        number.clear();
                }
            }
            // Focus in one of the three panels means the user is pointing at an entry there, so it
            // replaces a number already taken from the call.
            if (number.empty() || window->PanelContainsFocus(WindowPanel::BusyLampPanel) ||
                window->PanelContainsFocus(WindowPanel::InternalExtensionsPanel) ||
                window->PanelContainsFocus(WindowPanel::ExternalExtensionsPanel))
                if (TCustomDisplayObject* entry = TCallActions::GetActionExecuteObj(tag)) {
                    target = entry;
                    number = entry->GetNumber();
                }
        }
        if (!number.empty() && target == nullptr)
            if (TDirectoryViews* views = context().G_DirectoryViews.get()) {
                // The lookup runs in the view the internal directory list shows at this moment, so
                // a number filtered out of that view is not found and target stays null.
                if (const TContactSortList* view = views->ShownIn(WindowList::InternalDirectoryListBox).View)
                    if (const int i = view->NumberIndex.IndexOf(number); i >= 0)
                        target = dynamic_cast<TCustomDisplayObject*>(view->NumberIndex.GetObject(i));
            }
        if (target == nullptr)
            target = TCallActions::GetActionExecuteObj(tag);
        // Dropping the target does not stop the action: the message then carries 0 and a null
        // object, which WMPageAction reads as a page to a group.
        if (target && !pageable(*target))
            target = nullptr;
        TContactDetails* contact = target ? target->Contact : nullptr;
        // Asked before anything is posted, with a null contact when no target is left. A true
        // result ends the action.
        if (GP_DisplayPresenceWarning(call, contact)) {
            GP_LogFields({kName, "Presence Warning"});
            return;
        }
        GP_LogFields({kName, "WM_PAGEACTION"});
        window->PostMessage({WindowMessage::WM_PAGEACTION, target ? 1 : 0, 0, nullptr, target});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// A message object means a page to that one entry, a null object a page to a group. For a group,
// the one named on the selected call is tried first, and the user chooses when the call names none
// or the name is not found. Leaving that choice empty ends the page.
void TPageActions::WMPageAction(PostedMessage& message) {
    constexpr const char* kName = "TConsoleForm.WMPageAction";
    try {
        GP_LogFields({kName});
        TCallDisplayObject* line = selectedCurrentLine();
        TObject* target = nullptr;
        const bool groupPage = message.object == nullptr;
        if (!groupPage) {
            target = message.object;
        } else {
            TConsoleContext& c = context();
            if (line && line->Call && !line->Call->PageForGroup.empty() && c.G_PageGroupList)
                target = c.G_PageGroupList->Find(line->Call->PageForGroup);
            if (target == nullptr) {
                target = dialogs_.ChoosePageGroup(c.G_ConsolePageGroupList.get());
                if (target == nullptr)
                    return;
            }
        }
        // Taken before the dialog: the call may end while it is open.
        const bool distributed = line && line->Call && line->Call->CallInstance == kCallInstancePaging;
        // The id is copied out so that the message after the dialog needs neither the line nor the
        // call. It stays -1 when the call is not a paging call, and is then not used.
        const int32_t id = distributed ? line->Call->IPCallID : -1;
        const ModalResult result = dialogs_.RunPagingForm(line, target, groupPage);
        if (distributed && result == ModalResult::mrOk) {
            GP_LogFields({kName, "WM_ASSIGNCALLSTATE", "QDXNCS_COMPLETECALL", "IPCID:" + std::to_string(id)});
            if (ConsoleWindow* window = context().Services.window)
                window->PostMessage({WindowMessage::WM_ASSIGNCALLSTATE, 3, id, nullptr, nullptr});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPageActions::ViewPageResponseActionExecute() {
    constexpr const char* kName = "TConsoleForm.ViewPageResponseActionExecute";
    try {
        TCallWindow* window = callWindow();
        if (window == nullptr)
            return;
        const FormControl focused = window->ActiveControl();
        WindowList list;
        if (focused != FormControl::HoldQueueList && focused != FormControl::CurrentCallList)
            return;
        // FormControlList fills list, which has no value before this. The focus test above must
        // therefore stay in front of it.
        FormControlList(focused, list);
        const TLineList& lines = context().List(list);
        const int selected = lines.View().ItemIndex();
        if (selected < 0 || selected >= lines.Count())
            return;
        TBaseCallDisplayObject* line = AsCallLine(lines.Line(selected));
        if (line == nullptr || line->Call == nullptr)
            return;
        GP_LogFields({kName, "WM_SHOWXMLMSGFORM"});
        // WMSHOWXMLMSGFORM receives this call as the message object.
        if (ConsoleWindow* w = context().Services.window)
            w->PostMessage({WindowMessage::WM_SHOWXMLMSGFORM, 0, 0, nullptr, line->Call});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPageActions::WMSHOWXMLMSGFORM(PostedMessage& message) {
    constexpr const char* kName = "TConsoleForm.WMSHOWXMLMSGFORM";
    try {
        GP_LogFields({kName});
        // The cast gives null both for a missing object and for an object of another type.
        auto* call = dynamic_cast<TCallObject*>(message.object);
        if (call == nullptr)
            return;
        const bool hasReply = call->PageReply && call->PageReply->HasReply();
        // With no reply, a call that has a RevertStatus opens nothing, while one without it still
        // gets the form.
        if (!hasReply && !call->RevertStatus.empty())
            return;
        dialogs_.RunReplyForm(call);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPageActions::RetractLastPageMsgActionExecute() {
    constexpr const char* kName = "TConsoleForm.RetractLastPageMsgActionExecute";
    try {
        TConsoleContext& c = context();
        // Without the invoke id list the number is empty, which ends in the same log entry as
        // having sent no page.
        const std::string number = c.G_InvokeIDs ? c.G_InvokeIDs->LastPageMsgTransNo() : std::string();
        if (number.empty()) {
            GP_LogFields({kName, "No message to retract"});
            return;
        }
        GP_LogFields({kName, "GP_RetractPageMessage"});
        GP_RetractPageMessage(number);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// Finds the call a posted message was meant for, or null with the reason logged. The current call
// list must hold exactly one line: none and two are both refused. The what text ends the log
// sentence, as in "No calls left to park and page".
TCallObject* TPageActions::soleCurrentCall(int64_t callID, const char* routine, const char* what) const {
    GP_LogFields({routine, "IPCallID:" + std::to_string(callID)});
    const TLineList& lines = context().CurrentCallList;
    if (lines.Count() != 1) {
        GP_LogFields({routine, std::string("No calls left to ") + what});
        return nullptr;
    }
    TBaseCallDisplayObject* line = AsCallLine(lines.Line(0));
    TCallObject* call = line ? line->Call : nullptr;
    if (call == nullptr) {
        GP_LogFields({routine, std::string("No call object to ") + what});
        return nullptr;
    }
    // The list can change between posting and handling, so the single call left may be a different
    // one from the call the message names.
    if (call->IPCallID != callID) {
        GP_LogFields({routine, "Wrong call object"});
        return nullptr;
    }
    return call;
}

void TPageActions::WMPARKNPAGE(PostedMessage& message) {
    constexpr const char* kName = "TConsoleForm.WMPARKNPAGE";
    try {
        TCallObject* call = soleCurrentCall(message.wParam, kName, "park and page");
        if (call == nullptr)
            return;
        GP_LogFields({kName, "GP_ParkForPage"});
        // The page message is only lent through get(), so the call keeps owning it.
        GP_ParkForPage(call->PageMessage.get(), call->PageForExt, call->PageForGroup, call->CallForName,
                       *call, false);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPageActions::WMPROCESSPAGERESPONSE(PostedMessage& message) {
    constexpr const char* kName = "TConsoleForm.WMPROCESSPAGERESPONSE";
    try {
        TCallObject* call = soleCurrentCall(message.wParam, kName, "page respond");
        if (call == nullptr)
            return;
        // Without a reply both strings are empty, no branch below matches and the call is left as
        // it is. The comparisons are case-sensitive.
        const std::string type = call->PageReply ? call->PageReply->ReplyType : std::string();
        const std::string extension = call->PageReply ? call->PageReply->ReplyExtn : std::string();
        GP_LogFields({kName, "ReplyType:" + type});
        if (type == "NOW") {
            GP_ParkForPage(nullptr, extension, "", call->CallForName, *call, true);
        } else if (type == "CAMPON") {
            // The first run dials the extension as a consultation, the second completes the
            // transfer as a camp-on.
            for (int run = 0; run < 2; ++run)
                ProcessDialKey(nullptr, 13, {}, extension, false, true, false);
        } else if (type == "VMAIL") {
            // The extension is appended to the prefix as text: prefix 7 and extension 2015 would
            // dial 72015. The two runs follow the camp-on pattern, but with the sixth argument
            // false.
            const std::string number = consoleSettings().VoicemailPrefix + extension;
            for (int run = 0; run < 2; ++run)
                ProcessDialKey(nullptr, 13, {}, number, false, false, false);
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
