/*
 * Edits one speed dial, or collects a new one when SetEnvironment gets null, and sends it to the
 * server as an amend request. SetEnvironment fills the fields and clears the change flag, and
 * later edits set the flag through EditChange. OK checks the fields, looks for a duplicate in the
 * shared list, asks about private or public use where needed, and then sends. The dialog does not
 * change the speed dial object itself; a refused or failed step leaves it open with the input
 * kept.
 */
#include "console/window/speed_dial_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "call_requests.h"
#include "common/controls/filter_align_edit.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "console/texts/string_constants.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {
// Returns an owned string, built before the temporary from fromQt is destroyed, so callers can
// keep the result.
std::string trimmed(const QString& text) {
    return std::string(platform::trim(fromQt(text)));
}
} // namespace

TSpeedDialForm::TSpeedDialForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SpeedDialForm");
    setWindowTitle("Speed Dial");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel("Enter the number, name and company for this speed dial.", this);
    hint->setObjectName("HintLabel");
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* fields = new QFormLayout;
    NumberEdit = new TFilterAlignEdit("NumberEdit", this);
    // The limit applies to setText as well as to typing: a stored number of 41 characters would be
    // shown with its first 40.
    NumberEdit->setMaxLength(40);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    CompanyEdit = new QLineEdit(this);
    CompanyEdit->setObjectName("CompanyEdit");
    fields->addRow("Number: ", NumberEdit);
    fields->addRow("Name:", NameEdit);
    fields->addRow("Company:", CompanyEdit);
    layout->addLayout(fields);
    PersonalCheckBox = new QCheckBox("Private Speed Dial", this);
    PersonalCheckBox->setObjectName("PersonalCheckBox");
    layout->addWidget(PersonalCheckBox);
    auto* note = new QLabel("NOTE: A private speed dial can only be viewed and changed by you.", this);
    note->setObjectName("NoteLabel");
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton("&OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    helpbtn = new QPushButton("&Help", this);
    helpbtn->setObjectName("helpbtn");
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(helpbtn);
    layout->addLayout(buttons);
    QObject::connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    QObject::connect(CancelButton, &QPushButton::clicked, this,
                     [this] { done(static_cast<int>(ModalResult::mrCancel)); });
    QObject::connect(helpbtn, &QPushButton::clicked, this, [this] { helpbtnClick(); });
    // textChanged also fires when code calls setText, so filling the fields marks the dialog as
    // changed until SetEnvironment clears the flag.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(NumberEdit), NameEdit, CompanyEdit})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    // clicked fires for the user's clicks but not for setChecked, so presetting the box does not
    // count as an edit.
    QObject::connect(PersonalCheckBox, &QCheckBox::clicked, this, [this] { EditChange(); });
    setFixedWidth(360);
}

// The dialog and its input fields share one help topic, the same one the Help button opens.
void TSpeedDialForm::SetHelpJumps() {
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(PersonalCheckBox),
                       static_cast<QWidget*>(NumberEdit), static_cast<QWidget*>(NameEdit),
                       static_cast<QWidget*>(CompanyEdit)})
        w->setProperty("helpContext", kHelpTopic);
}

// The pointer is kept and read again when OK is pressed, so the speed dial must stay alive while
// the dialog is in use. Null means a new speed dial; the text fields are then left as they are.
void TSpeedDialForm::SetEnvironment(TSpeedDial* speedDial) {
    try {
        SetHelpJumps();
        NumberEdit->setValidChars(NumberValidChars(consoleSettings().ContactNumberType == "Numeric"));
        speedDial_ = speedDial;
        if (speedDial != nullptr) {
            // A speed dial is private exactly when its Owner is not empty. OkButtonClick uses the
            // same test to see whether the choice has changed.
            PersonalCheckBox->setChecked(!speedDial->Owner.empty());
            NameEdit->setText(toQt(std::string(platform::trim(speedDial->Name))));
            NumberEdit->setText(toQt(std::string(platform::trim(speedDial->Number))));
            CompanyEdit->setText(toQt(std::string(platform::trim(speedDial->Company))));
        } else {
            // A new speed dial starts out as private.
            PersonalCheckBox->setChecked(true);
        }
        // This has to come after the setText calls, whose textChanged signals have just set the
        // flag.
        SpeedDialChanged = false;
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TSpeedDialForm.SetEnvironment", e.what()});
    }
}

void TSpeedDialForm::EditChange() {
    SpeedDialChanged = true;
}

// Moves the focus to the field to correct, then shows the message if message boxes are available.
// It does not close the dialog, so callers can return straight after it and the user can try
// again.
void TSpeedDialForm::refuse(QWidget* field, const std::string& text) {
    field->setFocus();
    if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
        boxes->ShowInformation(text, mbOK);
}

void TSpeedDialForm::OkButtonClick() {
    static constexpr const char* kName = "TSpeedDialForm.OkButtonClick";
    try {
        // Without an edit the dialog closes with mrOk before any check or request, even for a new
        // speed dial with empty fields.
        if (!SpeedDialChanged) {
            done(static_cast<int>(ModalResult::mrOk));
            return;
        }
        const std::string number = trimmed(NumberEdit->text());
        const std::string name = trimmed(NameEdit->text());
        const std::string company = trimmed(CompanyEdit->text());
        if (number.empty())
            return refuse(NumberEdit, strMUST_ENTER_NO_FOR_SPEED_DIAL_CONTACT);
        if (name.empty())
            return refuse(NameEdit, strMUST_ENTER_NAME_FOR_SPEED_DIAL_CONTACT);
        // Only a speed dial repeating another one's name and number is refused (with the
        // number's message): one name may have several numbers and one number several names.
        TConsoleContext& c = consoleContext();
        // The speed dial being edited is skipped, or it would clash with itself. Names are
        // compared without regard to case, numbers exactly after trimming: with "Bob" and "123" in
        // the list, "BOB" and "123" is refused, while "Bob" and "124" passes. With no list there
        // is nothing to compare.
        if (c.G_SpeedDialList)
            for (int i = 0; i < c.G_SpeedDialList->Count(); ++i) {
                const TSpeedDial* other = c.G_SpeedDialList->At(i);
                if (other != speedDial_ && platform::equalsIgnoreCase(platform::trim(other->Name), name) &&
                    platform::trim(other->Number) == number)
                    return refuse(NumberEdit, strSPEED_DIAL_NO_ALREADY_IN_USE);
            }
        const bool personal = PersonalCheckBox->isChecked();
        // The question is asked for a new speed dial, or when the box no longer matches the stored
        // owner: an empty Owner with the box ticked gives true != false. The null test must come
        // first because the second half reads speedDial_.
        if (speedDial_ == nullptr || personal != !speedDial_->Owner.empty()) {
            ConsoleMessageBoxes* boxes = consoleServices().messageBoxes;
            // With no message boxes the answer counts as No, so nothing is sent without a
            // confirmation.
            const ModalResult answer =
                boxes == nullptr
                    ? ModalResult::mrNo
                    : boxes->ShowQuestion(
                          personal ? strPERSONAL_SPEED_DIAL_TITLE : strPUBLIC_SPEED_DIAL_TITLE,
                          (personal ? strPERSONAL_SPEED_DIAL_MESSAGE : strPUBLIC_SPEED_DIAL_MESSAGE) +
                              "\r\r" + strSURE_TO_CONTINUE,
                          mbYes | mbNo | mbCancel, mbNo);
            // No and Cancel both return to the open dialog with the entries kept.
            if (answer != ModalResult::mrYes)
                return;
        }
        // A new speed dial is sent with an empty reference, an existing one with its own.
        const std::string reference = speedDial_ ? speedDial_->SpeedDialRef : std::string();
        std::string owner;
        if (personal && c.G_OperatorOBJ)
            owner = c.G_OperatorOBJ->P().ClientReference;
        // Bound by reference, so the reset after a failure clears the shared slot and not a local
        // copy.
        int32_t& invoke = consoleInvokeIDs().AmendSpeedDialsInvoke();
        GP_LogFields({kName, "QDXAmendSpeedDials(" + reference + "," + owner + "," + number + "," + name +
                                 "," + company + ")"});
        const int32_t rc = calls::request([&](agent::TQDXAgent& a) {
            return a.QDXAmendSpeedDials(invoke, reference, owner, number, name, company);
        });
        GP_LogFields(
            {kName, "QDXAmendSpeedDials - " + ReturnCodeName(rc), "Invoke: " + std::to_string(invoke)});
        // Sent: the server's confirmation closes the dialog.
        if (rc != 0) {
            invoke = 0;
            refuse(OkButton, strUNABLE_TO_AMEND_SPEED_DIAL);
        }
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", kName, e.what()});
    }
}

void TSpeedDialForm::helpbtnClick() {
    platform::ui::HelpFolder(platform::programFolder() / "HELP").showContext(kHelpTopic);
}

} // namespace console
