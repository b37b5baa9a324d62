// The General page of the voice configuration's view: the voice queue location, the in-queue
// position threshold and the estimated answer time thresholds, each with its override message,
// shown from the voice graph's default details and stored back by Update.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <functional>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/frame/form_helpers.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/text.h"
#include "platform/ui_text.h"
#include "voice_parts.h"

namespace admin {

namespace {

// The text is dropped when there is no message object to show it.
void generalNote(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

QLineEdit* numberEdit(const char* name, const char* text) {
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setMaximumWidth(60);
    return e;
}

// Blank, non-numeric or overflowing text counts as 0, so callers that must tell blank from zero
// have to look at the text itself. " 12 " gives 12 and "" gives 0.
int numberIn(const QLineEdit* e) {
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Seconds from minutes and seconds, and back.
int JoinMinutesSeconds(int minutes, int seconds) {
    // 2 minutes and 5 seconds give 125; ShowGeneralSettings goes back with 125 / 60 = 2 and 125 %
    // 60 = 5.
    return minutes * 60 + seconds;
}

// Each entry carries its message reference as item data, and the first match is selected. When
// none matches, the present choice stays.
void selectMessage(QComboBox* c, const std::string& ref) {
    for (int i = 0; i < c->count(); ++i)
        if (platform::ui::fromQt(c->itemData(i).toString()) == platform::trim(ref)) {
            c->setCurrentIndex(i);
            return;
        }
}

// The edit with its up-down beside it.
QHBoxLayout* withUpDown(QLineEdit* edit, QSpinBox* upDown) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(edit);
    pair->addWidget(upDown);
    return pair;
}

} // namespace

// Creates the number edits with their spin buttons and lays them out in GroupBox8 and GroupBox9.
// The group boxes and the override message lists are used here and must already exist.
void TSQRConfigForm::buildGeneralSettings() {
    IQP_Threshold = numberEdit("IQP_Threshold", "30");
    // The spin buttons step the edit's number within its range, without wrapping; the edit's
    // handler then runs as for a typed number.
    const auto upDown = [](const char* name, QLineEdit*& edit, int low, int high,
                           std::function<void()> edited) {
        // The edit is captured by reference to the form's member, not to a local variable, so the
        // callback still finds it after this method returns. The handler is called by hand because
        // setText does not emit textEdited.
        return new voice_parts::UpDown(name, [&edit, low, high, edited](int step) {
            edit->setText(QString::number(voice_parts::steppedValue(*edit, step, low, high, false)));
            edited();
        });
    };
    IQP_ThresholdUpDown = upDown("IQP_ThresholdUpDown", IQP_Threshold, 1, 30, [this] { thresholdEdited(); });
    auto* g8 = new QGridLayout(GroupBox8);
    g8->addWidget(new QLabel("Threshold"), 0, 0);
    g8->addLayout(withUpDown(IQP_Threshold, IQP_ThresholdUpDown), 0, 1);
    g8->addWidget(new QLabel("Callers"), 0, 2);
    g8->addWidget(new QLabel("Exceeded Threshold Override Message"), 1, 0);
    g8->addWidget(IQP_ThresholdOverideMessageList, 1, 1, 1, 3);
    g8->setColumnStretch(3, 1);
    // The starting values are a minimum of 0:01 and a maximum of 1:00, so the rule that the
    // minimum is below the maximum holds from the start.
    EAT_MinMThreshold = numberEdit("EAT_MinMThreshold", "0");
    EAT_MinSThreshold = numberEdit("EAT_MinSThreshold", "1");
    EAT_MaxMThreshold = numberEdit("EAT_MaxMThreshold", "1");
    EAT_MaxSThreshold = numberEdit("EAT_MaxSThreshold", "0");
    // The minimum's seconds step down to 0, which its edit's handler lifts to 1.
    EAT_MinMThresholdUpDown = upDown("EAT_MinMThresholdUpDown", EAT_MinMThreshold, 0, 30,
                                     [this] { answerTimeEdited(EAT_MinMThreshold, true, true); });
    EAT_MinSThresholdUpDown = upDown("EAT_MinSThresholdUpDown", EAT_MinSThreshold, 0, 59,
                                     [this] { answerTimeEdited(EAT_MinSThreshold, true, false); });
    EAT_MaxMThresholdUpDown = upDown("EAT_MaxMThresholdUpDown", EAT_MaxMThreshold, 0, 30,
                                     [this] { answerTimeEdited(EAT_MaxMThreshold, false, true); });
    EAT_MaxSThresholdUpDown = upDown("EAT_MaxSThresholdUpDown", EAT_MaxSThreshold, 0, 59,
                                     [this] { answerTimeEdited(EAT_MaxSThreshold, false, false); });
    auto* g9 = new QGridLayout(GroupBox9);
    int line = 0;
    // Each pass fills two grid rows, the times and then the message: rows 0 and 1 for the minimum,
    // 2 and 3 for the maximum.
    for (const bool minimum : {true, false}) {
        g9->addWidget(new QLabel(minimum ? "Minimum" : "Maximum"), line, 0);
        g9->addLayout(minimum ? withUpDown(EAT_MinMThreshold, EAT_MinMThresholdUpDown)
                              : withUpDown(EAT_MaxMThreshold, EAT_MaxMThresholdUpDown),
                      line, 1);
        g9->addWidget(new QLabel("Min"), line, 2);
        g9->addLayout(minimum ? withUpDown(EAT_MinSThreshold, EAT_MinSThresholdUpDown)
                              : withUpDown(EAT_MaxSThreshold, EAT_MaxSThresholdUpDown),
                      line, 3);
        g9->addWidget(new QLabel("Sec"), line, 4);
        g9->addWidget(new QLabel("Override Message"), line + 1, 0);
        g9->addWidget(minimum ? EAT_MinOverideMessageList : EAT_MaxOverideMessageList, line + 1, 1, 1, 5);
        line += 2;
    }
    g9->setColumnStretch(5, 1);
}

// Must run after buildGeneralSettings, which creates the edits connected here. The handlers
// rewrite the edits with setText, and as that does not emit textEdited, they are not entered again
// through these connections.
void TSQRConfigForm::connectGeneralSettings() {
    QWidget* page = GroupBox8;
    QObject::connect(IQP_Threshold, &QLineEdit::textEdited, page, [this] { thresholdEdited(); });
    QObject::connect(EAT_MinMThreshold, &QLineEdit::textEdited, page,
                     [this] { answerTimeEdited(EAT_MinMThreshold, true, true); });
    QObject::connect(EAT_MinSThreshold, &QLineEdit::textEdited, page,
                     [this] { answerTimeEdited(EAT_MinSThreshold, true, false); });
    QObject::connect(EAT_MaxMThreshold, &QLineEdit::textEdited, page,
                     [this] { answerTimeEdited(EAT_MaxMThreshold, false, true); });
    QObject::connect(EAT_MaxSThreshold, &QLineEdit::textEdited, page,
                     [this] { answerTimeEdited(EAT_MaxSThreshold, false, false); });
    // Unlike textEdited, this signal also comes from changes made by code, so the flag is needed
    // to keep ShowGeneralSettings from marking the page as edited.
    for (QComboBox* c : {VoiceQueueLocationList, IQP_ThresholdOverideMessageList, EAT_MinOverideMessageList,
                         EAT_MaxOverideMessageList})
        QObject::connect(c, &QComboBox::currentTextChanged, page, [this] {
            if (!generalFilling_)
                generalEdited();
        });
    QObject::connect(GeneralUpdateBtn, &QPushButton::clicked, page, [this] { GeneralUpdateBtnClick(); });
}

void TSQRConfigForm::generalEdited() {
    editor_.SetMark(VoiceMark::General, true);
    GeneralUpdateBtn->setEnabled(true);
}

// Copies the graph's default details into the controls and ends with the page unedited. Without a
// graph nothing changes.
void TSQRConfigForm::ShowGeneralSettings() {
    const TSQRStaticDetails* graph = editor_.Graph();
    if (!graph)
        return;
    const TQDXDefaultDetails& d = graph->DefaultDetails;
    generalFilling_ = true;
    if (editor_.QueueLocationShown()) {
        // With free entry the location is shown as text even if it is not in the list. Otherwise
        // it must match an entry, and findText's -1 for a missing one leaves nothing selected.
        if (editor_.FreeFormatEntry())
            VoiceQueueLocationList->setEditText(platform::ui::toQt(d.Voice_Location));
        else
            VoiceQueueLocationList->setCurrentIndex(
                VoiceQueueLocationList->findText(platform::ui::toQt(d.Voice_Location)));
    }
    IQP_Threshold->setText(QString::number(d.IQP_Threshold));
    // Thresholds are held in seconds and shown in two edits: 90 becomes 1 minute and 30 seconds.
    EAT_MaxMThreshold->setText(QString::number(d.EAT_Max_Threshold / 60));
    EAT_MaxSThreshold->setText(QString::number(d.EAT_Max_Threshold % 60));
    EAT_MinMThreshold->setText(QString::number(d.EAT_Min_Threshold / 60));
    EAT_MinSThreshold->setText(QString::number(d.EAT_Min_Threshold % 60));
    selectMessage(IQP_ThresholdOverideMessageList, d.IQP_Threshold_Message_ID);
    selectMessage(EAT_MinOverideMessageList, d.EAT_Min_Threshold_Message_ID);
    selectMessage(EAT_MaxOverideMessageList, d.EAT_Max_Threshold_Message_ID);
    // Released only after the last control is filled; the button and the mark are then reset
    // together, the reverse of generalEdited.
    generalFilling_ = false;
    GeneralUpdateBtn->setEnabled(false);
    editor_.SetMark(VoiceMark::General, false);
}

// Keeps the digits and brings the number into 1 to 30 while the user types: 45 becomes 30 and 0
// becomes 1. An empty edit is left empty so that a new number can be typed, and
// GeneralUpdateBtnClick refuses it if it is still blank.
void TSQRConfigForm::thresholdEdited() {
    const std::string digits = DigitsOnly(TypedText(*IQP_Threshold));
    if (!digits.empty()) {
        // Nine digits always fit the conversion, so a long run of digits cannot make std::stoll
        // throw.
        const long long n = std::stoll(digits.substr(0, 9));
        IQP_Threshold->setText(QString::number(std::clamp<long long>(n, 1, 30)));
    } else {
        IQP_Threshold->setText({});
    }
    generalEdited();
}

// Serves all four time edits, for typing and for the spin buttons. One flag says which threshold
// the edit belongs to, the other whether it holds minutes or seconds.
void TSQRConfigForm::answerTimeEdited(QLineEdit* edit, bool minimum, bool minutes) {
    const std::string digits = DigitsOnly(TypedText(*edit));
    // A blank edit becomes 0, and leading zeros go: "007" turns into 7.
    edit->setText(digits.empty() ? "0" : QString::number(std::stoll(digits.substr(0, 9))));
    const int low = JoinMinutesSeconds(numberIn(EAT_MinMThreshold), numberIn(EAT_MinSThreshold));
    const int high = JoinMinutesSeconds(numberIn(EAT_MaxMThreshold), numberIn(EAT_MaxSThreshold));
    // Both times are compared in whole seconds, and equal times are refused too. With 0:01 and
    // 1:00, typing 1 as the minimum's minutes gives 61 against 60: the note is shown, the edit
    // steps back to 0, and the second call accepts 1 against 60.
    if (low >= high) {
        generalNote(minimum ? "The minimum estimated answer time must be less than the maximum."
                            : "The maximum estimated answer time must be greater than the minimum.");
        edit->setText(QString::number(numberIn(edit) + (minimum ? -1 : 1)));
        answerTimeEdited(edit, minimum, minutes); // the stepped value is checked again
        return;
    }
    const int n = numberIn(edit);
    // Minutes are held to 0 to 30 and seconds to 0 to 59, but the minimum's seconds start at 1. So
    // 75 in the maximum's seconds becomes 59, and 0 in the minimum's becomes 1.
    const int bounded = minutes ? std::clamp(n, 0, 30) : std::clamp(n, minimum ? 1 : 0, 59);
    if (bounded != n)
        edit->setText(QString::number(bounded));
    generalEdited();
}

// Writes the page into the graph's default details and flags the configuration as changed. A
// refused update leaves the button and the mark on, so the user can complete the fields and press
// it again.
void TSQRConfigForm::GeneralUpdateBtnClick() {
    try {
        TSQRStaticDetails* graph = editor_.Graph();
        if (!graph)
            return;
        // Every field is checked before any is stored: an update stores all or nothing.
        if (IQP_Threshold->text().trimmed().isEmpty() ||
            IQP_ThresholdOverideMessageList->currentIndex() < 0 ||
            EAT_MinOverideMessageList->currentIndex() < 0 || EAT_MaxOverideMessageList->currentIndex() < 0) {
            generalNote("The general details have not been updated: enter the threshold and select each "
                        "override message.");
            return;
        }
        TQDXDefaultDetails& d = graph->DefaultDetails;
        // When the queue location is not shown, an empty one is stored. A longer entry is cut to
        // 40 characters.
        std::string location =
            editor_.QueueLocationShown() ? TypedText(*VoiceQueueLocationList) : std::string();
        if (location.size() > 40)
            location.resize(40);
        d.Voice_Location = location;
        d.IQP_Threshold = numberIn(IQP_Threshold);
        d.IQP_Threshold_Message_ID =
            platform::ui::fromQt(IQP_ThresholdOverideMessageList->currentData().toString());
        // The two edits are joined into seconds again, so 1 and 30 are stored as 90.
        d.EAT_Min_Threshold = JoinMinutesSeconds(numberIn(EAT_MinMThreshold), numberIn(EAT_MinSThreshold));
        d.EAT_Min_Threshold_Message_ID =
            platform::ui::fromQt(EAT_MinOverideMessageList->currentData().toString());
        d.EAT_Max_Threshold = JoinMinutesSeconds(numberIn(EAT_MaxMThreshold), numberIn(EAT_MaxSThreshold));
        d.EAT_Max_Threshold_Message_ID =
            platform::ui::fromQt(EAT_MaxOverideMessageList->currentData().toString());
        editor_.WriteLog("GeneralUpdateBtnClick()-> Voice Plexa : VoiceQueueLocation=" +
                         TypedText(*VoiceQueueLocationList) + " IQP_Threshold=" + TypedText(*IQP_Threshold) +
                         " Date/Time(" + LogDateTime() + ")");
        // Reached only once all fields are stored; the page then counts as unedited, while the
        // configuration as a whole counts as changed.
        editor_.SetMark(VoiceMark::General, false);
        GeneralUpdateBtn->setEnabled(false);
        editor_.SetConfigChanged(true);
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.GeneralUpdateBtnClick", e.what());
    }
}

} // namespace admin
