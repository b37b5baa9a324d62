// The main window's paging unit: runs the page routines (page_actions.h) from the window's page
// actions and posted messages, with the real paging, group-choice and reply dialogs. Made by
// the form as its child; each dialog exists only while it is shown. GUI thread only.
#pragma once

#include <QObject>

#include "console/dialogs/directory_dialog_host.h"
#include "console/window/page_actions.h"

namespace console {

class TConsoleForm;
class TPagingForm;
class TSelectPageGroupForm;
class TXMLMsgReplyForm;

class TConsoleFormPaging : public QObject, public TPageDialogs, public TDirectoryDialogHost {
public:
    explicit TConsoleFormPaging(TConsoleForm& form);
    ~TConsoleFormPaging() override;

    TPageGroup* ChoosePageGroup(const TCustomSearchList* groups) override;
    ModalResult RunPagingForm(TCallDisplayObject* line, TObject* target, bool groupPage) override;
    void RunReplyForm(TCallObject* call) override;

    void ShowHelp(int context) override;
    std::vector<QAction*> CallControlActions() override { return {}; }
    void SetCallControlTarget(TCustomDisplayObject*) override {}

    // The dialogs while they are shown (none otherwise), for closing them from outside.
    TPagingForm* PagingForm() const { return pagingForm_; }
    TSelectPageGroupForm* SelectPageGroupForm() const { return selectPageGroupForm_; }
    TXMLMsgReplyForm* XMLMsgReplyForm() const { return replyForm_; }

    TPageActions Actions;

private:
    TConsoleForm& form_;
    TPagingForm* pagingForm_ = nullptr;
    TSelectPageGroupForm* selectPageGroupForm_ = nullptr;
    TXMLMsgReplyForm* replyForm_ = nullptr;
};

} // namespace console
