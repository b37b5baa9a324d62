/*
 * Shows a modal notice that the operator is unavailable, with one button that asks the agent to
 * become ready again. ShowModal blocks in the dialog's own event loop until CloseWith ends it with
 * a result. A successful click does not close the dialog: it stores the request's invoke id in the
 * shared context and leaves the button disabled. A failed click gives the button back so the
 * operator can retry.
 */
#include "console/window/unavailable_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/names/code_names.h"
#include "console/texts/string_constants.h"
#include "platform/ui_message_box.h"

namespace console {

TUnavailableForm::TUnavailableForm(TConsoleContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("UnavailableForm");
    setWindowTitle("Unavailable");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName("InformationImage");
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    auto* text =
        new QLabel("You are currently unavailable and will not be able to receive calls until you make "
                   "yourself available.",
                   this);
    text->setObjectName("UnavailableLabel");
    text->setWordWrap(true);
    text->setMinimumWidth(260);
    row->addWidget(picture);
    row->addWidget(text, 1);
    layout->addLayout(row);
    GoAvailableButton = new QPushButton("Go &Available", this);
    GoAvailableButton->setObjectName("GoAvailableButton");
    GoAvailableButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(GoAvailableButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    QObject::connect(GoAvailableButton, &QPushButton::clicked, this, [this] { GoAvailableButtonClick(); });
    // Taken last, because the size hint counts just what the layout holds by then.
    setFixedSize(sizeHint());
}

int TUnavailableForm::ShowModal() {
    return exec();
}

// The result given here becomes the return value of the exec() call waiting in ShowModal.
void TUnavailableForm::CloseWith(int result) {
    done(result);
}

void TUnavailableForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// A successful click leaves the button disabled, so a form that is shown again must enable it
// here.
void TUnavailableForm::FormShow() {
    // Qt does not support exceptions thrown through its event handlers, so they are caught and
    // logged here.
    try {
        GoAvailableButton->setEnabled(true);
    } catch (const std::exception& e) {
        EXCEPTION("TUnavailableForm.FormShow", e.what());
    }
}

void TUnavailableForm::GoAvailableButtonClick() {
    try {
        GP_MouseOff();
        GP_LogFields({"TUnavailableForm.GoAvailableButtonClick", "QDXAgentReady"});
        int32_t invoke = 0;
        agent::TQDXAgent* agent = context_.G_OperatorOBJ;
        // Without an agent the result is 1, which takes the same failure path below as a refused
        // request.
        const int32_t result = agent ? agent->QDXAgentReady(invoke) : 1;
        std::string name;
        GP_GetReturnCode(result, name);
        GP_LogFields({"TUnavailableForm.GoAvailableButtonClick", "QDXAgentReady - " + name,
                      "Invoke: " + std::to_string(invoke)});
        if (result != 0) {
            // Nothing was sent, so no status event will come to end the wait.
            GP_MouseOn();
            GoAvailableButton->setEnabled(true);
            platform::ui::showInformation(strMSG_READY_STATUS_A + strMSG_READY_STATUS_B, {}, this);
            return;
        }
        // Stored after the result check, so a failed request leaves the previous AgentReady id as
        // it was.
        if (context_.G_InvokeIDs)
            context_.G_InvokeIDs->AgentReady = invoke;
        GoAvailableButton->setEnabled(false);
    } catch (const std::exception& e) {
        EXCEPTION("TUnavailableForm.GoAvailableButtonClick", e.what());
    }
}

} // namespace console
