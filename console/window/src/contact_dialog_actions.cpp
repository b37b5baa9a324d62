// The contact actions of the main window that open a dialog: the contact dialog (details and a
// new contact), the alternate numbers window, the status dialog and the meetings dialog. Each
// dialog is made for the one showing, modally, with its form reference set while it is open.
#include <exception>

#include "console/dialogs/alternate_numbers_form.h"
#include "console/dialogs/form_reference.h"
#include "console/dialogs/meetings_form.h"
#include "console/dialogs/status_form.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/window_state.h"
#include "console/window/console_form.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "console/window/open_dialogs.h"
#include "platform/ui_actions.h"
#include "platform/ui_header.h"

namespace console {

namespace {

// The line selected in a list, or none.
TObject* selectedLine(const TLineList& lines) {
    const int index = lines.View().ItemIndex();
    return index >= 0 && index < lines.Count() ? lines.Line(index) : nullptr;
}

// The number that names the contact behind a call: for the contact details the call-for
// extension comes first, for the alternate numbers the displayed transfer number.
std::string callNumber(const TCallDisplayObject& line, bool transferFirst) {
    const TCallObject* call = line.Call;
    if (call == nullptr)
        return line.Number;
    const std::string& first = transferFirst ? call->XFerToDisplayNo : call->CallForExt;
    const std::string& second = transferFirst ? call->CallForExt : call->XFerToDisplayNo;
    return !first.empty() ? first : !second.empty() ? second : line.Number;
}

TContactDetails* contactOfNumber(const std::string& number) {
    const TConsoleContext* context = currentConsoleContext();
    return !number.empty() && context && context->G_ContactList
               ? context->G_ContactList->FindContactByNumber(number)
               : nullptr;
}

// 1 for the busy-lamp and internal lists, 2 for the external list.
int directoryKind(WindowList list) {
    return list == WindowList::ExternalNumbersList ? 2 : 1;
}

// The list the action works on: the directory list it was fired from or that has the focus;
// the current-call list otherwise.
WindowList listInUse(const TConsoleForm& form, WindowAction action) {
    const platform::ui::Action* a = form.ActionOf(action);
    const QString component = a ? a->property("component").toString() : QString();
    const QWidget* focused = form.focusWidget();
    for (WindowList list : kDirectoryListBoxes)
        if (component == QLatin1String(WindowListName(list)) || (focused && focused == form.ListView(list)))
            return list;
    return WindowList::CurrentCallList;
}

} // namespace

void TConsoleForm::ContactsPropertiesActionExecute() {
    try {
        WindowList list = listInUse(*this, WindowAction::ContactsPropertiesAction);
        TObject* line = selectedLine(context_.List(list));
        if (line == nullptr && list != WindowList::CurrentCallList) {
            list = WindowList::CurrentCallList;
            line = selectedLine(context_.List(list));
        }
        if (line == nullptr)
            return;
        auto* callLine = dynamic_cast<TCallDisplayObject*>(line);
        auto* entry = dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(line));
        TContactDetails* contact = nullptr;
        std::string number;
        int kind = directoryKind(list);
        if (callLine) {
            number = callNumber(*callLine, false);
            contact = contactOfNumber(number);
            kind = GP_IsInternalNumber(number) ? 1 : 2;
        } else if (entry) {
            number = entry->GetNumber();
            contact = entry->Contact;
        } else {
            return;
        }
        dialogs::TUpdateContactForm dialog(*openDialogs_, this);
        TFormReference open(openDialogs_->UpdateContactForm, dialog);
        dialog.SetEnvironment(contact, kind, number, list == WindowList::BusyLampList);
        const auto result = static_cast<ModalResult>(dialog.exec());
        // A contact made in the dialog becomes the call line's contact, when the line is still
        // there and selected (the lists may have been cleared while the dialog was open). A
        // directory line has its contact (the dialog edits it) and reads its reference from it.
        if (result == ModalResult::mrOk && !dialog.CreatedContactRef.empty() && callLine &&
            selectedLine(context_.List(list)) == line)
            callLine->ContactRef = dialog.CreatedContactRef;
        if (!dialog.SelectedNumber.empty())
            SetEditText(WindowEdit::InternalDialingBox, dialog.SelectedNumber);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ContactsPropertiesActionExecute", e.what());
    }
}

void TConsoleForm::ContactsAddContactActionExecute() {
    try {
        const QWidget* focused = focusWidget();
        const int kind = focused && focused == ExternalNumbersList ? 2 : 1;
        dialogs::TUpdateContactForm dialog(*openDialogs_, this);
        TFormReference open(openDialogs_->UpdateContactForm, dialog);
        dialog.SetEnvironment(nullptr, kind, std::string(), focused && focused == BusyLampList);
        dialog.exec();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ContactsAddContactActionExecute", e.what());
    }
}

void TConsoleForm::ContactsViewAlternateNumbersActionExecute() {
    try {
        const WindowList list = listInUse(*this, WindowAction::ContactsViewAlternateNumbersAction);
        if (platform::ui::Action* a = ActionOf(WindowAction::ContactsViewAlternateNumbersAction))
            a->setTag(std::any());
        const TLineList& lines = context_.List(list);
        TObject* line = selectedLine(lines);
        if (line == nullptr)
            return;
        TDisplayObject* entry = nullptr;
        if (const auto* callLine = dynamic_cast<const TCallDisplayObject*>(line)) {
            if (callLine->Call == nullptr)
                return;
            const std::string number = callNumber(*callLine, true);
            if (TContactDetails* contact = contactOfNumber(number))
                entry = contact->FindNumberDisplay(number);
        } else {
            entry = dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(line));
        }
        if (entry == nullptr || !entry->HasAlternateNumbers())
            return;
        // Under the selected line: from the second column (100 pixels in on the busy-lamp list)
        // to the list's right edge; 600 pixels wide under the current calls.
        TLineListView* view = ListView(list);
        const platform::ui::HeaderControl* header =
            list == WindowList::InternalDirectoryListBox ? DirectoryPanel(1).Header
            : list == WindowList::ExternalNumbersList    ? DirectoryPanel(2).Header
                                                         : nullptr;
        int x = 0;
        if (list == WindowList::BusyLampList)
            x = 100;
        else if (header && header->sectionCount() > 1)
            x = header->sectionLeft(1);
        const int width = list == WindowList::CurrentCallList ? 600 : view->viewport()->width() - x;
        const QPoint at =
            view->viewport()->mapToGlobal(QPoint(x, view->itemRect(lines.View().ItemIndex()).bottom() + 1));
        TAlternateNumbersForm dialog(*openDialogs_, this);
        TFormReference open(openDialogs_->AlternateNumbersForm, dialog);
        dialog.SetEnvironment(entry->Contact, at.y(), at.x(), width);
        dialog.exec();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ContactsViewAlternateNumbersActionExecute", e.what());
    }
}

void TConsoleForm::StatusActionExecute(WindowAction sender) {
    try {
        const int page = sender == WindowAction::StatusCallsAction      ? TStatusForm::spCalls
                         : sender == WindowAction::StatusMessagesAction ? TStatusForm::spMessages
                         : sender == WindowAction::StatusPresenceAction ? TStatusForm::spPresence
                                                                        : -1;
        if (page < 0)
            return;
        auto* entry = dynamic_cast<TDisplayObject*>(ContactActionEntry(sender));
        if (entry == nullptr)
            return;
        TStatusForm dialog(*openDialogs_, this);
        TFormReference open(openDialogs_->StatusForm, dialog);
        dialog.SetEnvironment(static_cast<uint8_t>(page), entry);
        dialog.exec();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.StatusActionExecute", e.what());
    }
}

void TConsoleForm::ContactsViewMeetingsActionExecute() {
    try {
        auto* entry =
            dynamic_cast<TDisplayObject*>(ContactActionEntry(WindowAction::ContactsViewMeetingsAction));
        if (entry == nullptr)
            return;
        TMeetingsForm dialog(*openDialogs_, this);
        TFormReference open(openDialogs_->MeetingsForm, dialog);
        dialog.SetEnvironment(entry->Contact);
        dialog.exec();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ViewMeetingsActionExecute", e.what());
    }
}

} // namespace console
