// The page reply: who paged and what was said, who answered and what the answer means, and the
// buttons that carry the answer out (take the call, queue it, voice mail) or clear the call.
// Made for one call by the main window, shown modally, freed; it does not follow later changes
// of the call. GUI (main) thread only.
#pragma once

#include <QDialog>

#include "console/model/window_services.h"

class QPlainTextEdit;
class QPushButton;

namespace console {

class TCallObject;
class TContactDetails;
class TDirectoryDialogHost;

class TXMLMsgReplyForm : public QDialog {
public:
    explicit TXMLMsgReplyForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    void SetEnvironment(TCallObject* call);
    // Carries the answer out (now, or after the consultation call is cleared) and closes.
    void SendCallButtonClick();
    // Clears the call; the dialog stays open.
    void ClearCallButtonClick();

    TCallObject* Call() const { return call_; }
    TContactDetails* Contact() const { return contact_; }
    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }

    QPlainTextEdit* const XMLMsgReplyMemo;
    QPushButton* const SendCallButton;
    QPushButton* const CloseButton;
    QPushButton* const ClearCallButton;

private:
    void placeSendButton();

    TDirectoryDialogHost& host_;
    TContactDetails* contact_ = nullptr;
    TCallObject* call_ = nullptr;
};

} // namespace console
