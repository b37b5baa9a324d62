/*
 * Shows a block of text in a read-only, unwrapped memo. The constructor builds the widgets and
 * gives the button and the reject path the same mrOk result. SetEnvironment then supplies the text
 * and can be called again to replace it.
 */
#include "console/window/salutation_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "console/model/console_log.h"
#include "console/model/window_services.h"
#include "platform/ui_text.h"

namespace console {

TSalutationForm::TSalutationForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SalutationForm");
    setWindowTitle("Salutation");
    auto* layout = new QVBoxLayout(this);
    SalutationMemo = new QPlainTextEdit(this);
    SalutationMemo->setObjectName("SalutationMemo");
    SalutationMemo->setReadOnly(true);
    SalutationMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SalutationMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SalutationMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(SalutationMemo, 1);
    auto* buttons = new QHBoxLayout;
    CloseButton = new QPushButton("&Close", this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    // Close and Escape both end with the OK result.
    QObject::connect(CloseButton, &QPushButton::clicked, this,
                     [this] { done(static_cast<int>(ModalResult::mrOk)); });
    // QDialog has already stored its rejected result when it emits this signal, so the slot
    // overwrites it, and exec() reads the result afterwards. Closing from the title bar also goes
    // through reject().
    QObject::connect(this, &QDialog::rejected, this,
                     [this] { setResult(static_cast<int>(ModalResult::mrOk)); });
    resize(360, 240);
}

void TSalutationForm::SetEnvironment(const std::string& text) {
    try {
        // Clearing first means a conversion that throws leaves an empty memo, not the previous
        // text.
        SalutationMemo->clear();
        SalutationMemo->setPlainText(platform::ui::toQt(text));
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TSalutationForm.SetEnvironment", e.what()});
    }
}

} // namespace console
