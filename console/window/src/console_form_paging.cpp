/*
 * Hooks the main window's paging actions and posted messages up to the paging action object, and
 * runs the paging dialogs for it. The constructor installs handlers that pass the work straight on
 * to Actions. The dialog methods build their form on the stack, tie it to a member through a
 * TFormReference, fill it with SetEnvironment and then block in exec, so a form lives no longer
 * than its call.
 */
#include "console/window/console_form_paging.h"

#include <any>

#include "console/dialogs/form_reference.h"
#include "console/dialogs/page_group_form.h"
#include "console/dialogs/page_reply_form.h"
#include "console/dialogs/paging_form.h"
#include "console/model/console_log.h"
#include "console/window/console_form.h"
#include "platform/ui_actions.h"

namespace console {

TConsoleFormPaging::TConsoleFormPaging(TConsoleForm& form) : QObject(&form), Actions(*this), form_(form) {
    using platform::ui::Action;
    // An action the form does not have comes back null and is left without a handler.
    if (Action* a = form.ActionOf(WindowAction::CallControlPageAction))
        a->onExecute = [this](Action& action) {
            // The entry the action was pointed at for this execution (the presence warning's).
            std::any tag = action.takeTag();
            // The pointer form of any_cast gives null instead of throwing when the tag is empty or
            // holds another type. A tag must hold exactly a TObject*: a pointer to a derived class
            // does not match.
            TObject** object = std::any_cast<TObject*>(&tag);
            Actions.CallControlPageActionExecute(object ? *object : nullptr);
        };
    if (Action* a = form.ActionOf(WindowAction::ViewPageResponseAction))
        a->onExecute = [this](Action&) { Actions.ViewPageResponseActionExecute(); };
    if (Action* a = form.ActionOf(WindowAction::RetractLastPageMsgAction)) {
        a->onExecute = [this](Action&) { Actions.RetractLastPageMsgActionExecute(); };
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    }
    form.SetMessageHandler(WindowMessage::WM_PAGEACTION,
                           [this](PostedMessage& m) { Actions.WMPageAction(m); });
    form.SetMessageHandler(WindowMessage::WM_SHOWXMLMSGFORM,
                           [this](PostedMessage& m) { Actions.WMSHOWXMLMSGFORM(m); });
    form.SetMessageHandler(WindowMessage::WM_PARKNPAGE, [this](PostedMessage& m) { Actions.WMPARKNPAGE(m); });
    form.SetMessageHandler(WindowMessage::WM_PROCESSPAGERESPONSE,
                           [this](PostedMessage& m) { Actions.WMPROCESSPAGERESPONSE(m); });
}

TConsoleFormPaging::~TConsoleFormPaging() = default;

TPageGroup* TConsoleFormPaging::ChoosePageGroup(const TCustomSearchList* groups) {
    TSelectPageGroupForm choice(*this, &form_);
    TFormReference showing(selectPageGroupForm_, choice);
    choice.SetEnvironment(groups);
    // Null tells the caller that the user backed out. Otherwise the group is read while the dialog
    // still exists.
    if (choice.exec() == QDialog::Rejected)
        return nullptr;
    return choice.SelectedGroup();
}

ModalResult TConsoleFormPaging::RunPagingForm(TCallDisplayObject* line, TObject* target, bool groupPage) {
    TPagingForm paging(*this, &form_);
    TFormReference showing(pagingForm_, paging);
    paging.SetEnvironment(line, target, groupPage);
    // The dialog's exec code is cast unchanged, so it has to close with ModalResult values.
    return static_cast<ModalResult>(paging.exec());
}

void TConsoleFormPaging::RunReplyForm(TCallObject* call) {
    TXMLMsgReplyForm reply(*this, &form_);
    TFormReference showing(replyForm_, reply);
    reply.SetEnvironment(call);
    reply.exec();
}

void TConsoleFormPaging::ShowHelp(int context) {
    GP_LogFields({"TConsoleForm.ShowHelp", "Context:" + std::to_string(context)});
}

} // namespace console
