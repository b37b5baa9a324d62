// The Phrases and Messages pages of the voice configuration's view: the phrase and message lists
// the voice server reported, and the current phrase and message edited over the administrator's
// telephone call, through the editor's requests.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/frame/form_helpers.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// Shown when a request returns 2. In these handlers 0 means success, and another non-zero result
// brings the text of the operation at hand.
constexpr const char* kCommsError = "An unknown voice server communication error has occrued";
constexpr const char* kPhraseProblem = "This phrase contains an unknown problem.";
constexpr const char* kMessageProblem = "This message contains an unknown problem";
constexpr const char* kPhraseExists =
    "A Phrase with this discription already exists.\n\rPlease enter a diffrent phrase discription.";
constexpr const char* kMessageExists =
    "A Message with this discription already exists.\n\rPlease enter a diffrent Message discription.";
// Compared with the current text of PhraseTypeComboBox, so it must match that caption exactly.
constexpr const char* kSystem = "System Phrases";
// A message's type is its place here plus one: Standard is 1, Queue Position 2 and Estimated
// Answer Time 3. Reordering would change the meaning of stored types, and MessageTypeListChange
// also compares the text "Standard".
constexpr const char* kTypes[] = {"Standard", "Queue Position", "Estimated Answer Time"};
constexpr int kRefRole = Qt::UserRole;

// Without a message service the text is dropped and the caller goes on.
void note(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

void hourglassOn(bool on) {
    if (AdminMessages* m = adminMessages())
        m->SetHourglass(on);
}

QString qtext(const std::string& s) {
    return platform::ui::toQt(s);
}

// Trimmed text, used to compare descriptions and to treat a field of blanks as empty.
std::string plain(const QString& s) {
    return std::string(platform::trim(platform::ui::fromQt(s)));
}

// The button starts disabled; the handlers turn it on once there is something to update or delete.
QPushButton* pageButton2(const char* name, const char* caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setEnabled(false);
    return b;
}

// A null row gives an empty ref, so callers need no check of their own.
std::string refOf(const QTreeWidgetItem* row) {
    return row ? platform::ui::fromQt(row->data(0, kRefRole).toString()) : std::string();
}

// The row captioned with the description, other than `except`; nullptr when none.
QTreeWidgetItem* rowCaptioned(QTreeWidget& list, const std::string& description,
                              const QTreeWidgetItem* except) {
    // The row's caption is trimmed but the description is not, so callers pass it through plain
    // first. The comparison is case-sensitive.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (QTreeWidgetItem* r = list.topLevelItem(i); r != except && plain(r->text(0)) == description)
            return r;
    return nullptr;
}

} // namespace

// PhraseTypeComboBox must exist before this runs, because its change signal is connected here.
void TSQRConfigForm::buildPhraseList(QVBoxLayout& layout) {
    PhraseList = new QTreeWidget;
    PhraseList->setObjectName("PhraseList");
    PhraseList->setHeaderLabels({"Phrase Description"});
    PhraseList->setRootIsDecorated(false);
    PhraseList->setSortingEnabled(true);
    PhraseList->sortByColumn(0, Qt::AscendingOrder);
    layout.addWidget(PhraseList, 1);
    auto* h = new QHBoxLayout;
    Phrase_Description = new QLineEdit;
    Phrase_Description->setObjectName("Phrase_Description");
    Phrase_Description->setEnabled(false);
    UpdatePhraseBtn = pageButton2("UpdatePhraseBtn", "&Update");
    PhraseDeleteBtn = pageButton2("PhraseDeleteBtn", "&Delete");
    h->addWidget(new QLabel("Description"));
    h->addWidget(Phrase_Description, 1);
    h->addWidget(UpdatePhraseBtn);
    h->addWidget(PhraseDeleteBtn);
    layout.addLayout(h);
    // The list serves as the context of the connections, so they end when it is destroyed.
    QWidget* page = PhraseList;
    QObject::connect(PhraseTypeComboBox, &QComboBox::currentIndexChanged, page,
                     [this] { PhraseTypeComboBoxChange(); });
    QObject::connect(PhraseList, &QTreeWidget::itemClicked, page, [this] { PhraseListClick(); });
    QObject::connect(UpdatePhraseBtn, &QPushButton::clicked, page, [this] { UpdatePhraseBtnClick(); });
    QObject::connect(PhraseDeleteBtn, &QPushButton::clicked, page, [this] { PhraseDeleteBtnClick(); });
    QObject::connect(Phrase_Description, &QLineEdit::textChanged, page, [this] {
        // textChanged also fires when code sets the text. phraseFilling_ is raised around such
        // calls, or loading a phrase would mark it as edited.
        if (phraseFilling_)
            return;
        // Flag3 means unsaved edits. With Flag1, which says that the call holds a phrase, it
        // decides whether the user is asked before the phrase is replaced.
        editor_.CurrentPhrase().Flag3 = true;
        editor_.SetMark(VoiceMark::Phrase, true);
        UpdatePhraseBtn->setEnabled(true);
    });
}

// Builds the message list, its fields and their connections. The fields start disabled until a
// message is picked or a new one is begun.
void TSQRConfigForm::buildMessageList(QVBoxLayout& layout) {
    MessageList = new QTreeWidget;
    MessageList->setObjectName("MessageList");
    MessageList->setHeaderLabels({"Description"});
    MessageList->setRootIsDecorated(false);
    MessageList->setSortingEnabled(true);
    MessageList->sortByColumn(0, Qt::AscendingOrder);
    layout.addWidget(MessageList, 1);
    auto* g = new QGridLayout;
    Message_Description = new QLineEdit;
    Message_Description->setObjectName("Message_Description");
    StartPhraseList = new QComboBox;
    StartPhraseList->setObjectName("StartPhraseList");
    EndPhraseList = new QComboBox;
    EndPhraseList->setObjectName("EndPhraseList");
    MessageTypeList = new QComboBox;
    MessageTypeList->setObjectName("MessageTypeList");
    // The type number travels as the item's data, which MessageTypeListChange stores in the
    // message and MessageListClick searches for.
    for (int i = 0; i < 3; ++i)
        MessageTypeList->addItem(kTypes[i], i + 1);
    MessageTypeList->setCurrentIndex(-1);
    TestValue = new QLineEdit("0");
    TestValue->setObjectName("TestValue");
    UpdateMessageBtn = pageButton2("UpdateMessageBtn", "&Update");
    MessageDeleteBtn = pageButton2("MessageDeleteBtn", "&Delete");
    g->addWidget(new QLabel("Description"), 0, 0);
    g->addWidget(Message_Description, 0, 1, 1, 3);
    g->addWidget(new QLabel("Start Phrase"), 1, 0);
    g->addWidget(StartPhraseList, 1, 1);
    g->addWidget(new QLabel("Message Type"), 1, 2);
    g->addWidget(MessageTypeList, 1, 3);
    g->addWidget(new QLabel("End Phrase"), 2, 0);
    g->addWidget(EndPhraseList, 2, 1);
    g->addWidget(new QLabel("Test Value"), 2, 2);
    g->addWidget(TestValue, 2, 3);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(UpdateMessageBtn);
    b->addWidget(MessageDeleteBtn);
    layout.addLayout(g);
    layout.addLayout(b);
    EnableMessageProperties(false);
    QWidget* page = MessageList;
    QObject::connect(MessageList, &QTreeWidget::itemClicked, page, [this] { MessageListClick(); });
    QObject::connect(UpdateMessageBtn, &QPushButton::clicked, page, [this] { UpdateMessageBtnClick(); });
    QObject::connect(MessageDeleteBtn, &QPushButton::clicked, page, [this] { MessageDeleteBtnClick(); });
    QObject::connect(MessageTypeList, &QComboBox::currentIndexChanged, page,
                     [this] { MessageTypeListChange(); });
    // Shared by the description and both phrase boxes, so an edit in these fields sets the same
    // flag, mark and button.
    const auto changed = [this] {
        editor_.CurrentMessage().Flag3 = true;
        editor_.SetMark(VoiceMark::Message, true);
        UpdateMessageBtn->setEnabled(true);
    };
    QObject::connect(Message_Description, &QLineEdit::textChanged, page, [this, changed] {
        if (!messageFilling_)
            changed();
    });
    for (const bool start : {true, false})
        QObject::connect(start ? StartPhraseList : EndPhraseList, &QComboBox::currentIndexChanged, page,
                         [this, changed, start] {
                             QComboBox* c = start ? StartPhraseList : EndPhraseList;
                             // Clearing a choice sets the index to -1, which is no choice by the
                             // user, and a load in progress is no edit either.
                             if (messageFilling_ || c->currentIndex() < 0)
                                 return;
                             changed();
                             // Takes both the ref and the caption of the phrase. Choosing "None"
                             // stores an empty ref, which the start phrase checks before playing
                             // or saving reject.
                             TMessage& m = editor_.CurrentMessage();
                             (start ? m.PhraseRef1 : m.PhraseRef2) =
                                 platform::ui::fromQt(c->currentData().toString());
                             (start ? m.PhraseDescription1 : m.PhraseDescription2) = TypedText(*c);
                         });
    QObject::connect(TestValue, &QLineEdit::textEdited, page, [this] {
        std::string digits;
        for (const char c : TypedText(*TestValue))
            if (c >= '0' && c <= '9')
                digits += c;
        // Cutting to nine digits keeps std::stoll within range however much is pasted. "0120"
        // becomes 120, "123456" becomes 50000 and an empty field becomes 0.
        const long long n = digits.empty() ? 0 : std::stoll(digits.substr(0, 9));
        TestValue->setText(QString::number(n > 50000 ? 50000 : n));
    });
}

// Clearing deletes the rows, so a row pointer held by a caller is dangling afterwards and no row
// is selected.
void TSQRConfigForm::fillPhraseList() {
    PhraseList->clear();
    const bool system = PhraseTypeComboBox->currentText() == kSystem;
    for (const TPhraseItem& p : system ? editor_.SystemPhrases : editor_.UserPhrases) {
        auto* row = new QTreeWidgetItem(PhraseList, QStringList{qtext(p.Description)});
        row->setData(0, kRefRole, qtext(p.PhraseRef));
    }
}

void TSQRConfigForm::fillPhraseChoices() {
    // Without the blockers, clearing and refilling would run the change handler of the boxes and
    // could alter the current message.
    const QSignalBlocker a(StartPhraseList), b(EndPhraseList);
    for (QComboBox* c : {StartPhraseList, EndPhraseList}) {
        c->clear();
        // System phrases are never a message's start or end.
        for (const TPhraseItem& p : editor_.UserPhrases)
            c->addItem(qtext(p.Description), qtext(p.PhraseRef));
        // "None" carries an empty ref. It is added before the sort, so it takes its alphabetical
        // place among the phrases.
        c->addItem("None", QString());
        c->model()->sort(0);
        c->setCurrentIndex(-1);
    }
}

void TSQRConfigForm::fillMessageList() {
    MessageList->clear();
    for (const TMessageItem& m : editor_.Messages) {
        auto* row = new QTreeWidgetItem(MessageList, QStringList{qtext(m.Description)});
        row->setData(0, kRefRole, qtext(m.MessageRef));
    }
}

// Refills the override boxes with the messages of type 1, plus "None", and keeps the earlier
// choice where its text still exists.
void TSQRConfigForm::fillOverrideChoices() {
    const QSignalBlocker block(GeneralUpdateBtn);
    // Blocking GeneralUpdateBtn silences that button alone; the combo boxes still emit signals
    // during the refill, so the flag stays up for the whole of it.
    generalFilling_ = true;
    for (QComboBox* c :
         {IQP_ThresholdOverideMessageList, EAT_MinOverideMessageList, EAT_MaxOverideMessageList}) {
        const QString was = c->currentText();
        c->clear();
        for (const TMessageItem& m : editor_.Messages)
            if (m.MessageType == 1)
                c->addItem(qtext(m.Description), qtext(m.MessageRef));
        c->addItem("None", QString());
        c->model()->sort(0);
        // The choice is restored by text because its index may have moved. If the message was
        // deleted or renamed, findText gives -1 and the box shows nothing.
        c->setCurrentIndex(c->findText(was));
    }
    generalFilling_ = false;
}

void TSQRConfigForm::fillPhrasesAndMessages() {
    {
        // Changing the type would otherwise run PhraseTypeComboBoxChange, which may ask about
        // unsaved work and clear the phrase on the call. The list is filled directly below
        // instead.
        const QSignalBlocker block(PhraseTypeComboBox);
        PhraseTypeComboBox->setCurrentIndex(0);
    }
    fillPhraseList();
    fillPhraseChoices();
    fillMessageList();
    fillOverrideChoices();
}

// A system phrase's description stays closed whatever the caller asks for.
void TSQRConfigForm::EnablePhraseDescription(bool enabled) {
    Phrase_Description->setEnabled(enabled && PhraseTypeComboBox->currentText() != kSystem);
}

// This opens the end phrase for any type, so MessageTypeListChange has to run afterwards to close
// it for a Standard message. TestValue is left to that method too.
void TSQRConfigForm::EnableMessageProperties(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{Message_Description, StartPhraseList, EndPhraseList,
                                                      MessageTypeList})
        w->setEnabled(enabled);
}

// Puts the buttons back after playing or recording turned them off. For a new phrase (Flag2)
// Delete is left alone, as there is no stored phrase to delete.
void TSQRConfigForm::restorePhraseButtons() {
    const TPhrase& p = editor_.CurrentPhrase();
    UpdatePhraseBtn->setEnabled(p.Flag3);
    if (!p.Flag2)
        PhraseDeleteBtn->setEnabled(PhraseTypeComboBox->currentText() != kSystem);
}

// Yes 6, No 7, Cancel 2.
int TSQRConfigForm::unsavedQuestion(const char* text) {
    AdminMessages* m = adminMessages();
    // With nobody to ask, the answer is No: the caller goes on without saving.
    return m ? static_cast<int>(m->ConfirmYesNoCancel(text)) : 7;
}

// Drops the current phrase when the other kind is listed: it offers to save, refills the list,
// clears the call's phrase and empties the fields, so nothing of the old kind can still be edited.
void TSQRConfigForm::PhraseTypeComboBoxChange() {
    try {
        TPhrase& p = editor_.CurrentPhrase();
        // Both flags are needed: an edit without a phrase on the call has nothing to store, and a
        // phrase without edits has nothing to lose.
        if (p.Flag3 && p.Flag1) {
            const int answer =
                unsavedQuestion("The current phrase is unsaved, do you wish to save this Phrase?");
            if (answer == 2)
                return;
            if (answer == 6)
                SavePhrase();
        }
        fillPhraseList();
        // The call is told to clear its phrase if it holds one. Flag1 is lowered whatever the
        // request returns.
        if (p.Flag1) {
            editor_.Request(
                [this](int32_t& id) {
                    return editor_.Client()->ClearPhrase(editor_.Client()->PortIdentifier(), id);
                },
                false);
            p.Flag1 = false;
        }
        p.Flag2 = p.Flag3 = false;
        editor_.SetMark(VoiceMark::Phrase, false);
        phraseFilling_ = true;
        Phrase_Description->clear();
        phraseFilling_ = false;
        p.PhraseRef.clear();
        p.Description.clear();
        EnablePhraseDescription(false);
        UpdatePhraseBtn->setEnabled(false);
        PhraseDeleteBtn->setEnabled(false);
        ShowVoiceStatus(editor_.VoiceState());
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.PhraseTypeComboBoxChange", e.what());
    }
}

// Loads the clicked phrase onto the call and then into the fields. The request comes before the
// fields are changed, so a failed load leaves the earlier phrase current.
void TSQRConfigForm::PhraseListClick() {
    try {
        QTreeWidgetItem* row = PhraseList->currentItem();
        // Voice state 3 is the one in which rows may be picked or deleted, and the one the
        // handlers return to when a play request fails.
        if (!row || editor_.VoiceState() != 3)
            return;
        TPhrase& p = editor_.CurrentPhrase();
        if (p.Flag3 && p.Flag1) {
            const int answer =
                unsavedQuestion("The current phrase is unsaved, do you wish to save this Phrase?");
            if (answer == 2)
                return;
            if (answer == 6) {
                const std::string description = plain(Phrase_Description->text());
                if (rowCaptioned(*PhraseList, description, nullptr)) {
                    note(kPhraseExists);
                    return;
                }
                if (SavePhrase()) {
                    editor_.AddPhrase(editor_.Client()->PhraseIdentifier(), TypedText(*Phrase_Description));
                    fillPhraseList();
                    fillPhraseChoices();
                }
                // A successful save has refilled the list and deleted the row clicked. The new
                // rows are unselected, so the handler ends and the user clicks again. After a
                // failed save the old row is still selected and is found here.
                row = nullptr;
                for (int i = 0; i < PhraseList->topLevelItemCount(); ++i)
                    if (PhraseList->topLevelItem(i)->isSelected())
                        row = PhraseList->topLevelItem(i);
                if (!row)
                    return;
            }
        }
        if (!editor_.VoiceProcessingAvailable()) {
            note("Unable to load phrase as voice processing is currently unavailable.");
            return;
        }
        hourglassOn(true);
        // Copied from the row once and used both for the request and for the current phrase.
        const std::string ref = refOf(row);
        const int r = editor_.Request(
            [this, &ref](int32_t& id) {
                return editor_.Client()->LoadPhrase(editor_.Client()->PortIdentifier(), ref, id);
            },
            false);
        hourglassOn(false);
        // The fields, flags and buttons are not yet touched at this point, so returning here needs
        // no undoing.
        if (r != 0) {
            note(r == 2 ? kCommsError : kPhraseProblem);
            return;
        }
        p.Flag1 = true;
        EnablePhraseDescription(true);
        p.Flag2 = false;
        // Raised just around setText, so that the loaded description does not count as an edit.
        phraseFilling_ = true;
        Phrase_Description->setText(row->text(0));
        phraseFilling_ = false;
        p.PhraseRef = ref;
        p.Description = platform::ui::fromQt(row->text(0));
        p.Flag3 = false;
        UpdatePhraseBtn->setEnabled(false);
        // A ref beginning with PHS, in upper or lower case, belongs to a user phrase. Others can
        // be loaded, but their description and Delete stay closed. This overrides the setting made
        // by EnablePhraseDescription above.
        const bool user = platform::upperCase(ref.substr(0, 3)) == "PHS";
        Phrase_Description->setEnabled(user);
        PhraseDeleteBtn->setEnabled(user);
        newPhrase_ = false;
        ShowVoiceStatus(editor_.VoiceState());
        NewPhraseBtn->setEnabled(user);
    } catch (const std::exception& e) {
        hourglassOn(false);
        LogException("TSQRConfigForm.PhraseListClick", e.what());
    }
}

// Starts an empty phrase. Flag2 and newPhrase_ mark it as not yet stored, which later makes
// UpdatePhraseBtnClick add it without removing an old entry.
void TSQRConfigForm::NewPhraseBtnClick() {
    try {
        TPhrase& p = editor_.CurrentPhrase();
        if (p.Flag3 && p.Flag1) {
            const int answer =
                unsavedQuestion("The current phrase is unsaved, do you wish to save this Phrase?");
            if (answer == 2)
                return;
            if (answer == 6)
                SavePhrase();
        }
        // The recording of the previous phrase must leave the call, or Flag1 would let the new
        // description be saved with the old sound.
        if (p.Flag1) {
            editor_.Request(
                [this](int32_t& id) {
                    return editor_.Client()->ClearPhrase(editor_.Client()->PortIdentifier(), id);
                },
                false);
            p.Flag1 = false;
        }
        phraseFilling_ = true;
        Phrase_Description->clear();
        phraseFilling_ = false;
        p.PhraseRef.clear();
        p.Description.clear();
        p.Flag2 = true;
        // Update is open before anything is recorded; UpdatePhraseBtnClick itself refuses a phrase
        // while Flag1 is down.
        UpdatePhraseBtn->setEnabled(true);
        PhraseDeleteBtn->setEnabled(false);
        EnablePhraseDescription(true);
        ShowVoiceStatus(editor_.VoiceState());
        Phrase_Description->setFocus();
        newPhrase_ = true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.NewPhraseBtnClick", e.what());
    }
}

// Starts recording on the call. The description is required first, and the two buttons go off
// before the request so that the phrase cannot be saved or deleted meanwhile.
void TSQRConfigForm::RecordPhraseBtnClick() {
    try {
        if (plain(Phrase_Description->text()).empty()) {
            note("You have not specified a phrase descripiton, this must be done before a new phrase can be "
                 "recorded");
            return;
        }
        UpdatePhraseBtn->setEnabled(false);
        PhraseDeleteBtn->setEnabled(false);
        const int r = editor_.Request(
            [this](int32_t& id) {
                return editor_.Client()->RecordPhrase(editor_.Client()->PortIdentifier(), id);
            },
            false);
        if (r != 0) {
            note(r == 2 ? kCommsError : "Unable to begin recording as an unknown error has occured.");
            // Recording never began, so the buttons are worked out again from the unchanged flags.
            restorePhraseButtons();
            return;
        }
        TPhrase& p = editor_.CurrentPhrase();
        // From here the call holds a phrase that is not stored, so leaving it brings the unsaved
        // question.
        p.Flag3 = p.Flag1 = true;
        editor_.SetMark(VoiceMark::Phrase, true);
        editor_.SetVoiceStatus(6);
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.RecordPhraseBtnClick", e.what());
    }
}

void TSQRConfigForm::PlayPhraseBtnClick() {
    try {
        UpdatePhraseBtn->setEnabled(false);
        PhraseDeleteBtn->setEnabled(false);
        // State 7 covers the time while the request is under way. It becomes 4 when the request
        // succeeds and goes back to 3 when it fails.
        editor_.SetVoiceStatus(7);
        const int r = editor_.Request(
            [this](int32_t& id) {
                return editor_.Client()->PlayPhrase(editor_.Client()->PortIdentifier(), id);
            },
            false);
        if (r != 0) {
            note(r == 2 ? kCommsError : kPhraseProblem);
            editor_.SetVoiceStatus(3);
            restorePhraseButtons();
            return;
        }
        editor_.SetVoiceStatus(4);
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.PlayPhraseBtnClick", e.what());
    }
}

// Moves to state 5 once the voice server accepts the stop; on a failure the state is left as it
// was.
void TSQRConfigForm::StopPhraseBtnClick() {
    const int r = editor_.Request(
        [this](int32_t& id) { return editor_.Client()->StopPhrase(editor_.Client()->PortIdentifier(), id); },
        false);
    if (r != 0)
        note(r == 2 ? kCommsError : kPhraseProblem);
    else
        editor_.SetVoiceStatus(5);
}

// Stores the phrase on the call under the typed description and reports success. It changes no
// flags, lists or fields, so callers do that after a true result.
bool TSQRConfigForm::SavePhrase() {
    // The client is tested for null before Connected is called on it.
    if (!editor_.Client() || !editor_.Client()->Connected()) {
        note("The voice server is no longer running. This phrase will not be saved.");
        return false;
    }
    hourglassOn(true);
    const std::string description = TypedText(*Phrase_Description);
    const int r = editor_.Request(
        [this, &description](int32_t& id) {
            return editor_.Client()->StorePhrase(editor_.Client()->PortIdentifier(), description, id);
        },
        true);
    hourglassOn(false);
    if (r != 0)
        note(r == 2 ? kCommsError : "Unable to save phrase as an unknown problem has occured");
    return r == 0;
}

// Checks the call, the description and the recording, then stores the phrase, loads the stored
// copy back and replaces its list entry. A refusal in the checks leaves everything unchanged.
void TSQRConfigForm::UpdatePhraseBtnClick() {
    try {
        if (!editor_.PhraseHoldsCall()) {
            note("You must connect before you can save a phrase");
            return;
        }
        const std::string description = plain(Phrase_Description->text());
        if (description.empty()) {
            note("You must enter a phrase description before saving the phrase");
            return;
        }
        TPhrase& p = editor_.CurrentPhrase();
        // An existing phrase keeps its own description; only another row's stops the save.
        QTreeWidgetItem* mine = nullptr;
        // A new phrase has no row of its own, so nothing is excluded and an equal caption anywhere
        // in the list stops the save.
        if (!newPhrase_)
            for (int i = 0; i < PhraseList->topLevelItemCount(); ++i)
                if (refOf(PhraseList->topLevelItem(i)) == p.PhraseRef)
                    mine = PhraseList->topLevelItem(i);
        if (rowCaptioned(*PhraseList, description, mine)) {
            note(kPhraseExists);
            return;
        }
        if (!p.Flag1) {
            note("There is no recorded phrase to be saved.");
            return;
        }
        // Read before newPhrase_ and Flag2 are lowered below; it decides whether an old entry has
        // to be removed.
        const bool wasNew = newPhrase_ || p.Flag2;
        if (!SavePhrase())
            return;
        newPhrase_ = false;
        // The ref is about to be replaced by the one the client reports after the store, and the
        // old one is still needed to remove the earlier entry.
        const std::string old = p.PhraseRef;
        p.PhraseRef = editor_.Client()->PhraseIdentifier();
        p.Description = TypedText(*Phrase_Description);
        const std::string ref = p.PhraseRef;
        // Loads the phrase back under its new ref. A failure here is reported but does not stop
        // the method, because the phrase is already stored and the lists must show it.
        const int r = editor_.Request(
            [this, &ref](int32_t& id) {
                return editor_.Client()->LoadPhrase(editor_.Client()->PortIdentifier(), ref, id);
            },
            false);
        if (r == 0)
            p.Flag1 = true;
        else
            note(r == 2 ? kCommsError : kPhraseProblem);
        // Without this a re-saved phrase would be listed under its old ref as well as the new one.
        if (!wasNew)
            editor_.RemovePhrase(old);
        editor_.AddPhrase(p.PhraseRef, p.Description);
        fillPhraseList();
        fillPhraseChoices();
        p.Flag2 = p.Flag3 = false;
        editor_.SetMark(VoiceMark::Phrase, false);
        UpdatePhraseBtn->setEnabled(false);
        PhraseDeleteBtn->setEnabled(PhraseTypeComboBox->currentText() != kSystem);
        ShowVoiceStatus(editor_.VoiceState());
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.UpdatePhraseBtnClick", e.what());
    }
}

// Deletes the current phrase, not the highlighted row: the ref comes from the editor's
// CurrentPhrase. A phrase in use is refused before anything is sent.
void TSQRConfigForm::PhraseDeleteBtnClick() {
    try {
        if (!PhraseList->currentItem() || editor_.VoiceState() != 3)
            return;
        TPhrase& p = editor_.CurrentPhrase();
        if (editor_.PhraseInUse(p.PhraseRef)) {
            note("This phrase is currently in use and therefore may not be deleted.");
            return;
        }
        // Off while the request runs, so it cannot be pressed twice. A failure turns it on again
        // for a user phrase; after a success it stays off, as no phrase is left.
        PhraseDeleteBtn->setEnabled(false);
        const std::string ref = p.PhraseRef;
        const int r = editor_.Request(
            [this, &ref](int32_t& id) { return editor_.Client()->DeletePhrase(ref, id); }, true);
        if (r != 0) {
            note(r == 2 ? kCommsError : kPhraseProblem);
            PhraseDeleteBtn->setEnabled(PhraseTypeComboBox->currentText() != kSystem);
            return;
        }
        // The editor's list is changed before the widgets, because both fills read from it.
        editor_.RemovePhrase(ref);
        fillPhraseList();
        fillPhraseChoices();
        phraseFilling_ = true;
        Phrase_Description->clear();
        phraseFilling_ = false;
        p.PhraseRef.clear();
        p.Description.clear();
        UpdatePhraseBtn->setEnabled(false);
        p.Flag3 = p.Flag1 = false;
        EnablePhraseDescription(false);
        editor_.SetVoiceStatus(3);
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.PhraseDeleteBtnClick", e.what());
    }
}

// Works out the buttons of both pages from the flags. Message Delete needs a current message that
// is already stored, so Flag1 must be up and Flag2 down.
void TSQRConfigForm::RestoreVoiceButtons() {
    restorePhraseButtons();
    const TMessage& m = editor_.CurrentMessage();
    UpdateMessageBtn->setEnabled(m.Flag3);
    MessageDeleteBtn->setEnabled(m.Flag1 && !m.Flag2);
}

// ---------------------------------------------------------------- the Messages page

void TSQRConfigForm::selectByRef(QComboBox& combo, const std::string& ref) {
    // A ref that is not in the box leaves its present choice alone.
    const int at = combo.findData(qtext(ref));
    if (at >= 0)
        combo.setCurrentIndex(at);
}

// A Standard message has no end phrase, so choosing it sets "None" and closes the end phrase and
// the test value. This part also runs while a message is loaded; the edit is recorded only outside
// a load.
void TSQRConfigForm::MessageTypeListChange() {
    const bool standard = MessageTypeList->currentText() == "Standard";
    TMessage& m = editor_.CurrentMessage();
    if (standard) {
        // The end phrase is set by hand here, so its handler is kept quiet; otherwise "None" would
        // be taken as an edit by the user.
        const QSignalBlocker block(EndPhraseList);
        EndPhraseList->setCurrentIndex(EndPhraseList->findText("None"));
        m.PhraseRef2.clear();
        m.PhraseDescription2 = "None";
    }
    EndPhraseList->setEnabled(!standard);
    // The test value follows the end phrase: types 2 and 3 need a number to play, and type 1 does
    // not.
    TestValue->setEnabled(EndPhraseList->isEnabled());
    if (!messageFilling_ && MessageTypeList->currentIndex() >= 0) {
        m.Flag3 = true;
        editor_.SetMark(VoiceMark::Message, true);
        UpdateMessageBtn->setEnabled(true);
        m.MessageType = MessageTypeList->currentData().toInt();
    }
}

// Shows the clicked message from the editor's own list. Unlike a phrase, it is not loaded onto the
// call, so no request is made here.
void TSQRConfigForm::MessageListClick() {
    try {
        QTreeWidgetItem* row = MessageList->currentItem();
        if (!row || editor_.VoiceState() != 3)
            return;
        TMessage& m = editor_.CurrentMessage();
        if (m.Flag3 && m.Flag1) {
            const int answer =
                unsavedQuestion("The current message is unsaved, do you wish to save this message?");
            if (answer == 2)
                return;
            if (answer == 6) {
                UpdateMessageBtnClick();
                row = MessageList->currentItem();
                // UpdateMessageBtnClick returns nothing, so Flag3 still being up tells that the
                // save was refused or failed. After a successful save the list was refilled and
                // has no current row, so the handler ends as well.
                if (!row || m.Flag3)
                    return;
            }
        }
        if (!editor_.VoiceProcessingAvailable()) {
            note("Unable to load phrase as voice processing is currently unavailable.");
            return;
        }
        const std::string ref = refOf(row);
        // Points into editor_.Messages, so that list must not change until the fields below are
        // copied.
        const TMessageItem* item = nullptr;
        for (const TMessageItem& e : editor_.Messages)
            if (e.MessageRef == ref)
                item = &e;
        if (!item)
            return;
        // Up during the whole load, so that setting the widgets neither marks an edit nor
        // overwrites the message. The catch lowers it too, or later edits would go unnoticed.
        messageFilling_ = true;
        m.Flag1 = true;
        EnableMessageProperties(true);
        // The type of a stored message is fixed; it can be chosen while the message is new.
        MessageTypeList->setEnabled(false);
        m.Flag2 = false;
        Message_Description->setText(qtext(item->Description));
        m.MessageRef = item->MessageRef;
        m.Description = item->Description;
        m.MessageType = item->MessageType;
        // Text1 and Text2 are the refs of the start and end phrase, and Text3 and Text4 their
        // descriptions. UpdateMessageBtnClick fills them in the same order.
        m.PhraseRef1 = item->Text1;
        m.PhraseRef2 = item->Text2;
        m.PhraseDescription1 = item->Text3;
        m.PhraseDescription2 = item->Text4;
        m.Flag3 = false;
        selectByRef(*StartPhraseList, m.PhraseRef1);
        selectByRef(*EndPhraseList, m.PhraseRef2);
        MessageTypeList->setCurrentIndex(MessageTypeList->findData(m.MessageType));
        // The signal fires just when the index changes. Going from one Standard message to another
        // keeps the index, so the call is made directly to set the end phrase and test value
        // again.
        MessageTypeListChange();
        messageFilling_ = false;
        UpdateMessageBtn->setEnabled(false);
        MessageDeleteBtn->setEnabled(true);
        ShowVoiceStatus(editor_.VoiceState());
        MessagesLocalDevices->setEnabled(false);
    } catch (const std::exception& e) {
        messageFilling_ = false;
        LogException("TSQRConfigForm.MessageListClick", e.what());
    }
}

// Starts an empty message. Type 0 and the empty refs stand for nothing chosen, and playing or
// saving is refused until a type and a start phrase are picked.
void TSQRConfigForm::NewMessageBtnClick() {
    try {
        TMessage& m = editor_.CurrentMessage();
        if (m.Flag3 && m.Flag1) {
            const int answer =
                unsavedQuestion("The current message is unsaved, do you wish to save this message?");
            if (answer == 2)
                return;
            if (answer == 6)
                SaveMessage();
        }
        messageFilling_ = true;
        m.MessageRef.clear();
        m.Description.clear();
        m.MessageType = 0;
        m.PhraseRef1.clear();
        m.PhraseRef2.clear();
        m.PhraseDescription1.clear();
        m.PhraseDescription2.clear();
        m.Flag3 = false;
        // A message needs no recording, so it counts as present (Flag1) from the start. Flag2
        // marks it as not stored, which makes SaveMessage send an empty ref.
        m.Flag1 = m.Flag2 = true;
        Message_Description->clear();
        EnableMessageProperties(true);
        MessageTypeList->setCurrentIndex(-1);
        StartPhraseList->setCurrentIndex(StartPhraseList->findText("None"));
        EndPhraseList->setCurrentIndex(EndPhraseList->findText("None"));
        messageFilling_ = false;
        UpdateMessageBtn->setEnabled(true);
        MessageDeleteBtn->setEnabled(false);
        ShowVoiceStatus(editor_.VoiceState());
        Message_Description->setFocus();
    } catch (const std::exception& e) {
        messageFilling_ = false;
        LogException("TSQRConfigForm.NewMessageBtnClick", e.what());
    }
}

// Plays the current settings, saved or not: the refs and type come from the current message, not
// from the editor's message list.
void TSQRConfigForm::PlayMessageBtnClick() {
    try {
        const TMessage& m = editor_.CurrentMessage();
        const int value = TestValue->text().toInt();
        if (plain(qtext(m.PhraseRef1)).empty()) {
            note("Please select a start phrase.");
            return;
        }
        if (m.MessageType == 0) {
            note("Please select a message type");
            return;
        }
        // Types 2 and 3 speak a number, so zero is refused. Text that is not a number also reads
        // as 0.
        if (m.MessageType > 1 && value == 0) {
            note("The selected message type requires a test value.");
            return;
        }
        UpdateMessageBtn->setEnabled(false);
        MessageDeleteBtn->setEnabled(false);
        editor_.SetVoiceStatus(7);
        // For type 3 the test value is multiplied by 60, so 5 is sent as 300; for the other types
        // it is sent as typed.
        const int sent = m.MessageType == 3 ? value * 60 : value;
        const int r = editor_.Request(
            [&](int32_t& id) {
                return editor_.Client()->PlayTestMessage(editor_.Client()->PortIdentifier(), m.PhraseRef1,
                                                         m.PhraseRef2, m.MessageType, sent, id);
            },
            false);
        if (r != 0) {
            note(r == 2 ? kCommsError : kMessageProblem);
            editor_.SetVoiceStatus(3);
            // Both buttons were turned off before the request, so a failure has to set them again.
            // Delete stays off for a message that is not stored.
            UpdateMessageBtn->setEnabled(m.Flag3);
            MessageDeleteBtn->setEnabled(!m.Flag2);
            return;
        }
        editor_.SetVoiceStatus(4);
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.PlayMessageBtnClick", e.what());
    }
}

void TSQRConfigForm::StopMessageBtnClick() {
    const int r = editor_.Request(
        [this](int32_t& id) { return editor_.Client()->StopMessage(editor_.Client()->PortIdentifier(), id); },
        false);
    if (r != 0)
        note(r == 2 ? kCommsError : kMessageProblem);
    else
        editor_.SetVoiceStatus(5);
}

// Sends the message to the voice server and reports success. Just the description is read from its
// field; the type and phrases come from the current message, which the change handlers keep up to
// date.
bool TSQRConfigForm::SaveMessage() {
    if (!editor_.Client() || !editor_.Client()->Connected()) {
        note("The voice server is no longer running. This message will not be saved.");
        return false;
    }
    const TMessage& m = editor_.CurrentMessage();
    const std::string description = TypedText(*Message_Description);
    const std::string ref = m.Flag2 ? std::string() : m.MessageRef; // the voice server names a new one
    hourglassOn(true);
    const int r = editor_.Request(
        [&](int32_t& id) {
            return editor_.Client()->StoreMessage(ref, description, m.MessageType, m.PhraseRef1, m.PhraseRef2,
                                                  id);
        },
        true);
    hourglassOn(false);
    if (r != 0)
        note(r == 2 ? kCommsError : "Unable to save message as an unknown problem has occured");
    return r == 0;
}

// Checks the message, stores it, then brings the editor's lists and the widgets into line.
// MessageListClick calls it as well and judges the outcome by Flag3, so that flag may be lowered
// only after a successful save.
void TSQRConfigForm::UpdateMessageBtnClick() {
    try {
        if (!editor_.MessageHoldsCall()) {
            note("You must connect before you can save a phrase");
            return;
        }
        const std::string description = plain(Message_Description->text());
        if (description.empty()) {
            note("You must enter a phrase description before saving the phrase");
            return;
        }
        TMessage& m = editor_.CurrentMessage();
        // A stored message may keep its own description: its own row is left out.
        QTreeWidgetItem* mine = nullptr;
        if (!m.Flag2)
            for (int i = 0; i < MessageList->topLevelItemCount(); ++i)
                if (refOf(MessageList->topLevelItem(i)) == m.MessageRef)
                    mine = MessageList->topLevelItem(i);
        if (rowCaptioned(*MessageList, description, mine)) {
            note(kMessageExists);
            return;
        }
        if (plain(qtext(m.PhraseRef1)).empty()) {
            note("Please select a start phrase.");
            return;
        }
        if (m.MessageType == 0) {
            note("Please select a message type");
            return;
        }
        if (!m.Flag1) {
            note("There is no message to be saved");
            return;
        }
        if (!SaveMessage())
            return;
        // Only a new message takes the ref reported by the client. A stored one was sent with its
        // own ref and keeps it, unlike a phrase, which gets a new ref with each save.
        if (m.Flag2)
            m.MessageRef = editor_.Client()->MessageIdentifier();
        m.Description = TypedText(*Message_Description);
        TMessageItem item;
        item.MessageRef = m.MessageRef;
        item.Description = m.Description;
        item.MessageType = m.MessageType;
        item.Text1 = m.PhraseRef1;
        item.Text2 = m.PhraseRef2;
        // The descriptions are looked up from the refs, so the entry carries the phrases' names as
        // the editor knows them now.
        item.Text3 = editor_.PhraseDescriptionOf(m.PhraseRef1);
        item.Text4 = editor_.PhraseDescriptionOf(m.PhraseRef2);
        editor_.AddMessageToLists(item);
        fillMessageList();
        // The override boxes offer messages too, so a new or renamed one must reach them as well
        // as the list.
        fillOverrideChoices();
        m.Flag2 = m.Flag3 = false;
        editor_.SetMark(VoiceMark::Message, false);
        UpdateMessageBtn->setEnabled(false);
        MessageDeleteBtn->setEnabled(true);
        // Once stored, the message keeps its type, the same rule MessageListClick applies.
        MessageTypeList->setEnabled(false);
        ShowVoiceStatus(editor_.VoiceState());
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.UpdateMessageBtnClick", e.what());
    }
}

// Deletes the current message by its ref. The lists and fields are changed only after the request
// succeeds, so a failure leaves the message in place.
void TSQRConfigForm::MessageDeleteBtnClick() {
    try {
        if (!MessageList->currentItem() || editor_.VoiceState() != 3)
            return;
        TMessage& m = editor_.CurrentMessage();
        const std::string ref = m.MessageRef;
        const int r = editor_.Request(
            [this, &ref](int32_t& id) { return editor_.Client()->DeleteMessage(ref, id); }, true);
        if (r != 0) {
            note(r == 2 ? kCommsError : kMessageProblem);
            return;
        }
        editor_.RemoveMessage(ref);
        fillMessageList();
        fillOverrideChoices();
        messageFilling_ = true;
        // Emptying the message would also wipe its call number, so that is carried over; the
        // status is then set from the editor's present voice state.
        const int call = m.CallNumber;
        m = {};
        m.CallNumber = call;
        m.Status = editor_.VoiceState();
        Message_Description->clear();
        StartPhraseList->setCurrentIndex(-1);
        EndPhraseList->setCurrentIndex(-1);
        MessageTypeList->setCurrentIndex(-1);
        // Lowered once the fields are empty; had it been down while they were cleared, the
        // description's handler would have marked the deleted message as edited.
        messageFilling_ = false;
        EnableMessageProperties(false);
        UpdateMessageBtn->setEnabled(false);
        MessageDeleteBtn->setEnabled(false);
        editor_.SetMark(VoiceMark::Message, false);
        editor_.SetVoiceStatus(3);
    } catch (const std::exception& e) {
        messageFilling_ = false;
        LogException("TSQRConfigForm.MessageDeleteBtnClick", e.what());
    }
}

} // namespace admin
