// The main window's paging: the page action works out whom to page and posts WM_PAGEACTION,
// whose handler runs the group choice and the paging dialog; viewing a page response
// (WM_SHOWXMLMSGFORM); retracting the last page message; and the continuations that the call
// events post once the operator is back on a call after a consultation (WM_PARKNPAGE,
// WM_PROCESSPAGERESPONSE). The dialogs are reached through TPageDialogs so that these
// routines run without them in tests. Main thread only.
#pragma once

#include "console/model/window_services.h"

namespace console {

class TCallDisplayObject;
class TCallObject;
class TCustomSearchList;
class TPageGroup;

// The modal dialogs of a page; each is made, filled, shown and freed in one call.
class TPageDialogs {
public:
    virtual ~TPageDialogs() = default;
    // The group chosen in the group choice; nullptr when it was cancelled or nothing was chosen.
    virtual TPageGroup* ChoosePageGroup(const TCustomSearchList* groups) = 0;
    // The paging dialog for the selected current-call line (or none) and the target.
    virtual ModalResult RunPagingForm(TCallDisplayObject* line, TObject* target, bool groupPage) = 0;
    virtual void RunReplyForm(TCallObject* call) = 0;
};

class TPageActions {
public:
    explicit TPageActions(TPageDialogs& dialogs) : dialogs_(dialogs) {}

    // `tag`: the directory entry the action was given for this execution (the presence
    // warning's alternate), else the selected entry of the window is taken.
    void CallControlPageActionExecute(TObject* tag = nullptr);
    void ViewPageResponseActionExecute();
    void RetractLastPageMsgActionExecute();
    void WMPageAction(PostedMessage& message);
    void WMSHOWXMLMSGFORM(PostedMessage& message);
    void WMPARKNPAGE(PostedMessage& message);
    void WMPROCESSPAGERESPONSE(PostedMessage& message);

private:
    // The single current call when it has the server call ID; logs why not (`what`) otherwise.
    TCallObject* soleCurrentCall(int64_t callID, const char* routine, const char* what) const;

    TPageDialogs& dialogs_;
};

} // namespace console
