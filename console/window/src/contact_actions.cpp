// The contact actions of the main window that work on the selected directory entry without a
// dialog of their own: the e-mail link, deleting a contact or a number, and the busy-lamp flag;
// the directory pop-up, the wiring of all contact actions, the "Retrieved Call Options" sub-menu
// of the current-call pop-up, and the mouse buttons on the window's lists.
#include <QApplication>
#include <QMenu>

#include <exception>

#include "console/agent/qdx_agent.h"
#include "console/controls/mail_link.h"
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
#include "console/texts/message_text_globals.h"
#include "console/window/console_form.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "platform/text.h"
#include "platform/ui_actions.h"
#include "platform/ui_text.h"

namespace console {

namespace {

// The handlers in this file that catch std::exception end here, so a failure is logged under the
// routine's name and the user's click simply has no further effect. Other kinds of exception are
// not caught.
void logException(const char* routine, const std::exception& e) {
    EXCEPTION(std::string("TConsoleForm.") + routine, e.what());
}

// The entry of a list's selected line (none without one, or for a line that is no entry).
TDisplayObject* selectedEntry(const TLineList& lines) {
    // The index is negative when nothing is selected. It is also checked against Count(), because
    // view and list are separate objects and a stale row must not reach Line().
    const int index = lines.View().ItemIndex();
    if (index < 0 || index >= lines.Count())
        return nullptr;
    // The cast gives null for a line whose display object is of another type, so callers handle
    // that case exactly like an empty selection.
    return dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(lines.Line(index)));
}

// The call of the current-call list's selected line, or none.
const TCallObject* selectedCall(const TLineList& currentCalls) {
    const int index = currentCalls.View().ItemIndex();
    if (index < 0 || index >= currentCalls.Count())
        return nullptr;
    // The call pointer is borrowed from the line and may itself be null. Callers test only the
    // returned pointer, not which of the steps failed.
    const auto* line = dynamic_cast<const TCallDisplayObject*>(currentCalls.Line(index));
    return line ? line->Call : nullptr;
}

} // namespace

// Finds the entry a contact action works on. An entry carried in the action's tag comes first;
// without one, the window's selected entry is used, but only while this window is active. The
// result may be null.
TCustomDisplayObject* TConsoleForm::ContactActionEntry(WindowAction action) {
    if (platform::ui::Action* a = ActionOf(action)) {
        // The menus and drags hand an entry over as any object; tests hand the entry itself.
        TCustomDisplayObject* entry = nullptr;
        // std::any matches the stored pointer type exactly, with no conversion between base and
        // derived. A tag holding a TObject* and one holding a TCustomDisplayObject* therefore need
        // separate casts, and a tag set with some other pointer type is ignored.
        if (auto* object = std::any_cast<TObject*>(&a->tag()))
            entry = dynamic_cast<TCustomDisplayObject*>(*object);
        else if (auto* carried = std::any_cast<TCustomDisplayObject*>(&a->tag()))
            entry = *carried;
        if (entry != nullptr) {
            // The tag is good for one execution. If it stayed, the next use of the action, from a
            // shortcut for example, would work on the old entry instead of the current selection.
            a->setTag(std::any());
            return entry;
        }
    }
    return isActiveWindow() ? GP_SelectedDisplayObject() : nullptr;
}

void TConsoleForm::ConnectContactActions() {
    // An action that ActionOf does not find is skipped, so the rest still get wired. The handler
    // is moved into the action's own callback and ignores the action passed to it.
    auto wire = [this](WindowAction action, std::function<void()> run) {
        if (platform::ui::Action* a = ActionOf(action))
            a->onExecute = [run = std::move(run)](platform::ui::Action&) { run(); };
    };
    wire(WindowAction::ContactsSendEMailAction, [this] { ContactsSendEMailActionExecute(); });
    wire(WindowAction::ContactsDeleteContactAction, [this] { ContactsDeleteContactActionExecute(); });
    wire(WindowAction::ContactsDeleteNumberAction, [this] { ContactsDeleteNumberActionExecute(); });
    // Adding and removing share one handler, so each wiring passes its own action to tell it which
    // of the two to do.
    wire(WindowAction::ContactsRemoveFromBLFAction,
         [this] { ContactsAddRemoveBLFActionExecute(WindowAction::ContactsRemoveFromBLFAction); });
    wire(WindowAction::ContactsAddNumberToBLFAction,
         [this] { ContactsAddRemoveBLFActionExecute(WindowAction::ContactsAddNumberToBLFAction); });
    wire(WindowAction::ContactsPropertiesAction, [this] { ContactsPropertiesActionExecute(); });
    wire(WindowAction::ContactsAddContactAction, [this] { ContactsAddContactActionExecute(); });
    wire(WindowAction::ContactsViewAlternateNumbersAction,
         [this] { ContactsViewAlternateNumbersActionExecute(); });
    wire(WindowAction::ContactsViewMeetingsAction, [this] { ContactsViewMeetingsActionExecute(); });
    // The loop variable is captured by value; a reference would dangle once the loop has ended.
    for (WindowAction status : {WindowAction::StatusCallsAction, WindowAction::StatusMessagesAction,
                                WindowAction::StatusPresenceAction})
        wire(status, [this, status] { StatusActionExecute(status); });
    if (platform::ui::Action* details = ActionOf(WindowAction::ContactsPropertiesAction)) {
        details->setHint("Contact Properties");
        details->setImageIndex(2);
    }
    if (platform::ui::Action* mail = ActionOf(WindowAction::ContactsSendEMailAction)) {
        mail->setImageIndex(16);
        mail->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    }
    // An opener that was set before this call is kept, so the mail action can be given another way
    // to open links.
    if (!OpenUrl)
        OpenUrl = [](const std::string& link) { return OpenMailLink(link); };
    buildDirectoryPopup();
}

namespace {
struct PopupItemDef {
    const char* name;
    WindowAction action;
};
// The items of the directory pop-up, in order; a separator has no action.
constexpr WindowAction kNoAction = static_cast<WindowAction>(-1);
// The names are the keys PopupMenuItem looks up, so renaming one here means changing its uses as
// well. Status1 also carries kNoAction, yet it is a sub-menu and not a separator;
// buildDirectoryPopup picks it out by name.
const PopupItemDef kDirectoryPopupItems[] = {
    {"Answer2", WindowAction::CallControlBLFAnswerAction},
    {"Call1", WindowAction::CallControlCallAction},
    {"Clear2", WindowAction::BLFClearAction},
    {"Consult1", WindowAction::CallControlConsultAction},
    {"BlindTransfer1", WindowAction::BlindTransferAction},
    {"CompleteTransfer1", WindowAction::CallControlTransferAction},
    {"Hold2", WindowAction::CallControlHoldAction},
    {"ParkCall3", WindowAction::CallControlParkAction},
    {"PersonalCallParkPopupMenuItem", WindowAction::PersonalCallParkAction},
    {"TransferToVoicemail1", WindowAction::CallControlTransferToVoicemailAction},
    {"StartConference2", WindowAction::CallControlStartConferenceAction},
    {"Campon2", WindowAction::CallControlCamponAction},
    {"Page2", WindowAction::CallControlPageAction},
    {"N7", kNoAction},
    {"Status1", kNoAction},
    {"N8", kNoAction},
    {"AddContact1", WindowAction::ContactsAddContactAction},
    {"DeleteContact1", WindowAction::ContactsDeleteContactAction},
    {"N9", kNoAction},
    {"RemoveNumberFromBLF1", WindowAction::ContactsRemoveFromBLFAction},
    {"N10", kNoAction},
    {"SendEmail2", WindowAction::ContactsSendEMailAction},
    {"MenuItem4", kNoAction},
    {"ViewAlternateNumbers1", WindowAction::ContactsViewAlternateNumbersAction},
    {"ContactProperties2", WindowAction::ContactsPropertiesAction},
    {"ViewMeetings1", WindowAction::ContactsViewMeetingsAction},
};
// These go under Status1. They share popupItems_ with the top-level items, so their names must
// differ from those above.
const PopupItemDef kStatusItems[] = {{"Calls1", WindowAction::StatusCallsAction},
                                     {"Messages1", WindowAction::StatusMessagesAction},
                                     {"Presence1", WindowAction::StatusPresenceAction}};
} // namespace

// Each menu item stands for its action (caption, enabled state, execution) but is shown or
// hidden on its own, as the list it opens over asks.
void TConsoleForm::buildDirectoryPopup() {
    // A second call does nothing. Building again would add a second menu and connect the lists'
    // context-menu signals twice.
    if (BLFPopupActionBarEx != nullptr)
        return;
    BLFPopupActionBarEx = new QMenu(this);
    BLFPopupActionBarEx->setObjectName("BLFPopupActionBarEx");
    auto item = [this](QMenu* menu, const PopupItemDef& def) {
        QAction* made = nullptr;
        // This test has to come before the kNoAction one, or Status1 would be turned into a
        // separator.
        if (std::string_view(def.name) == "Status1") {
            QMenu* status = menu->addMenu("Status");
            status->setObjectName("Status1Menu");
            made = status->menuAction();
            for (const PopupItemDef& sub : kStatusItems) {
                QAction* s = status->addAction(QString());
                s->setObjectName(sub.name);
                popupItems_[sub.name] = s;
                popupActions_[s] = sub.action;
                // The action is looked up in popupActions_ when the item is clicked, not captured
                // here, so SetMenuItemAction can redirect an existing item without reconnecting
                // it.
                QObject::connect(s, &QAction::triggered, this,
                                 [this, s] { ExecuteAction(popupActions_[s]); });
            }
        } else if (def.action == kNoAction) {
            made = menu->addSeparator();
        } else {
            made = menu->addAction(QString());
            popupActions_[made] = def.action;
            QObject::connect(made, &QAction::triggered, this,
                             [this, made] { ExecuteAction(popupActions_[made]); });
        }
        made->setObjectName(def.name);
        popupItems_[def.name] = made;
    };
    for (const PopupItemDef& def : kDirectoryPopupItems)
        item(BLFPopupActionBarEx, def);
    // This runs as the menu opens, after BLFPopupActionBarExPopup has set visibility for the list.
    // It can only hide items further, so it does not bring back what that method hid.
    QObject::connect(BLFPopupActionBarEx, &QMenu::aboutToShow, this, [this] {
        // Each item shows its action as it stands now.
        for (const auto& [menuItem, action] : popupActions_)
            if (platform::ui::Action* a = ActionOf(action)) {
                menuItem->setText(a->text());
                menuItem->setIcon(a->icon());
                menuItem->setEnabled(a->isEnabled());
                menuItem->setShortcut(a->shortcut());
                if (!a->isVisible())
                    menuItem->setVisible(false);
            }
    });
    // CreateContactCallMenuItems copies this template and returns without doing anything while it
    // does not exist.
    buildContactCallOptionsTemplate();
    for (TLineListView* view : {BusyLampList, InternalDirectoryListBox, ExternalNumbersList}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The view is translated to its WindowList value once here and captured by value, so the
        // handler knows which list the menu was opened over.
        const WindowList which = view == BusyLampList               ? WindowList::BusyLampList
                                 : view == InternalDirectoryListBox ? WindowList::InternalDirectoryListBox
                                                                    : WindowList::ExternalNumbersList;
        QObject::connect(view, &QWidget::customContextMenuRequested, this,
                         [this, view, which](const QPoint& at) {
                             // The line under the mouse is selected before the menu opens.
                             const QModelIndex index = view->indexAt(at);
                             // A click below the last line has no valid index. The selection then
                             // stays as it was, and the menu is set up for the line selected
                             // earlier.
                             if (index.isValid())
                                 view->setItemIndex(index.row());
                             // Visibility and action states must be settled before popup(), since
                             // opening the menu triggers the copy of caption, icon and enabled
                             // state from the actions.
                             BLFPopupActionBarExPopup(which);
                             BLFPopupActionBarEx->popup(view->viewport()->mapToGlobal(at));
                         });
    }
}

// Gives null for an unknown name. BLFPopupActionBarExPopup uses the result without testing it, so
// the names it asks for must be in the item tables.
QAction* TConsoleForm::PopupMenuItem(const std::string& name) const {
    auto it = popupItems_.find(name);
    return it == popupItems_.end() ? nullptr : it->second;
}

// Only the RemoveNumberFromBLF1 item can be redirected; other values are ignored. A click follows
// the new action at once, while caption and enabled state are taken over the next time the menu
// opens.
void TConsoleForm::SetMenuItemAction(WindowMenuItem item, WindowAction action) {
    if (item != WindowMenuItem::RemoveNumberFromBLF1)
        return;
    if (QAction* menuItem = PopupMenuItem("RemoveNumberFromBLF1"))
        popupActions_[menuItem] = action;
}

// Prepares the shared pop-up for one list: first which items are shown, then the action states for
// that list's selected entry. It must run before each opening, because the same menu serves three
// lists and keeps the visibility left by the last one.
void TConsoleForm::BLFPopupActionBarExPopup(WindowList list) {
    try {
        const bool external = list == WindowList::ExternalNumbersList;
        for (const char* name :
             {"Answer2", "ParkCall3", "Hold2", "TransferToVoicemail1", "Campon2", "Status1", "Page2"})
            PopupMenuItem(name)->setVisible(!external);
        const TRegistryObject& s = *context_.G_Operator_Registry;
        PopupMenuItem("PersonalCallParkPopupMenuItem")->setVisible(s.AllowCallParking && !external);
        // Both the general permission and the one for this kind of list are needed. With
        // AllowContactAmendments on, AllowInternalContactAdditions on and
        // AllowExternalContactAdditions off, the item shows over the internal directory but not
        // over the external numbers.
        const bool addVisible = s.AllowContactAmendments && (external ? s.AllowExternalContactAdditions
                                                                      : s.AllowInternalContactAdditions);
        // The action is changed along with the item, since an invisible action makes the opening
        // handler hide its item again.
        SetActionVisible(WindowAction::ContactsAddContactAction, addVisible);
        const auto shown = [this](WindowAction action) { return ActionVisible(action); };
        PopupMenuItem("AddContact1")->setVisible(addVisible);
        PopupMenuItem("DeleteContact1")->setVisible(shown(WindowAction::ContactsDeleteContactAction));
        PopupMenuItem("RemoveNumberFromBLF1")->setVisible(shown(WindowAction::ContactsRemoveFromBLFAction));
        // A separator is shown only when the group it belongs to has something visible, which
        // avoids stray lines: N9 goes with adding or deleting a contact, N10 with the BLF item.
        PopupMenuItem("N9")->setVisible(addVisible || shown(WindowAction::ContactsDeleteContactAction));
        PopupMenuItem("N10")->setVisible(shown(WindowAction::ContactsRemoveFromBLFAction));
        // Reads back the state set for Status1 at the top, so this line must stay after that loop.
        // Over the external numbers both are hidden.
        PopupMenuItem("N7")->setVisible(PopupMenuItem("Status1")->isVisible());
        TCustomDisplayObject* entry = selectedEntry(context_.List(list));
        // The entry is null when the list has no selected entry, and both calls are still made so
        // that the states do not stay those of an earlier selection.
        GP_SetupToolButtonState(entry);
        GP_SetDirectoryMenuStatus(entry);
    } catch (const std::exception& e) {
        logException("BLFPopupActionBarExPopup", e);
    }
}

// ---- The "Retrieved Call Options" sub-menu ----

namespace {

// The actions that the sub-menu's set-up hands the caller's entry; the first eight of them it
// also disables until the entry's rules enable them again.
constexpr WindowAction kCallOptionActions[] = {
    WindowAction::CallControlTransferToVoicemailAction,
    WindowAction::ContactsViewAlternateNumbersAction,
    WindowAction::ContactsViewMeetingsAction,
    WindowAction::CallControlConsultAction,
    WindowAction::StatusMessagesAction,
    WindowAction::StatusPresenceAction,
    WindowAction::BlindTransferAction,
    WindowAction::StatusCallsAction,
    WindowAction::ContactsSendEMailAction,
    WindowAction::PersonalCallParkAction,
};
// The split depends on the order of kCallOptionActions. The e-mail and personal call park actions,
// at indexes 8 and 9, keep their enabled state and lose only their tag; a new action that must
// start disabled belongs before them, with this count raised.
constexpr size_t kDisabledCallOptions = 8;

// Copies the items of a menu into another, depth first: separators stay separators, an item
// runs the same action, a sub-menu gets copies of its own items.
void copyMenuItems(const QMenu& from, QMenu& to) {
    // Separators and sub-menus are created by the target menu and are deleted with it. Plain items
    // are the same QAction objects added to a second menu, which does not own them, so deleting
    // the copy leaves the actions intact and state changes show in both menus.
    const QList<QAction*> items = from.actions();
    for (QAction* item : items) {
        if (item->isSeparator()) {
            to.addSeparator()->setObjectName(item->objectName());
        } else if (const QMenu* sub = item->menu()) {
            QMenu* copy = to.addMenu(sub->title());
            copy->setObjectName(sub->objectName());
            copyMenuItems(*sub, *copy);
        } else {
            to.addAction(item);
        }
    }
}

} // namespace

// The template is never shown itself: the sub-menu is made of copies of its items.
void TConsoleForm::buildContactCallOptionsTemplate() {
    // The window's own actions are put into the template directly, so captions and enabled states
    // need no syncing here, unlike in the directory pop-up. Actions that ActionOf does not find
    // are left out.
    ContactsCallOptionsPopupActionBarEx = new QMenu(this);
    ContactsCallOptionsPopupActionBarEx->setObjectName("ContactsCallOptionsPopupActionBarEx");
    QMenu* status = ContactsCallOptionsPopupActionBarEx->addMenu("Status");
    status->setObjectName("Status2");
    // Calls3, Messages3 and StatusPresenceAction1.
    for (WindowAction action : {WindowAction::StatusCallsAction, WindowAction::StatusMessagesAction,
                                WindowAction::StatusPresenceAction})
        if (platform::ui::Action* a = ActionOf(action))
            status->addAction(a);
    ContactsCallOptionsPopupActionBarEx->addSeparator()->setObjectName("N2");
    // ViewAlternateNumbers2 and ViewMeetings2.
    for (WindowAction action :
         {WindowAction::ContactsViewAlternateNumbersAction, WindowAction::ContactsViewMeetingsAction})
        if (platform::ui::Action* a = ActionOf(action))
            ContactsCallOptionsPopupActionBarEx->addAction(a);
}

// Puts a fresh "Retrieved Call Options" sub-menu into the current-call pop-up. It may be called
// repeatedly: the old sub-menu is replaced, and the title is taken from the text global again.
void TConsoleForm::CreateContactCallMenuItems() {
    try {
        // The current-call pop-up, made by the list's box.
        auto* popup = CurrentCallList
                          ? dynamic_cast<platform::ui::PopupMenu*>(CurrentCallList->findChild<QMenu*>(
                                "CurrentCallListPopupMenu", Qt::FindDirectChildrenOnly))
                          : nullptr;
        // The pop-up is found by object name among the direct children of the list's view, so it
        // has to exist, under that name, before this call has any effect.
        if (popup == nullptr || ContactsCallOptionsPopupActionBarEx == nullptr)
            return;
        // Must be read before the pointer is replaced. It limits the hook below to the first
        // build; otherwise every rebuild would wrap onPopup again and SetupContactCallState would
        // run several times per opening.
        const bool first = retrievedCallOptions_ == nullptr;
        // Freeing the sub-menu takes its item out of the pop-up.
        delete retrievedCallOptions_;
        retrievedCallOptions_ = new QMenu(platform::ui::toQt(strRETRIEVED_CALL_OPTIONS_TEXT), this);
        retrievedCallOptions_->setObjectName("RetrievedCallOptions");
        copyMenuItems(*ContactsCallOptionsPopupActionBarEx, *retrievedCallOptions_);
        popup->addMenu(retrievedCallOptions_);
        if (first) {
            // The handler already on the pop-up is kept and runs first, so the set-up below has
            // the last word on the action states. The hook captures the window and not the
            // sub-menu, so it stays valid after a rebuild.
            std::function<void(platform::ui::PopupMenu&)> before = popup->onPopup;
            popup->onPopup = [this, before](platform::ui::PopupMenu& menu) {
                if (before)
                    before(menu);
                SetupContactCallState();
            };
        }
    } catch (const std::exception& e) {
        logException("CreateContactCallMenuItems", e);
    }
}

// Runs each time the current-call pop-up opens. It resets the sub-menu and its actions, then finds
// the number the selected call was for and sets the actions up for the matching directory entry.
void TConsoleForm::SetupContactCallState() {
    try {
        if (retrievedCallOptions_ == nullptr)
            return;
        // Hidden first, so that the early returns below, for no selected call or no number, leave
        // the sub-menu out of the pop-up.
        retrievedCallOptions_->menuAction()->setVisible(false);
        for (size_t i = 0; i < std::size(kCallOptionActions); ++i) {
            if (i < kDisabledCallOptions)
                SetActionEnabled(kCallOptionActions[i], false);
            // A tag left from an earlier opening would make ContactActionEntry act on the previous
            // caller's entry.
            ClearActionTag(kCallOptionActions[i]);
        }
        const TCallObject* call = selectedCall(context_.CurrentCallList);
        if (call == nullptr)
            return;
        // CallForExt wins when it is filled. With CallForExt empty and XFerToDisplayNo "204", the
        // number is "204"; with both empty the sub-menu stays hidden.
        const std::string number = call->CallForExt.empty() ? call->XFerToDisplayNo : call->CallForExt;
        if (number.empty())
            return;
        std::string text = number;
        TDisplayObject* entry = nullptr;
        // Without a contact list or a match, the title shows the bare number. A contact may also
        // be found without a display entry for the number; the title then has the name, but the
        // actions are set as for an unknown number.
        if (TContactDetails* contact =
                context_.G_ContactList ? context_.G_ContactList->FindContactByNumber(number) : nullptr) {
            text = contact->GetFullName() + " (" + number + ")";
            entry = contact->FindNumberDisplay(number);
        }
        if (entry != nullptr) {
            GP_SetupToolButtonState(entry);
            // With no directory entry to apply rules to, only consult and blind transfer are
            // enabled, and only if this is the single call in the list, is connected and is not a
            // paging call. Otherwise the eight actions stay disabled.
            GP_SetDirectoryMenuStatus(entry);
        } else if (context_.CurrentCallList.Count() == 1 && call->CallStatus == kCallStatusConnected &&
                   call->CallInstance != kCallInstancePaging) {
            SetActionEnabled(WindowAction::CallControlConsultAction, true);
            SetActionEnabled(WindowAction::BlindTransferAction, true);
        }
        retrievedCallOptions_->setTitle(platform::ui::toQt(strRETRIEVED_CALL_OPTIONS_TEXT + " - " + text));
        retrievedCallOptions_->menuAction()->setVisible(true);
        // The tags are set last, after the reset above. The cast to TObject* matters:
        // ContactActionEntry asks the std::any for exactly that type and would not recognise a
        // TDisplayObject*.
        for (WindowAction action : kCallOptionActions)
            if (platform::ui::Action* a = ActionOf(action))
                a->setTag(entry != nullptr ? std::any(static_cast<TObject*>(entry)) : std::any());
    } catch (const std::exception& e) {
        logException("SetupContactCallState", e);
    }
}

// ---- The mouse buttons on the lists ----

void TConsoleForm::GeneralListMouseDown(WindowList list, Qt::MouseButton button, const QPoint& at) {
    try {
        TLineListView* view = ListView(list);
        if (view == nullptr)
            return;
        // The line under the mouse is selected before any pop-up opens and before the buttons
        // are refreshed (a left press would select it only after this handler).
        if (const QModelIndex index = view->indexAt(at);
            index.isValid() &&
            (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton))
            view->setItemIndex(index.row());
        // Has to follow the selection change, as it reads the selected entry to refresh the
        // buttons.
        GP_SetupToolButtonState(GP_SelectedDisplayObject());
        // Stores a square around the press point as the drag's start area. With a start distance
        // of 10 and a press at (50, 40), it begins at (40, 30) and is 20 by 20. A press in the
        // speed-dial list does not set it.
        if (button == Qt::LeftButton && list != WindowList::SpeedDialListBox) {
            const int d = QApplication::startDragDistance();
            listDrag_.startRect = QRect(at - QPoint(d, d), QSize(2 * d, 2 * d));
        }
    } catch (const std::exception& e) {
        logException("GeneralListMouseDown", e);
    }
}

// The empty rectangle drops the start area of the last press, whichever list the button is
// released over.
void TConsoleForm::GeneralListMouseUp(WindowList list) {
    (void)list;
    listDrag_.startRect = QRect();
}

// Builds the mail link from the directory entry's Email field or, without such an entry, from the
// selected call's CallForEMail. An entry with an empty field does not fall back to the call's
// address; the result is then an empty string.
std::string TConsoleForm::ContactMailLink(TCustomDisplayObject* entry) const {
    const TCallObject* call = selectedCall(context_.CurrentCallList);
    std::string address = call ? call->CallForEMail : std::string();
    // The cast also gives null for a null entry, so callers may pass one.
    if (const auto* directoryEntry = dynamic_cast<const TDisplayObject*>(entry))
        address = std::string(platform::trim(directoryEntry->GetFieldValue("Email")));
    if (platform::trim(address).empty())
        return {};
    // The subject comes from the selected call even when the address comes from the directory
    // entry. Without a call it is empty.
    return MailtoLink(address, call ? CallMailSubject(call->CLI) : std::string());
}

void TConsoleForm::ContactsSendEMailActionExecute() {
    try {
        // Taking the entry clears the action's tag, so this is done once and the result passed on;
        // asking again could give a different entry.
        TCustomDisplayObject* entry = ContactActionEntry(WindowAction::ContactsSendEMailAction);
        const TCallObject* call = selectedCall(context_.CurrentCallList);
        // A selected call is enough without an entry, because ContactMailLink can use the call's
        // own address.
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

// Works on the list that has the keyboard focus, not on an entry carried by the action. If the
// focus is elsewhere, or the focused list has no selected entry with a contact, nothing is
// deleted.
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
        // The reference is copied before the question is shown. The modal dialog lets other events
        // run, so the entry is not touched again after it.
        const std::string reference = entry->PhoneRef;
        const ModalResult answer =
            ShowQuestion(strDELETE_NUMBER,
                         strIF_YOU_DELETE_CONTACT_NUMBER_WILL_NO_LONGER_EXIST + "\r\r" +
                             strSURE_YOU_WANT_TO_DELETE_CONTACT_NUMBER + "\r\r",
                         mbYes | mbNo | mbCancel, mbNo);
        // No, Cancel and closing the dialog without Yes all end here, before anything is sent.
        if (answer != ModalResult::mrYes)
            return;
        int32_t invoke = 0;
        GP_LogFields({kName, "QDXDeleteContactNumber(" + reference + ")"});
        agent::TQDXAgent* agent = context_.G_OperatorOBJ;
        // With no agent, kNotConnected stands in for the return code, so this case is logged along
        // the same path as a failed request.
        const int32_t rc = agent ? agent->QDXDeleteContactNumber(invoke, reference) : agent::kNotConnected;
        std::string result;
        GP_GetReturnCode(rc, result);
        GP_LogFields({kName, "QDXDeleteContactNumber - " + result, "Invoke: " + std::to_string(invoke)});
        // The invoke number filled in by the request is kept as text in DeleteContactNumbers, and
        // only for a return code of 0.
        if (rc == 0 && context_.G_InvokeIDs)
            context_.G_InvokeIDs->DeleteContactNumbers.push_back(std::to_string(invoke));
        else
            ShowInformation(strMSG_FAILED_SEND_CONTACT_AMEND, mbOK);
    } catch (const std::exception& e) {
        logException("ContactsDeleteNumberActionExecute", e);
    }
}

// Adds the selected number to the busy-lamp field or removes it, depending on the sender, after
// the user has confirmed.
void TConsoleForm::ContactsAddRemoveBLFActionExecute(WindowAction sender) {
    try {
        const bool add = sender == WindowAction::ContactsAddNumberToBLFAction;
        const TLineList* lines = nullptr;
        // Adding always takes the entry from the internal directory list. Removing takes it from
        // the list whose panel is visible, with panel 1 tested first; if neither panel is visible,
        // there is no list and nothing happens.
        if (add || DirectoryPanel(1).Panel->isVisible())
            lines = &context_.InternalDirectoryListBox;
        else if (DirectoryPanel(0).Panel->isVisible())
            lines = &context_.BusyLampList;
        const TDisplayObject* entry = lines ? selectedEntry(*lines) : nullptr;
        if (entry == nullptr || entry->Contact == nullptr)
            return;
        // The entry holds only a reference to its number. The groups to change are in the
        // contact's phone record, so a reference no longer found there ends the action before the
        // question.
        const TPhoneDetails* phone = entry->Contact->Phones.Find(entry->PhoneRef);
        if (phone == nullptr)
            return;
        const std::string caption = add ? strADD_NUMBER_TO_BLF_TITLE : strREMOVE_NUMBER_FROM_BLF_TITLE;
        const std::string text = add ? strADD_NUMBER_TO_BLF
                                     : strREMOVE_NUMBER_FROM_BLF + "\r" + strREMOVE_NUMBER_FROM_BLF2 +
                                           "\r\r" + strSURE_TO_CONTINUE;
        if (ShowQuestion(caption, text, mbYes | mbNo | mbCancel, mbNo) != ModalResult::mrYes)
            return;
        // The flag is changed once per directory group of the number: a number in three groups
        // leads to three calls, one in no group to none.
        for (int i = 0; i < phone->Groups.Count(); ++i)
            GP_ModifyBLFState(phone->Groups.ObjectAs<TDirectoryGroupNo>(i), phone->PhoneRef, add);
    } catch (const std::exception& e) {
        logException("ContactsAddRemoveBLFActionExecute", e);
    }
}

} // namespace console
