#include "console/window/code_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "common/controls/filter_align_edit.h"
#include "console/model/console_log.h"
#include "console/model/message_boxes.h"
#include "console/model/window_services.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::toQt;

TCodeForm::TCodeForm(QWidget* parent) : QDialog(parent) {
    setObjectName("CodeForm");
    setWindowTitle("Code Required");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    CodeTypeLabel = new QLabel(this);
    CodeTypeLabel->setObjectName("CodeTypeLabel");
    CodeFilterAlignEdit = new TFilterAlignEdit("CodeFilterAlignEdit", this);
    CodeFilterAlignEdit->setMaxLength(17);
    layout->addWidget(CodeTypeLabel);
    layout->addWidget(CodeFilterAlignEdit);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("&OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    QObject::connect(OKButton, &QPushButton::clicked, this,
                     [this] { done(static_cast<int>(ModalResult::mrOk)); });
    QObject::connect(CancelButton, &QPushButton::clicked, this,
                     [this] { done(static_cast<int>(ModalResult::mrCancel)); });
    setFixedWidth(300);
}

void TCodeForm::SetEnvironment(const std::string& codeName, int32_t callID) {
    try {
        callID_ = callID;
        setWindowTitle(toQt(strCODE_REQUIRED));
        CodeTypeLabel->setText(toQt(strENTER_YOUR + " " + codeName + "."));
        CodeFilterAlignEdit->setValidChars("[0..9,#,*]");
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TCodeForm.SetEnvironment", e.what()});
    }
}

std::string TCodeForm::GetCode() const {
    return std::string(platform::trim(CodeFilterAlignEdit->textValue())) + "#";
}

bool TCodeForm::DoesUserWantToCancel() {
    try {
        ConsoleMessageBoxes* boxes = consoleServices().messageBoxes;
        if (boxes == nullptr)
            return false;
        const ModalResult answer =
            boxes->ShowQuestion(strCONFIRM_TEXT, strCALL_CLEARED_IF_CONTINUE + "\r\r" + strSURE_TO_CONTINUE,
                                mbYes | mbNo | mbCancel, mbNo);
        if (answer != ModalResult::mrYes)
            return false;
        GP_LogFields({"TCodeForm.DoesUserWantToCancel", "Clearing Call(" + std::to_string(callID_) + ")"});
        if (ConsoleWindow* window = consoleServices().window)
            window->ExecuteAction(WindowAction::CallControlClearAction);
        return true;
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TCodeForm.DoesUserWantToCancel", e.what()});
        return false;
    }
}

bool TCodeForm::FormCloseQuery(int result) {
    if (result == static_cast<int>(ModalResult::mrOk) || result == static_cast<int>(ModalResult::mrAbort))
        return true;
    return DoesUserWantToCancel();
}

// Every way of closing (the buttons, Escape, the close box) comes through here.
void TCodeForm::done(int result) {
    if (FormCloseQuery(result))
        QDialog::done(result);
}

} // namespace console
