/*
 * Shows the answer to a page and lets the operator act on it. SetEnvironment writes the original
 * message and the reply into the memo, then chooses which buttons appear, their caption and the
 * default one from the reply type and the call. SendCallButtonClick carries out the answer, by way
 * of the held call if there is one, and closes the dialog. ClearCallButtonClick drops the call.
 * Both work on the call_ pointer kept by SetEnvironment, so the call must stay alive while the
 * dialog is open.
 */
#include "console/dialogs/page_reply_form.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <sstream>

#include "console/agent/qdx_agent.h"
#include "console/dialogs/directory_dialog_host.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/invoke_ids.h"
#include "console/model/page_messages.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "page_requests.h"
#include "platform/ui_text.h"

namespace console {

namespace {
constexpr int kHelpReply = 263;
constexpr int kButtonTop = 144, kButtonHeight = 25;

} // namespace

TXMLMsgReplyForm::TXMLMsgReplyForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent), XMLMsgReplyMemo(new QPlainTextEdit(this)),
      SendCallButton(new QPushButton(QStringLiteral("&Send Call Now"), this)),
      CloseButton(new QPushButton(QStringLiteral("&Close"), this)),
      ClearCallButton(new QPushButton(QStringLiteral("Clear Call"), this)), host_(host) {
    setObjectName(QStringLiteral("XMLMsgReplyForm"));
    setWindowTitle(QStringLiteral("Message Response"));
    XMLMsgReplyMemo->setObjectName(QStringLiteral("XMLMsgReplyMemo"));
    XMLMsgReplyMemo->setReadOnly(true);
    XMLMsgReplyMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    XMLMsgReplyMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    XMLMsgReplyMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette face = XMLMsgReplyMemo->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    XMLMsgReplyMemo->setPalette(face);
    // The controls are placed by fixed coordinates in a 440 by 173 dialog, without a layout.
    // placeSendButton computes from the positions of the other two buttons, so moving those moves
    // the send button too.
    XMLMsgReplyMemo->setGeometry(4, 4, 432, 137);
    SendCallButton->setObjectName(QStringLiteral("SendCallButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    ClearCallButton->setObjectName(QStringLiteral("ClearCallButton"));
    SendCallButton->setGeometry(192, kButtonTop, 83, kButtonHeight);
    ClearCallButton->setGeometry(280, kButtonTop, 75, kButtonHeight);
    CloseButton->setGeometry(360, kButtonTop, 75, kButtonHeight);
    setTabOrder(XMLMsgReplyMemo, SendCallButton);
    setTabOrder(SendCallButton, CloseButton);
    setTabOrder(CloseButton, ClearCallButton);
    connect(SendCallButton, &QPushButton::clicked, this, [this] { SendCallButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseWith(ModalResult::mrCancel); });
    connect(ClearCallButton, &QPushButton::clicked, this, [this] { ClearCallButtonClick(); });
    setFixedSize(440, 173);
}

void TXMLMsgReplyForm::SetEnvironment(TCallObject* call) {
    try {
        call_ = call;
        contact_ = nullptr;
        // Stands in when there is no call or no reply, so the code below can read the reply's
        // fields without null checks. It is static and const, shared by all calls.
        static const TXMLMsgResponse kNoReply;
        const TXMLMsgResponse& reply = call && call->PageReply ? *call->PageReply : kNoReply;
        std::string name;
        // Without a name on the call, the contact is looked up by extension. Extension 204 becomes
        // "Front Desk (204)" if a contact of that name is found, or just "204" if none is.
        if (call == nullptr || call->CallForName.empty()) {
            if (TContactList* contacts = consoleContext().G_ContactList.get();
                contacts && !reply.ReplyExtn.empty())
                contact_ = contacts->FindContactByNumber(reply.ReplyExtn);
            name = contact_ ? contact_->GetFullName() + " (" + reply.ReplyExtn + ")" : reply.ReplyExtn;
        } else {
            name = call->CallForName;
            if (!reply.ReplyExtn.empty())
                name += " (" + reply.ReplyExtn + ")";
        }
        QStringList lines;
        lines << platform::ui::toQt(reply.SenderName + " " + strSAYS_TEXT + ":");
        std::istringstream reason(reply.ReasonText);
        for (std::string line; std::getline(reason, line);) {
            // getline splits at the line feed only, so the carriage return of a CRLF text has to
            // be removed here. "Late\r\nBack at 3" gives two indented lines; an empty text gives
            // none.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines << platform::ui::toQt("  " + line);
        }
        lines << QString();
        lines << platform::ui::toQt(name + " " + strRESPONDS_TEXT + ":");
        const std::string answer = reply.GetResponseText();
        // A TEXT answer is shown as it came; other types pass through GP_ConsoleText first.
        lines << platform::ui::toQt("  " + (reply.ReplyType == "TEXT" ? answer : GP_ConsoleText(answer)));
        XMLMsgReplyMemo->setPlainText(lines.join(QLatin1Char('\n')));

        SendCallButton->setVisible(true);
        ClearCallButton->setVisible(call && call->CallInstance == kCallInstancePaging);
        // Only these three reply types offer an action. For any other type the send button is
        // hidden and its old caption does not matter.
        if (reply.ReplyType == "NOW")
            SendCallButton->setText(platform::ui::toQt(strTAKE_CALL_BTN_CAPTION));
        else if (reply.ReplyType == "CAMPON")
            SendCallButton->setText(platform::ui::toQt(strQUEUE_CALL_BTN_CAPTION));
        else if (reply.ReplyType == "VMAIL")
            SendCallButton->setText(platform::ui::toQt(strVMAIL_BTN_CAPTION));
        else
            SendCallButton->setVisible(false);
        // isVisibleTo tells whether a button would show once the dialog does; isVisible would be
        // false for all of them before that. Exactly one button becomes the default: send, else
        // clear, else close.
        const bool sendDefault = SendCallButton->isVisibleTo(this);
        const bool clearDefault = ClearCallButton->isVisibleTo(this) && !sendDefault;
        SendCallButton->setDefault(sendDefault);
        ClearCallButton->setDefault(clearDefault);
        CloseButton->setDefault(!sendDefault && !clearDefault);
        // Has to follow the caption and visibility changes, since both decide the width and
        // position.
        placeSendButton();
        setProperty("HelpContext", kHelpReply);
    } catch (const std::exception& e) {
        EXCEPTION("TXMLMsgReplyForm.SetEnvironment", e.what());
    }
}

// As wide as the close button unless its caption needs more; a wider button grows to the left.
// With the clear button visible the three stand side by side (send, clear, close).
void TXMLMsgReplyForm::placeSendButton() {
    if (!SendCallButton->isVisibleTo(this))
        return;
    const int closeWidth = CloseButton->width();
    // The ampersand only marks the shortcut key and is not drawn, so it is left out of the
    // measurement. The 8 is room around the text.
    const int textWidth =
        QFontMetrics(SendCallButton->font()).horizontalAdvance(SendCallButton->text().remove('&')) + 8;
    const bool clear = ClearCallButton->isVisibleTo(this);
    // With the clear button at x 280 the right edge is 275, so a width of 75 starts at 200 and a
    // width of 110 at 165. Without it the edge is 354, measured from the close button at 360.
    const int right = clear ? ClearCallButton->x() - 5 : CloseButton->x() - 6;
    const int width = std::max(closeWidth, textWidth);
    SendCallButton->setGeometry(right - width, kButtonTop, width, kButtonHeight);
}

// An exception is logged and the dialog still closes with mrOk. With a null call_ the method
// returns before closing.
void TXMLMsgReplyForm::SendCallButtonClick() {
    constexpr const char* kName = "TXMLMsgReplyForm.SendCallButtonClick";
    try {
        if (call_ == nullptr)
            return;
        GP_LogFields(
            {kName, "ReplyType:" + (call_->PageReply ? call_->PageReply->ReplyType : std::string())});
        const std::string name = contact_ ? contact_->GetFullName() : std::string();
        TConsoleContext& context = consoleContext();
        if (TCallObject* held = consultationHeldCall()) {
            // The answer is carried out once the held call is connected again.
            held->AutoRetrieve = true;
            // The flags and the name go on the held call, not on call_, and are set before the
            // consultation call is cleared, so they are already in place when the held call comes
            // back.
            held->PageResponsePending = true;
            held->CallForName = name;
            clearConsultationCall(kName, *held);
        } else {
            call_->CallForName = name;
            GP_LogFields({kName, "WM_PROCESSPAGERESPONSE", "CTCID:" + std::to_string(call_->CTCallID),
                          "IPCID:" + std::to_string(call_->IPCallID)});
            if (ConsoleWindow* window = context.Services.window)
                window->PostMessage(
                    {WindowMessage::WM_PROCESSPAGERESPONSE, call_->IPCallID, 0, nullptr, nullptr});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
    CloseWith(ModalResult::mrOk);
}

// Drops the call in one of two ways and leaves the dialog open itself. A service queue call is
// deleted through G_OperatorOBJ; any other call gets a state change posted to the console window.
void TXMLMsgReplyForm::ClearCallButtonClick() {
    constexpr const char* kName = "TXMLMsgReplyForm.ClearCallButtonClick";
    try {
        if (call_ == nullptr)
            return;
        TConsoleContext& context = consoleContext();
        if (call_->ServiceQCall) {
            const std::string queue = ServiceQueueRef();
            // The delete request has to name the queue, so without one nothing is sent.
            if (queue.empty())
                return;
            GP_LogFields({kName, "G_OperatorOBJ.DeleteQueuedDataCall(" + queue + "," +
                                     std::to_string(call_->IPCallID) + ")"});
            TInvokeIDs& ids = pageInvokeIDs(context);
            // A missing G_OperatorOBJ is turned into kNotConnected, so it is logged like any other
            // return code. The result is only logged and changes nothing in the dialog.
            const int32_t rc = context.G_OperatorOBJ
                                   ? context.G_OperatorOBJ->DeleteQueuedDataCall(
                                         ids.DeleteQueuedDataCallInvoke(), queue, call_->IPCallID)
                                   : agent::kNotConnected;
            GP_LogFields({kName, "G_OperatorOBJ.DeleteQueuedDataCall - " + ReturnCodeName(rc),
                          "Invoke: " + std::to_string(ids.DeleteQueuedDataCallInvoke())});
        } else {
            GP_LogFields({kName, "WM_ASSIGNCALLSTATE", "QDXNCS_COMPLETECALL",
                          "IPCID:" + std::to_string(call_->IPCallID)});
            if (ConsoleWindow* window = context.Services.window)
                window->PostMessage(
                    {WindowMessage::WM_ASSIGNCALLSTATE, 3, call_->IPCallID, nullptr, nullptr});
        }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
