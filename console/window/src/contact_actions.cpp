// The contact actions of the main window that work on the selected directory entry without a
// dialog of their own: the e-mail link, deleting a contact or a number, and the busy-lamp flag.
#include <QApplication>

#include <exception>

#include "console/agent/qdx_agent.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_groups.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/window/console_form.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "console/window/mail_link.h"
#include "console/window/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_actions.h"

namespace console {

namespace {

void logException(const char* routine, const std::exception& e) {
    EXCEPTION(std::string("TConsoleForm.") + routine, e.what());
}

// The entry of a list's selected line (none without one, or for a line that is no entry).
TDisplayObject* selectedEntry(const TLineList& lines) {
    const int index = lines.View().ItemIndex();
    if (index < 0 || index >= lines.Count())
        return nullptr;
    return dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(lines.Line(index)));
}

// The call of the current-call list's selected line, or none.
const TCallObject* selectedCall(const TLineList& currentCalls) {
    const int index = currentCalls.View().ItemIndex();
    if (index < 0 || index >= currentCalls.Count())
        return nullptr;
    const auto* line = dynamic_cast<const TCallDisplayObject*>(currentCalls.Line(index));
    return line ? line->Call : nullptr;
}

} // namespace

TCustomDisplayObject* TConsoleForm::ContactActionEntry(WindowAction action) {
    if (platform::ui::Action* a = ActionOf(action))
        if (auto* carried = std::any_cast<TCustomDisplayObject*>(&a->tag()); carried && *carried) {
            TCustomDisplayObject* entry = *carried;
            a->setTag(std::any());
            return entry;
        }
    return isActiveWindow() ? GP_SelectedDisplayObject() : nullptr;
}

void TConsoleForm::ConnectContactActions() {
    auto wire = [this](WindowAction action, std::function<void()> run) {
        if (platform::ui::Action* a = ActionOf(action))
            a->onExecute = [run = std::move(run)](platform::ui::Action&) { run(); };
    };
    wire(WindowAction::ContactsSendEMailAction, [this] { ContactsSendEMailActionExecute(); });
    wire(WindowAction::ContactsDeleteContactAction, [this] { ContactsDeleteContactActionExecute(); });
    wire(WindowAction::ContactsDeleteNumberAction, [this] { ContactsDeleteNumberActionExecute(); });
    wire(WindowAction::ContactsRemoveFromBLFAction,
         [this] { ContactsAddRemoveBLFActionExecute(WindowAction::ContactsRemoveFromBLFAction); });
    wire(WindowAction::ContactsAddNumberToBLFAction,
         [this] { ContactsAddRemoveBLFActionExecute(WindowAction::ContactsAddNumberToBLFAction); });
    if (!OpenUrl)
        OpenUrl = [](const std::string& link) { return OpenMailLink(link); };
}

std::string TConsoleForm::ContactMailLink(TCustomDisplayObject* entry) const {
    const TCallObject* call = selectedCall(context_.CurrentCallList);
    std::string address = call ? call->CallForEMail : std::string();
    if (const auto* directoryEntry = dynamic_cast<const TDisplayObject*>(entry))
        address = std::string(platform::trim(directoryEntry->GetFieldValue("Email")));
    if (platform::trim(address).empty())
        return {};
    return MailtoLink(address, call ? CallMailSubject(call->CLI) : std::string());
}

void TConsoleForm::ContactsSendEMailActionExecute() {
    try {
        TCustomDisplayObject* entry = ContactActionEntry(WindowAction::ContactsSendEMailAction);
        const TCallObject* call = selectedCall(context_.CurrentCallList);
        if (entry == nullptr && call == nullptr)
            return;
        const std::string link = ContactMailLink(entry);
        if (link.empty()) {
            // No address, or one that would carry more than one plain address.
            GP_LogFields({"TConsoleForm.ContactsSendEMailActionExecute", "No plain address"});
            return;
        }
        if (OpenUrl && !OpenUrl(link))
            GP_LogFields({"TConsoleForm.ContactsSendEMailActionExecute", "Not opened:" + link});
    } catch (const std::exception& e) {
        logException("ContactsSendEMailActionExecute", e);
    }
}

void TConsoleForm::ContactsDeleteContactActionExecute() {
    try {
        QWidget* focus = QApplication::focusWidget();
        for (const auto& [which, view] : lists_)
            if (view == focus) {
                if (TDisplayObject* entry = selectedEntry(context_.List(which)); entry && entry->Contact)
                    GP_DeleteContactFromServer(entry->Contact);
                return;
            }
    } catch (const std::exception& e) {
        logException("ContactsDeleteContactActionExecute", e);
    }
}

void TConsoleForm::ContactsDeleteNumberActionExecute() {
    static constexpr const char* kName = "TConsoleForm.ContactsDeleteNumberActionExecute";
    try {
        const TDisplayObject* entry = selectedEntry(context_.ExternalNumbersList);
        if (entry == nullptr)
            return;
        const std::string reference = entry->PhoneRef;
        const ModalResult answer =
            ShowQuestion(strDELETE_NUMBER,
                         strIF_YOU_DELETE_CONTACT_NUMBER_WILL_NO_LONGER_EXIST + "\r\r" +
                             strSURE_YOU_WANT_TO_DELETE_CONTACT_NUMBER + "\r\r",
                         mbYes | mbNo | mbCancel, mbNo);
        if (answer != ModalResult::mrYes)
            return;
        int32_t invoke = 0;
        GP_LogFields({kName, "QDXDeleteContactNumber(" + reference + ")"});
        agent::TQDXAgent* agent = context_.G_OperatorOBJ;
        const int32_t rc = agent ? agent->QDXDeleteContactNumber(invoke, reference) : agent::kNotConnected;
        std::string result;
        GP_GetReturnCode(rc, result);
        GP_LogFields({kName, "QDXDeleteContactNumber - " + result, "Invoke: " + std::to_string(invoke)});
        if (rc == 0 && context_.G_InvokeIDs)
            context_.G_InvokeIDs->DeleteContactNumbers.push_back(std::to_string(invoke));
        else
            ShowInformation(strMSG_FAILED_SEND_CONTACT_AMEND, mbOK);
    } catch (const std::exception& e) {
        logException("ContactsDeleteNumberActionExecute", e);
    }
}

void TConsoleForm::ContactsAddRemoveBLFActionExecute(WindowAction sender) {
    try {
        const bool add = sender == WindowAction::ContactsAddNumberToBLFAction;
        const TLineList* lines = nullptr;
        if (add || DirectoryPanel(1).Panel->isVisible())
            lines = &context_.InternalDirectoryListBox;
        else if (DirectoryPanel(0).Panel->isVisible())
            lines = &context_.BusyLampList;
        const TDisplayObject* entry = lines ? selectedEntry(*lines) : nullptr;
        if (entry == nullptr || entry->Contact == nullptr)
            return;
        const TPhoneDetails* phone = entry->Contact->Phones.Find(entry->PhoneRef);
        if (phone == nullptr)
            return;
        const std::string caption = add ? strADD_NUMBER_TO_BLF_TITLE : strREMOVE_NUMBER_FROM_BLF_TITLE;
        const std::string text = add ? strADD_NUMBER_TO_BLF
                                     : strREMOVE_NUMBER_FROM_BLF + "\r" + strREMOVE_NUMBER_FROM_BLF2 +
                                           "\r\r" + strSURE_TO_CONTINUE;
        if (ShowQuestion(caption, text, mbYes | mbNo | mbCancel, mbNo) != ModalResult::mrYes)
            return;
        for (int i = 0; i < phone->Groups.Count(); ++i)
            GP_ModifyBLFState(phone->Groups.ObjectAs<TDirectoryGroupNo>(i), phone->PhoneRef, add);
    } catch (const std::exception& e) {
        logException("ContactsAddRemoveBLFActionExecute", e);
    }
}

} // namespace console
