// The In Queue Messages page: the timed messages or scripts of each queue's waiting callers. The
// message choices come from the editor's message list, which a re-saved message enters once
// (docs/admin.md "The voice editor").
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

#include "admin/editors/editor_boxes.h"
#include "admin/frame/form_helpers.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/ui_text.h"
#include "voice_parts.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Column 0 of a row keeps the entry's PlayInterval under this role. Together with the queue's ref
// it is the key that finds, updates and deletes the entry, so it must equal the stored interval.
constexpr int kEntryRole = Qt::UserRole + 3;

// Pads a single digit, so 7 gives "07" and 12 stays "12". The list sorts its play times as text,
// and the padding puts "02 mins" before "10 mins".
std::string twoDigits(int n) {
    const std::string s = std::to_string(n);
    return s.size() == 1 ? "0" + s : s;
}

// Splits a number of seconds for the list: 125 gives "02 mins 05 secs" and 45 gives "00 mins 45
// secs".
std::string playTimeText(int32_t interval) {
    const int minutes = interval > 59 ? interval / 60 : 0, seconds = interval > 59 ? interval % 60 : interval;
    return twoDigits(minutes) + " mins " + twoDigits(seconds) + " secs";
}

int boxValue(const QLineEdit* box) {
    return box->text().isEmpty() ? 0 : box->text().toInt();
}

// The range of a box: minutes 0..60, seconds 0..59 but 1..59 for the first play.
std::pair<int, int> inQueueBoxRange(int box) {
    // Boxes 0, 2 and 4 hold minutes and 1, 3 and 5 hold seconds, so parity picks the upper bound.
    // Box 0 gives {0, 60}, box 1 {1, 59} and box 3 {0, 59}.
    return {box == 1 ? 1 : 0, box % 2 == 0 ? 60 : 59};
}

} // namespace

// Builds and connects the widgets but loads no queues or messages; ShowInQueueMessages does that.
// The page has no parent yet, so the caller must give it one or delete it.
QWidget* TSQRConfigForm::buildInQueueMessages() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    QueuesList = new QComboBox;
    QueuesList->setObjectName("QueuesList");
    left->addWidget(new QLabel("Queue:"));
    left->addWidget(QueuesList);
    InQueueMessageListView = new QTreeWidget;
    InQueueMessageListView->setObjectName("InQueueMessageListView");
    InQueueMessageListView->setRootIsDecorated(false);
    InQueueMessageListView->setHeaderLabels({"Play Time", "Message Description"});
    InQueueMessageListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, a row may move as soon as its text is set. A row's index is therefore no
    // lasting key, and entries are matched through kEntryRole instead.
    InQueueMessageListView->setSortingEnabled(true);
    InQueueMessageListView->sortByColumn(0, Qt::AscendingOrder);
    InQueueMessageListView->setColumnWidth(0, 120);
    left->addWidget(InQueueMessageListView, 1);
    h->addLayout(left, 1);
    auto* group = new QGroupBox(" Message Properties ");
    group->setObjectName("InQueueMessagePropertiesGroupBox");
    auto* grid = new QGridLayout(group);
    PlayMessageRadioButton = new QRadioButton("Play Message");
    PlayMessageRadioButton->setObjectName("PlayMessageRadioButton");
    PlayScriptRadioButton = new QRadioButton("Play Script");
    PlayScriptRadioButton->setObjectName("PlayScriptRadioButton");
    AvailableMessageList = new QComboBox;
    AvailableMessageList->setObjectName("AvailableMessageList");
    IQMScriptComboBox = new QComboBox;
    IQMScriptComboBox->setObjectName("IQMScriptComboBox");
    grid->addWidget(PlayMessageRadioButton, 0, 0);
    grid->addWidget(AvailableMessageList, 0, 1, 1, 4);
    grid->addWidget(PlayScriptRadioButton, 1, 0);
    grid->addWidget(IQMScriptComboBox, 1, 1, 1, 4);
    // The order carries meaning: minutes sit at even places with their seconds right after. The
    // range of a box, its grid place and the sums in IQMUpdateBtnClick all rely on it.
    const char* names[6] = {"PlayMinsBox",  "PlaySecsBox", "EveryMinsBox",
                            "EverySecsBox", "ForMinsBox",  "ForSecsBox"};
    const char* captions[3] = {"Start Playing After:", "Repeat Every:", "Repeat For:"};
    const char* upDownNames[6] = {"UpDown1", "UpDown2", "UpDown5", "UpDown3", "UpDown6", "UpDown4"};
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(names[i]);
        box->setMaxLength(2);
        box->setFixedWidth(32);
        iqmBoxes_[i] = box;
        // The up-downs wrap at the box's bounds.
        iqmUpDowns_[i] = new voice_parts::UpDown(upDownNames[i], [this, i](int step) {
            const auto [low, high] = inQueueBoxRange(i);
            iqmBoxes_[i]->setText(
                QString::number(voice_parts::steppedValue(*iqmBoxes_[i], step, low, high, true)));
            // setText from code does not emit textEdited, so a step has to mark the edit itself.
            InQueueMessageEdited();
        });
        if (i % 2 == 0)
            grid->addWidget(new QLabel(captions[i / 2]), 2 + i / 2, 0);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(box);
        pair->addWidget(iqmUpDowns_[i]);
        pair->addWidget(new QLabel(i % 2 == 0 ? " mins" : " secs"));
        pair->addStretch(1);
        // Minutes go to column 1 and seconds to column 3, each two columns wide. Box 5, the last,
        // lands in row 4, column 3.
        grid->addLayout(pair, 2 + i / 2, 1 + (i % 2) * 2, 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    NewIQMButton = button("NewIQMButton", "&New");
    IQMUpdateBtn = button("IQMUpdateBtn", "&Update");
    IQMDeleteBtn = button("IQMDeleteBtn", "&Delete");
    grid->addLayout(buttons, 6, 0, 1, 5);
    grid->setRowStretch(5, 1);
    h->addWidget(group, 2);

    QObject::connect(QueuesList, &QComboBox::activated, page, [this] { FillInQueueMessageList(); });
    QObject::connect(InQueueMessageListView, &QTreeWidget::itemClicked, page,
                     [this] { InQueueMessageListViewClick(); });
    // A key released on the list shows its row as a click does.
    InQueueMessageListView->installEventFilter(
        new voice_parts::KeyUpFilter(InQueueMessageListView, [this](int) { InQueueMessageListViewClick(); }));
    // Rows selected together are deleted together.
    QObject::connect(InQueueMessageListView, &QTreeWidget::itemSelectionChanged, page, [this] {
        // This handler never turns Delete off; FillInQueueMessageList does so when the queue has
        // no rows.
        if (!InQueueMessageListView->selectedItems().isEmpty())
            IQMDeleteBtn->setEnabled(true);
    });
    // clicked comes from the user and not from setChecked, so loading an entry into the fields
    // does not clear a choice or mark an edit.
    for (QRadioButton* r : {PlayMessageRadioButton, PlayScriptRadioButton})
        QObject::connect(r, &QRadioButton::clicked, page, [this] {
            const bool message = PlayMessageRadioButton->isChecked();
            // Just one of the two choices applies at a time. The other box is disabled and
            // emptied, so no stale choice stays visible beside the chosen kind.
            AvailableMessageList->setEnabled(message);
            IQMScriptComboBox->setEnabled(!message);
            (message ? IQMScriptComboBox : AvailableMessageList)->setCurrentIndex(-1);
            InQueueMessageEdited();
        });
    for (QComboBox* c : {AvailableMessageList, IQMScriptComboBox})
        QObject::connect(c, &QComboBox::activated, page, [this, c] {
            if (c->currentIndex() >= 0)
                InQueueMessageEdited();
        });
    for (int i = 0; i < 6; ++i)
        QObject::connect(iqmBoxes_[i], &QLineEdit::textEdited, page, [this, i] {
            // Digits only, without leading zeros, within the box's range (an empty box is 0).
            QLineEdit* box = iqmBoxes_[i];
            QString digits;
            for (const QChar c : box->text())
                if (c.isDigit())
                    digits += c;
            const auto [low, high] = inQueueBoxRange(i);
            // In a seconds box "75" becomes 59 and "07" becomes 7; an emptied box 1 becomes 1, its
            // lower bound. Writing the text back does not emit textEdited, so the handler does not
            // call itself.
            box->setText(QString::number(std::clamp(digits.isEmpty() ? 0 : digits.toInt(), low, high)));
            InQueueMessageEdited();
        });
    QObject::connect(NewIQMButton, &QPushButton::clicked, page, [this] {
        // 6 is the Yes answer. With another answer the fields and their edits stay as they are.
        if (editor_.ConfirmAbandonChanges() != 6)
            return;
        // The reset checks Play Message first, because EnableInQueueMessageProperties reads the
        // radio buttons to decide which box to open. The edit mark comes last, so a new entry can
        // be stored at once.
        ResetInQueueMessageFields();
        EnableInQueueMessageProperties(true);
        InQueueMessageEdited();
    });
    QObject::connect(IQMUpdateBtn, &QPushButton::clicked, page, [this] { IQMUpdateBtnClick(); });
    QObject::connect(IQMDeleteBtn, &QPushButton::clicked, page, [this] { IQMDeleteBtnClick(); });
    return page;
}

// Reloads the page from the editor's graph and lists. Without a graph it leaves the widgets
// untouched.
void TSQRConfigForm::ShowInQueueMessages() {
    TSQRStaticDetails* g = editor_.Graph();
    if (!g)
        return;
    QueuesList->clear();
    // Queues of the types ACDQ, CNSLQ and CONDQ are offered, and others are skipped. The type is
    // trimmed first, so padding does not hide a queue.
    for (int i = 0; i < g->Queues.Count(); ++i)
        if (const TQDXQueueDetails* q = g->Queues.Items(i); trimmed(q->QueueType) == "ACDQ" ||
                                                            trimmed(q->QueueType) == "CNSLQ" ||
                                                            trimmed(q->QueueType) == "CONDQ")
            QueuesList->addItem(platform::ui::toQt(q->QueueName), platform::ui::toQt(q->QueueRef));
    // With no queues the index is -1, which makes InQueueQueueRef return an empty string and
    // leaves the message list empty.
    QueuesList->setCurrentIndex(QueuesList->count() > 0 ? 0 : -1);
    NewIQMButton->setEnabled(QueuesList->count() > 0);
    AvailableMessageList->clear();
    for (const TMessageItem& m : editor_.Messages)
        AvailableMessageList->addItem(platform::ui::toQt(m.Description), platform::ui::toQt(m.MessageRef));
    IQMScriptComboBox->clear();
    for (const auto& s : editor_.Scripts().Items)
        IQMScriptComboBox->addItem(platform::ui::toQt(s->Description), platform::ui::toQt(s->ID));
    // This has to come last: it reads the chosen queue and picks entries from the message and
    // script boxes filled above.
    FillInQueueMessageList();
}

// The key of the chosen queue, trimmed and then cut to nine characters; empty when no queue is
// chosen. Entries are compared with it after their own QueueRef is trimmed.
std::string TSQRConfigForm::InQueueQueueRef() const {
    return trimmed(platform::ui::fromQt(QueuesList->currentData().toString())).substr(0, 9);
}

// Rebuilds the list for the chosen queue and shows its first row. It ends with the edit mark
// cleared and Update off, since the fields then hold stored values or defaults.
void TSQRConfigForm::FillInQueueMessageList() {
    InQueueMessageListView->clear();
    ResetInQueueMessageFields();
    TSQRStaticDetails* g = editor_.Graph();
    const std::string queue = InQueueQueueRef();
    if (g && !queue.empty())
        for (int i = 0; i < g->InQueueMessages.Count(); ++i)
            if (TSQRDetails* e = g->InQueueMessages.Items(i); trimmed(e->QueueRef) == queue)
                addInQueueRow(*e);
    IQMUpdateBtn->setEnabled(false);
    editor_.SetMark(VoiceMark::InQueueMessage, false);
    // An empty queue leaves nothing to edit or delete. New is not touched here, so a first entry
    // can still be made.
    if (InQueueMessageListView->topLevelItemCount() == 0) {
        EnableInQueueMessageProperties(false);
        IQMDeleteBtn->setEnabled(false);
        return;
    }
    // The list is sorted by play time text, so row 0 is the first in that order and not
    // necessarily the first in the graph.
    InQueueMessageListView->setCurrentItem(InQueueMessageListView->topLevelItem(0));
    showInQueueEntry(InQueueMessageListView->topLevelItem(0));
}

// Without a row it makes one, which the list then owns; with a row it rewrites the captions. The
// stored interval is not set again, because an overwritten entry keeps its interval.
void TSQRConfigForm::addInQueueRow(TSQRDetails& entry, QTreeWidgetItem* row) {
    if (!row) {
        row = new QTreeWidgetItem(InQueueMessageListView);
        row->setData(0, kEntryRole, entry.PlayInterval);
    }
    row->setText(0, platform::ui::toQt(playTimeText(entry.PlayInterval)));
    row->setText(1, platform::ui::toQt(trimmed(entry.Description)));
}

// Loads a row's entry into the fields. It needs a graph, which holds because rows are made from
// one. The Repeat boxes are not set, so callers reset the fields first; an entry that is not found
// leaves those defaults.
void TSQRConfigForm::showInQueueEntry(QTreeWidgetItem* row) {
    const TSQRDetails* e =
        editor_.Graph()->InQueueMessages.FindMessage(InQueueQueueRef(), row->data(0, kEntryRole).toInt());
    if (!e)
        return;
    // Type 4 marks a script, the same value IQMUpdateBtnClick stores. Other types are looked up
    // among the messages.
    const bool script = e->MessageType == 4;
    (script ? PlayScriptRadioButton : PlayMessageRadioButton)->setChecked(true);
    AvailableMessageList->setCurrentIndex(
        script ? -1 : AvailableMessageList->findData(platform::ui::toQt(trimmed(e->MessageRef))));
    IQMScriptComboBox->setCurrentIndex(script ? IQMScriptComboBox->findText(platform::ui::toQt(
                                                    editor_.Scripts().GetDescription(trimmed(e->MessageRef))))
                                              : -1);
    // An interval of 125 shows as 2 and 5, and 45 shows as 0 and 45. The boxes are filled from the
    // stored interval, not from the row's text.
    iqmBoxes_[0]->setText(QString::number(e->PlayInterval > 59 ? e->PlayInterval / 60 : 0));
    iqmBoxes_[1]->setText(QString::number(e->PlayInterval > 59 ? e->PlayInterval % 60 : e->PlayInterval));
    // Called after the radio button is set, since that decides which of the two boxes is opened.
    EnableInQueueMessageProperties(true);
    editor_.SetMark(VoiceMark::InQueueMessage, false);
    IQMDeleteBtn->setEnabled(true);
    IQMUpdateBtn->setEnabled(false);
}

void TSQRConfigForm::InQueueMessageListViewClick() {
    // The size is tested first, so selecting several rows for deletion neither asks about edits
    // nor changes the fields.
    if (InQueueMessageListView->selectedItems().size() != 1 || editor_.ConfirmAbandonChanges() != 6)
        return;
    ResetInQueueMessageFields();
    showInQueueEntry(InQueueMessageListView->selectedItems()[0]);
}

// Puts back the defaults: first play after 1 second, no repeat, Play Message with nothing chosen.
// It does not enable or disable anything, so EnableInQueueMessageProperties has to follow where
// that matters.
void TSQRConfigForm::ResetInQueueMessageFields() {
    const char* values[6] = {"0", "1", "0", "0", "0", "0"};
    for (int i = 0; i < 6; ++i)
        iqmBoxes_[i]->setText(values[i]);
    AvailableMessageList->setCurrentIndex(-1);
    IQMScriptComboBox->setCurrentIndex(-1);
    PlayMessageRadioButton->setChecked(true);
}

void TSQRConfigForm::EnableInQueueMessageProperties(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{PlayMessageRadioButton, PlayScriptRadioButton})
        w->setEnabled(on);
    for (QLineEdit* box : iqmBoxes_)
        box->setEnabled(on);
    for (QSpinBox* upDown : iqmUpDowns_)
        upDown->setEnabled(on);
    AvailableMessageList->setEnabled(on && PlayMessageRadioButton->isChecked());
    IQMScriptComboBox->setEnabled(on && PlayScriptRadioButton->isChecked());
}

void TSQRConfigForm::InQueueMessageEdited() {
    editor_.SetMark(VoiceMark::InQueueMessage, true);
    IQMUpdateBtn->setEnabled(true);
}

// Stores one entry for the first play and one for each repeat. Both choices are checked before the
// loop, so a missing message or script stores nothing.
void TSQRConfigForm::IQMUpdateBtnClick() {
    try {
        TSQRStaticDetails* g = editor_.Graph();
        const std::string queue = InQueueQueueRef();
        if (!g || queue.empty())
            return;
        const bool script = PlayScriptRadioButton->isChecked();
        if (script && IQMScriptComboBox->currentIndex() < 0) {
            inform("Please select a script.");
            IQMScriptComboBox->setFocus();
            return;
        }
        if (!script && AvailableMessageList->currentIndex() < 0) {
            inform("Please select a message.");
            AvailableMessageList->setFocus();
            return;
        }
        // Joins a minutes box and the seconds box after it: 2 and 5 give 125 seconds.
        const auto join = [this](int i) { return boxValue(iqmBoxes_[i]) * 60 + boxValue(iqmBoxes_[i + 1]); };
        const int start = join(0), every = join(2), span = join(4);
        // Whole repeats only: every 30 seconds for 100 seconds gives 3. With a start of 10 the
        // entries fall at 10, 40, 70 and 100. A zero Repeat Every would divide by zero, so it
        // means a single play.
        const int count = every == 0 ? 0 : span / every;
        bool answeredNo = false;
        for (int n = 0; n <= count; ++n) {
            const int32_t interval = start + n * every;
            TSQRDetails made;
            made.QueueRef = queue;
            made.PlayInterval = interval;
            if (script) {
                made.MessageRef =
                    platform::ui::fromQt(IQMScriptComboBox->currentData().toString()).substr(0, 9);
                made.MessageType = 4;
                made.Description = TypedText(*IQMScriptComboBox).substr(0, 50);
            } else {
                made.MessageRef =
                    platform::ui::fromQt(AvailableMessageList->currentData().toString()).substr(0, 9);
                const auto it =
                    std::find_if(editor_.Messages.begin(), editor_.Messages.end(),
                                 [&](const TMessageItem& m) { return m.MessageRef == made.MessageRef; });
                // The type is copied from the message list, and is 0 when the chosen ref is not in
                // it.
                made.MessageType = it == editor_.Messages.end() ? 0 : it->MessageType;
                made.Description = TypedText(*AvailableMessageList).substr(0, 50);
            }
            QTreeWidgetItem* row = nullptr;
            // The list holds just the chosen queue's entries, so an equal interval means that this
            // queue already plays something at that time.
            for (int i = 0; i < InQueueMessageListView->topLevelItemCount(); ++i)
                if (InQueueMessageListView->topLevelItem(i)->data(0, kEntryRole).toInt() == interval)
                    row = InQueueMessageListView->topLevelItem(i);
            if (row) {
                const int minutes = interval > 59 ? interval / 60 : 0,
                          seconds = interval > 59 ? interval % 60 : interval;
                std::string question = "Message interval ";
                if (minutes != 0)
                    question += std::to_string(minutes) + " Minute(s)";
                if (minutes != 0 && seconds != 0)
                    question += " and ";
                if (seconds != 0)
                    question += std::to_string(seconds) + " Second(s)";
                question += " is already in use, do you wish to overwrite the existing message?";
                AdminMessages* m = adminMessages();
                // When no message service is set, the overwrite goes ahead as if answered Yes.
                const ModalAnswer answer = m ? m->ConfirmYesNoCancel(question) : ModalAnswer::Yes;
                // Cancel ends the run, but entries stored earlier in the loop stay. No skips this
                // one time and goes on with the next.
                if (answer == ModalAnswer::Cancel)
                    break;
                if (answer == ModalAnswer::No) {
                    answeredNo = true;
                    continue;
                }
                g->InQueueMessages.UpdateMessage(queue, interval, made);
                if (TSQRDetails* e = g->InQueueMessages.FindMessage(queue, interval))
                    addInQueueRow(*e, row);
            } else {
                // The list takes ownership of the new entry, and the row is captioned from the
                // stored object, not from the local copy.
                addInQueueRow(*g->InQueueMessages.Add(std::make_unique<TSQRDetails>(made)));
            }
            // Reached once an entry was added or overwritten; a run answered No throughout does
            // not mark the configuration as changed.
            editor_.SetConfigChanged(true);
        }
        // A No keeps the edits to be stored again.
        if (!answeredNo) {
            IQMUpdateBtn->setEnabled(false);
            editor_.SetMark(VoiceMark::InQueueMessage, false);
            ResetInQueueMessageFields();
        }
    } catch (const std::exception&) {
    }
}

void TSQRConfigForm::IQMDeleteBtnClick() {
    try {
        TSQRStaticDetails* g = editor_.Graph();
        if (!g)
            return;
        const std::string queue = InQueueQueueRef();
        // selectedItems returns its own list, so deleting rows does not disturb the loop. The
        // interval must be read before its row is deleted.
        for (QTreeWidgetItem* row : InQueueMessageListView->selectedItems()) {
            g->InQueueMessages.DeleteMessage(queue, row->data(0, kEntryRole).toInt());
            delete row;
        }
        editor_.SetConfigChanged(true);
        // Rebuilding picks a new first row for the fields, or disables them when the last entry is
        // gone.
        FillInQueueMessageList();
    } catch (const std::exception&) {
    }
}

} // namespace admin
