/*
 * Shows a contact's presence status in one frame and lets the operator change it in another. In
 * the editing frame, UpdateScreenDetails fills the controls and remembers the contact, a change of
 * status applies that status's rules to the fields, and UpdatePresenceChanges validates and sends
 * the request. filling_ marks changes made by the code, so that they do not count as the
 * operator's. dateSet_ and timeSet_ record whether the pickers hold a real expiry, because a
 * picker shows a value either way. A null status stands for "available" throughout.
 */
#include "console/dialogs/presence_frames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <exception>

#include "common/controls/filter_align_edit.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_order_list.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::fromQt;
using platform::ui::toQt;

constexpr int kNotesLength = 255;
constexpr int kAlternateNumberLength = 40;

// The name may be null for plain captions, which then get no object name.
QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QLabel* boldLabel(const char* name, const QString& text, const QColor& colour, QWidget* parent) {
    QLabel* l = label(name, text, parent);
    QFont font = l->font();
    font.setBold(true);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

QLabel* pictureLabel(const char* name, QWidget* parent) {
    QLabel* l = label(name, {}, parent);
    l->setFixedSize(32, 32);
    // Pictures of other sizes are scaled to the fixed 32 by 32 square.
    l->setScaledContents(true);
    return l;
}

// Base is the colour an edit field paints behind its text. Copying Button into it gives the flat
// look of a field that cannot be edited, while the source role stays unchanged for later calls.
void background(QWidget* w, QPalette::ColorRole from) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, palette.color(from));
    w->setPalette(palette);
}

QLineEdit* valueBox(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFrame(false);
    background(edit, QPalette::Button);
    return edit;
}

QString shortDate(platform::TDateTime t) {
    return QLocale().toString(platform::ui::toQDateTime(t).date(), QLocale::ShortFormat);
}
QString shortTime(platform::TDateTime t) {
    return QLocale().toString(platform::ui::toQDateTime(t).time(), QLocale::ShortFormat);
}

// A TDateTime counts days, with the time as the fraction: 45000.75 splits into day 45000 and 0.75,
// which is 18:00. The frames take 0 in either part as "not given", so an expiry may have a date, a
// time, both or neither.
double datePart(platform::TDateTime t) {
    return std::floor(t);
}
double timePart(platform::TDateTime t) {
    return t - std::floor(t);
}
// Times compared to the millisecond: a date part plus a time part is not exact in binary.
long long milliseconds(platform::TDateTime t) {
    // There are 86,400,000 milliseconds in a day, so 0.5 becomes 43,200,000. Rounding makes two
    // values equal when they differ only by the tiny error left from splitting and adding.
    return std::llround(t * 86'400'000.0);
}

// "dd/mm/yy hh:mm", as the log writes an expiry.
std::string logDateTime(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    char text[24];
    // The remainders keep each field to two digits, so the text fits the buffer: 5 March 2024,
    // 9:07 becomes "05/03/24 09:07".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", p.day % 100, p.month % 100, p.year % 100,
                  p.hour % 100, p.minute % 100);
    return text;
}

// Uses the console's message box service when one is installed and the platform's own box
// otherwise, so validation messages appear in both cases.
void inform(const std::string& text) {
    if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
        boxes->ShowInformation(text, mbOK);
    else
        platform::ui::showInformation(text);
}

} // namespace

// --- read-only frame --------------------------------------------------------------------------

TPresenceStatusROFrame::TPresenceStatusROFrame(TDirectoryDialogHost& host, QWidget* parent)
    : QFrame(parent), PresenceImage(pictureLabel("PresenceImage", this)),
      PresenceRODNDLabel(boldLabel("PresenceRODNDLabel", QStringLiteral("DO NOT DISTURB"), Qt::red, this)),
      PresenceROAvailableLabel(
          boldLabel("PresenceROAvailableLabel", QStringLiteral("AVAILABLE"), QColor(0, 0x80, 0), this)),
      PresenceROStatusEdit(valueBox("PresenceROStatusEdit", this)),
      PresenceROCreatedEdit(valueBox("PresenceROCreatedEdit", this)),
      PresenceROExpiryDateEdit(valueBox("PresenceROExpiryDateEdit", this)),
      PresenceROExpiryTimeEdit(valueBox("PresenceROExpiryTimeEdit", this)),
      PresenceROAlternateNumberEdit(valueBox("PresenceROAlternateNumberEdit", this)),
      PresenceRONotesMemo(new QPlainTextEdit(this)), ButtonRow(new QHBoxLayout), host_(host) {
    setObjectName(QStringLiteral("PresenceStatusROFrame"));
    PresenceROAvailableLabel->setAlignment(Qt::AlignCenter);
    PresenceRONotesMemo->setObjectName(QStringLiteral("PresenceRONotesMemo"));
    PresenceRONotesMemo->setReadOnly(true);
    PresenceRONotesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    background(PresenceRONotesMemo, QPalette::Button);

    auto* top = new QHBoxLayout;
    top->addWidget(PresenceImage);
    top->addWidget(PresenceROAvailableLabel);
    top->addStretch();
    top->addWidget(PresenceRODNDLabel);
    auto* grid = new QGridLayout;
    int row = 0;
    // The captions and boxes are paired in one list, so a new value needs only one more entry.
    // After the loop, row stands at the line for the notes.
    for (auto [caption, box] :
         {std::pair{"Status:", PresenceROStatusEdit}, std::pair{"Created:", PresenceROCreatedEdit},
          std::pair{"Expiry Date:", PresenceROExpiryDateEdit},
          std::pair{"Expiry Time:", PresenceROExpiryTimeEdit},
          std::pair{"Alternate Number:", PresenceROAlternateNumberEdit}}) {
        grid->addWidget(label(nullptr, QLatin1String(caption), this), row, 0);
        grid->addWidget(box, row++, 1);
    }
    grid->addWidget(label(nullptr, QStringLiteral("Notes:"), this), row, 0, Qt::AlignTop);
    grid->addWidget(PresenceRONotesMemo, row, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addLayout(ButtonRow);
    // Starts the frame in its empty state, showing "AVAILABLE" with the value boxes hidden, until
    // a contact's status is supplied.
    UpdateScreenDetails(nullptr, nullptr);
}

// A null picture leaves the old pixmap in place; UpdateScreenDetails hides the label in that case,
// so the old picture is not seen.
void TPresenceStatusROFrame::SetPicture(const TSharedPicture* picture) {
    if (picture)
        PresenceImage->setPixmap(host_.Picture(picture));
}

// A null state means the contact is available: the value boxes disappear and the notes are
// emptied. The state is only read during the call and not kept.
void TPresenceStatusROFrame::UpdateScreenDetails(const TSharedPicture* picture, TDSKContactStatus* state) {
    try {
        // Painting is held back so that the changes appear in one step. Both the normal path and
        // the handler must switch it on again, or the frame would stay frozen.
        setUpdatesEnabled(false);
        SetPicture(picture);
        PresenceROAvailableLabel->setVisible(!state);
        PresenceImage->setVisible(picture != nullptr);
        for (QWidget* w :
             {static_cast<QWidget*>(PresenceROStatusEdit), static_cast<QWidget*>(PresenceROCreatedEdit),
              static_cast<QWidget*>(PresenceROExpiryDateEdit),
              static_cast<QWidget*>(PresenceROExpiryTimeEdit),
              static_cast<QWidget*>(PresenceROAlternateNumberEdit)})
            w->setVisible(state != nullptr);
        PresenceRODNDLabel->setVisible(state && state->DoNotDisturb);
        if (state) {
            PresenceROStatusEdit->setText(toQt(state->GetPresenceName()));
            PresenceROCreatedEdit->setText(shortDate(state->CreationTime) + ' ' +
                                           shortTime(state->CreationTime));
            // Each half of the expiry is shown only if given: 0.75 leaves the date blank and shows
            // 18:00, while 45000.0 shows a date and no time.
            PresenceROExpiryDateEdit->setText(datePart(state->Expiry) != 0 ? shortDate(state->Expiry)
                                                                           : QString());
            PresenceROExpiryTimeEdit->setText(timePart(state->Expiry) != 0 ? shortTime(state->Expiry)
                                                                           : QString());
            PresenceROAlternateNumberEdit->setText(toQt(state->GetStatusText()));
            PresenceRONotesMemo->setPlainText(toQt(state->Notes));
        } else {
            PresenceRONotesMemo->clear();
        }
        setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        setUpdatesEnabled(true);
        EXCEPTION("TPresenceStatusROFrame.UpdateScreenDetails", e.what());
    }
}

// --- editing frame ----------------------------------------------------------------------------

TPresenceStatusAmendFrame::TPresenceStatusAmendFrame(TDirectoryDialogHost& host, QWidget* parent)
    : QFrame(parent), PresenceImage(pictureLabel("PresenceImage", this)),
      PresenceRODNDLabel(boldLabel("PresenceRODNDLabel", QStringLiteral("DO NOT DISTURB"), Qt::red, this)),
      PresenceAmendStatusComboBox(new QComboBox(this)),
      PresenceAmendExpiryDateDateTimePicker(new platform::ui::DateTimePicker(
          "PresenceAmendExpiryDateDateTimePicker", platform::ui::DateTimePicker::Kind::Date, this)),
      PresenceAmendExpiryTimeDateTimePicker(new platform::ui::DateTimePicker(
          "PresenceAmendExpiryTimeDateTimePicker", platform::ui::DateTimePicker::Kind::Time, this)),
      PresenceAmendAlternateNumberFilterAlignEdit(
          new TFilterAlignEdit("PresenceAmendAlternateNumberFilterAlignEdit", this)),
      PresenceAmendNotesMemo(new QPlainTextEdit(this)),
      ExpiryDateLabel(label("ExpiryDateLabel", QStringLiteral("Expiry Date:"), this)),
      ExpiryTimeLabel(label("ExpiryTimeLabel", QStringLiteral("Expiry Time:"), this)),
      AlternateNumberLabel(label("AlternateNumberLabel", QStringLiteral("Alternate Number:"), this)),
      NotesLabel(label("NotesLabel", QStringLiteral("Notes:"), this)),
      PresenceAmendRequiredLabel(boldLabel(
          "PresenceAmendRequiredLabel", QStringLiteral("NOTE: Items in red are required!"), Qt::red, this)),
      ButtonRow(new QHBoxLayout), host_(host) {
    setObjectName(QStringLiteral("PresenceStatusAmendFrame"));
    PresenceAmendStatusComboBox->setObjectName(QStringLiteral("PresenceAmendStatusComboBox"));
    PresenceAmendStatusComboBox->setEditable(false);
    PresenceAmendAlternateNumberFilterAlignEdit->setMaxLength(kAlternateNumberLength);
    PresenceAmendNotesMemo->setObjectName(QStringLiteral("PresenceAmendNotesMemo"));

    auto* top = new QHBoxLayout;
    top->addWidget(PresenceImage);
    top->addStretch();
    top->addWidget(PresenceRODNDLabel);
    auto* grid = new QGridLayout;
    grid->addWidget(label(nullptr, QStringLiteral("Status:"), this), 0, 0);
    grid->addWidget(PresenceAmendStatusComboBox, 0, 1);
    grid->addWidget(ExpiryDateLabel, 1, 0);
    grid->addWidget(PresenceAmendExpiryDateDateTimePicker, 1, 1);
    grid->addWidget(ExpiryTimeLabel, 2, 0);
    grid->addWidget(PresenceAmendExpiryTimeDateTimePicker, 2, 1);
    grid->addWidget(AlternateNumberLabel, 3, 0);
    grid->addWidget(PresenceAmendAlternateNumberFilterAlignEdit, 3, 1);
    grid->addWidget(NotesLabel, 4, 0, Qt::AlignTop);
    grid->addWidget(PresenceAmendNotesMemo, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addWidget(PresenceAmendRequiredLabel);
    layout->addLayout(ButtonRow);
    // Both labels start hidden; the rules of the chosen status and the contact's state decide when
    // they appear.
    PresenceAmendRequiredLabel->hide();
    PresenceRODNDLabel->hide();

    // currentIndexChanged also fires when the code fills the list, so filling_ must be set around
    // such changes. Otherwise loading a contact would reset the fields and report a change the
    // operator did not make.
    connect(PresenceAmendStatusComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_)
            return;
        PresenceAmendStatusComboBoxChange();
        changed();
    });
    connect(PresenceAmendExpiryDateDateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (filling_)
            return;
        PresenceAmendExpiryDateDateTimePickerChange();
        changed();
    });
    connect(PresenceAmendExpiryTimeDateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (filling_)
            return;
        PresenceAmendExpiryTimeDateTimePickerChange();
        changed();
    });
    // textEdited fires only for typing by the user and not for text set by the code, so no test of
    // filling_ is needed here.
    connect(PresenceAmendAlternateNumberFilterAlignEdit, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(PresenceAmendNotesMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_)
            return;
        // At most 255 characters.
        const QString text = PresenceAmendNotesMemo->toPlainText();
        if (text.size() > kNotesLength) {
            // Replacing the text emits textChanged again. The flag makes that inner call return at
            // once, so changed() runs once for each edit.
            filling_ = true;
            PresenceAmendNotesMemo->setPlainText(text.left(kNotesLength));
            PresenceAmendNotesMemo->moveCursor(QTextCursor::End);
            filling_ = false;
        }
        changed();
    });
}

void TPresenceStatusAmendFrame::changed() {
    // The callback is optional; without one, changes go unreported.
    if (onChange)
        onChange();
}

void TPresenceStatusAmendFrame::SetPicture(const TSharedPicture* picture) {
    if (picture)
        PresenceImage->setPixmap(host_.Picture(picture));
}

// nullptr means "available", the first entry, whose data is a null pointer. An empty list gives
// nullptr too.
TDSKPresenceStatus* TPresenceStatusAmendFrame::SelectedDefinition() const {
    return static_cast<TDSKPresenceStatus*>(PresenceAmendStatusComboBox->currentData().value<void*>());
}

// Loads a contact into the controls. The steps depend on their order: fill the list, select the
// status, let its rules reset the fields, load the contact's values, and only then set the expiry
// flags.
void TPresenceStatusAmendFrame::UpdateScreenDetails(const TSharedPicture* picture, TContactDetails* contact) {
    try {
        setUpdatesEnabled(false);
        // Set for the whole fill, so the handlers connected in the constructor ignore the changes
        // made here.
        filling_ = true;
        SetPicture(picture);
        QComboBox& list = *PresenceAmendStatusComboBox;
        list.clear();
        // Must stay the first entry: index 0 is used below as "available". Without a context or
        // download lists it is the only one.
        list.addItem(toQt(strAVAILABLE_TEXT), QVariant::fromValue<void*>(nullptr));
        if (const TConsoleContext* context = currentConsoleContext(); context && context->G_DownloadLists) {
            const TDisplayOrderList<TDSKPresenceStatus>& statuses =
                context->G_DownloadLists->PresenceStatuses;
            for (int i = 0; i < statuses.OrderIndex.Count(); ++i)
                list.addItem(toQt(statuses.InOrder(i)->DisplayName),
                             QVariant::fromValue<void*>(statuses.InOrder(i)));
        }
        PresenceAmendAlternateNumberFilterAlignEdit->setValidChars(
            consoleSettings().ContactNumberType == "Numeric" ? "[0..9,(,), ,-,+,.,#,*]" : "[]");
        // Kept without ownership for UpdatePresenceChanges, so the contact must live as long as
        // the frame may still send. A null contact leaves nothing to send.
        contact_ = contact;
        const TDSKContactStatus* state = contact ? contact->ContactStatus : nullptr;
        const platform::TDateTime now = platform::nowDateTime();
        if (state) {
            // findData returns -1 for a status that is no longer in the list, and the selection
            // then falls back to "available".
            const int at = list.findData(QVariant::fromValue<void*>(state->Status));
            list.setCurrentIndex(at > 0 ? at : 0);
            // Called directly because the signal is suppressed during the fill. It clears every
            // field, so it has to run before the contact's own values are loaded.
            PresenceAmendStatusComboBoxChange();
            filling_ = true;
            PresenceRODNDLabel->setVisible(state->DoNotDisturb);
            PresenceAmendExpiryDateDateTimePicker->setDateTimeValue(
                datePart(state->Expiry) != 0 ? state->Expiry : now);
            PresenceAmendExpiryTimeDateTimePicker->setDateTimeValue(
                timePart(state->Expiry) != 0 ? state->Expiry : now);
            PresenceAmendAlternateNumberFilterAlignEdit->setTextValue(state->RedirectNumber());
            PresenceAmendNotesMemo->setPlainText(toQt(state->Notes));
        } else {
            list.setCurrentIndex(0);
            PresenceAmendStatusComboBoxChange();
        }
        list.setFocus();
        filling_ = false;
        setUpdatesEnabled(true);
        // Done last because the status change above clears both flags. An expiry of 45000.0 gives
        // a set date and an unset time.
        dateSet_ = state && datePart(state->Expiry) != 0;
        timeSet_ = state && timePart(state->Expiry) != 0;
    } catch (const std::exception& e) {
        filling_ = false;
        setUpdatesEnabled(true);
        EXCEPTION("TPresenceStatusAmendFrame.UpdateScreenDetails", e.what());
    }
}

// Applies one rule to a field and its caption. "N" in either case disables the field, exactly "R"
// makes it required with a bold red caption, and any other value leaves it enabled but optional.
void TPresenceStatusAmendFrame::applyRule(const std::string& rule, QLabel* caption, QWidget* control) {
    const bool enabled = !platform::equalsIgnoreCase(rule, "N");
    const bool required = rule == "R";
    control->setEnabled(enabled);
    QFont font = caption->font();
    font.setBold(required);
    caption->setFont(font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, required ? QColor(Qt::red) : palette.color(QPalette::Text));
    caption->setPalette(palette);
    // This only ever shows the note. The caller hides it before applying the four rules, so it is
    // visible if at least one field is required.
    if (required)
        PresenceAmendRequiredLabel->show();
    background(control, enabled ? QPalette::ToolTipBase : QPalette::Button);
}

// Resets all the details for the newly chosen status, since values entered for the previous one
// need not suit it, and then applies the new rules.
void TPresenceStatusAmendFrame::PresenceAmendStatusComboBoxChange() {
    try {
        // The method runs both on the operator's choice and inside UpdateScreenDetails. Restoring
        // the earlier value, not simply false, keeps the outer fill protected.
        const bool wasFilling = filling_;
        filling_ = true;
        setUpdatesEnabled(false);
        PresenceAmendRequiredLabel->hide();
        const platform::TDateTime now = platform::nowDateTime();
        PresenceAmendExpiryDateDateTimePicker->setDateTimeValue(now);
        PresenceAmendExpiryTimeDateTimePicker->setDateTimeValue(now);
        PresenceAmendAlternateNumberFilterAlignEdit->setTextValue({});
        PresenceAmendNotesMemo->clear();
        const TDSKPresenceStatus* definition = SelectedDefinition();
        PresenceRODNDLabel->setVisible(definition &&
                                       platform::equalsIgnoreCase(definition->DoNotDisturb, "Y"));
        // "Available" has no definition, so each field gets the rule "N" and is disabled.
        const std::string none = "N";
        applyRule(definition ? definition->ExpiryDateRule : none, ExpiryDateLabel,
                  PresenceAmendExpiryDateDateTimePicker);
        applyRule(definition ? definition->ExpiryTimeRule : none, ExpiryTimeLabel,
                  PresenceAmendExpiryTimeDateTimePicker);
        applyRule(definition ? definition->AlternateNumberRule : none, AlternateNumberLabel,
                  PresenceAmendAlternateNumberFilterAlignEdit);
        applyRule(definition ? definition->NotesRule : none, NotesLabel, PresenceAmendNotesMemo);
        setUpdatesEnabled(true);
        filling_ = wasFilling;
        // The pickers were just set to the current moment, which is not an expiry anyone entered.
        dateSet_ = timeSet_ = false;
    } catch (const std::exception& e) {
        setUpdatesEnabled(true);
        EXCEPTION("TPresenceStatusAmendFrame.PresenceAmendStatusComboBoxChange", e.what());
    }
}

// Checks the fields in screen order and stops at the first failure, with a message and the focus
// on the field concerned. It also updates the expiry flags, so it must run before ExpiryToSend.
bool TPresenceStatusAmendFrame::ValidatePresenceStatus(const TDSKPresenceStatus* definition) {
    try {
        if (!definition)
            return true;
        auto fail = [](const std::string& text, QWidget* control) {
            inform(text);
            control->setFocus();
            return false;
        };
        const platform::TDateTime now = platform::nowDateTime();
        const double today = datePart(now);
        const double date = datePart(PresenceAmendExpiryDateDateTimePicker->dateTimeValue());
        // A required date counts as given even if the operator left the picker as it was, so the
        // value shown is checked and sent.
        if (definition->ExpiryDateRule == "R")
            dateSet_ = true;
        // Whole days are compared, so today's date passes whatever the time.
        if (dateSet_ && date < today)
            return fail(strEXPIRY_DATE_ERROR, PresenceAmendExpiryDateDateTimePicker);
        if (definition->ExpiryTimeRule == "R")
            timeSet_ = true;
        if (timeSet_) {
            const double day = definition->ExpiryDateRule == "R" ? date : today;
            const double time = timePart(PresenceAmendExpiryTimeDateTimePicker->dateTimeValue());
            // With a required date of 45001, a time of 0.25 and the present at 45000.5, the sum
            // 45001.25 passes; with the date 45000 it is 45000.25 and fails. A time equal to the
            // present passes.
            if (milliseconds(day + time) < milliseconds(now))
                return fail(strEXPIRY_TIME_ERROR, PresenceAmendExpiryTimeDateTimePicker);
        }
        // Text made only of blanks counts as missing, here and for the notes.
        if (definition->AlternateNumberRule == "R" &&
            platform::trim(PresenceAmendAlternateNumberFilterAlignEdit->textValue()).empty())
            return fail(strMUST_ENTER_ALTERNATE_NUMBER, PresenceAmendAlternateNumberFilterAlignEdit);
        if (definition->NotesRule == "R" &&
            platform::trim(fromQt(PresenceAmendNotesMemo->toPlainText())).empty())
            return fail(strMUST_ENTER_PRESENCE_NOTES, PresenceAmendNotesMemo);
        return true;
    } catch (const std::exception& e) {
        EXCEPTION("TPresenceStatusAmendFrame.ValidatePresenceStatus", e.what());
        return false;
    }
}

// A part that is not set contributes 0. With the date picker at 45001.6 and the time picker at
// 45002.75, both flags give 45001.75, the date alone gives 45001.0, and neither gives 0.
platform::TDateTime TPresenceStatusAmendFrame::ExpiryToSend() const {
    return (dateSet_ ? datePart(PresenceAmendExpiryDateDateTimePicker->dateTimeValue()) : 0.0) +
           (timeSet_ ? timePart(PresenceAmendExpiryTimeDateTimePicker->dateTimeValue()) : 0.0);
}

// Sends the operator's choice and returns true once the request has gone out; the contact itself
// is not changed here. False means failed validation, no contact, nothing to delete or a request
// that failed.
bool TPresenceStatusAmendFrame::UpdatePresenceChanges() {
    constexpr const char* kName = "TStatusForm.PresenceApplyButtonClick";
    try {
        const TDSKPresenceStatus* definition = SelectedDefinition();
        if (!ValidatePresenceStatus(definition) || !contact_)
            return false;
        const TDSKContactStatus* state = contact_->ContactStatus;
        // Empty when the contact has no status yet. An amendment is then sent with an empty
        // reference.
        const std::string reference = state ? state->ContactStatusRef : std::string();
        agent::TQDXAgent* agent = consoleContext().G_OperatorOBJ;
        int32_t invokeID = 0;
        // Remains the result when there is no agent, so that case takes the same failure path as a
        // refused request.
        int32_t rc = agent::kNotConnected;
        const char* request = nullptr;
        if (!definition) {
            // Choosing "available" deletes the stored status. A contact without one has nothing to
            // delete, so no request is sent and no message is shown.
            if (reference.empty())
                return false;
            request = "DeleteContactStatus";
            GP_LogFields({kName, "DeleteContactStatus(" + reference + ")"});
            if (agent)
                rc = agent->DeleteContactStatus(invokeID, reference);
        } else {
            request = "AmendContactStatus";
            const platform::TDateTime expiry = ExpiryToSend();
            const std::string notes = fromQt(PresenceAmendNotesMemo->toPlainText());
            const std::string number = PresenceAmendAlternateNumberFilterAlignEdit->textValue();
            GP_LogFields({kName, "AmendContactStatus(" + reference + "," + contact_->ContactRef + "," +
                                     definition->StatusRef + "," + notes + "," + logDateTime(expiry) + "," +
                                     number + ")"});
            if (agent)
                rc = agent->AmendContactStatus(invokeID, reference, contact_->ContactRef,
                                               definition->StatusRef, notes, expiry, number);
        }
        std::string result;
        GP_GetReturnCode(rc, result);
        GP_LogFields({kName, std::string(request) + " - " + result, "Invoke: " + std::to_string(invokeID)});
        // A request that could not be sent is the operator's to know, and nothing waits for it.
        if (rc != 0) {
            inform(strMSG_FAILED_AMEND_CONTACT_STATUS);
            return false;
        }
        // Only a request that was accepted is noted as pending, under the id the agent call filled
        // in. Without the invoke ids object it is not noted, but still counts as sent.
        if (TInvokeIDs* ids = consoleContext().G_InvokeIDs.get())
            TInvokeIDs::AddPending(ids->ContactStatusUpdates, invokeID);
        return true;
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
        return false;
    }
}

} // namespace console
