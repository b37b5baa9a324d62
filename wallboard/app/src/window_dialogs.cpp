/*
 * Builds two dialogs: one picks queues or users from lists the caller supplies, the other edits
 * which statistics a window shows and how its title reads. The constructors only create widgets
 * and connections, so a SetEnvironment call has to fill a dialog before it is used. The selection
 * dialog keeps one fill function per entry of its type box and runs it at each change of type,
 * which keeps the list and the objects behind it in step. The properties dialog copies a window's
 * flags into check boxes and writes them back on Apply or OK. Both hold plain pointers to data
 * that must outlive them.
 */
#include "wallboard/app/window_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "serverlink/records/qdx_session_records.h"
#include "wallboard/app/board_windows.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/settings.h"
#include "wallboard/window_models.h"

namespace wallboard {

namespace {

// The stretch comes first and takes the spare width, so the buttons sit at the right edge. The row
// has no parent until the caller's addLayout() adopts it.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Pairs the address of each record with the name to list: FullName for an agent, QueueName
// otherwise. The branch is chosen at compile time, so T needs only the field its own branch reads.
// The pointers refer to the list's own records and hold only as long as those do.
template <class T>
std::vector<std::pair<console::TObject*, std::string>> entriesOf(const TOwningKeyedList<T>& list) {
    std::vector<std::pair<console::TObject*, std::string>> out;
    for (int i = 0; i < list.Count(); ++i) {
        T* r = list.Record(i);
        if constexpr (std::is_same_v<T, TDefaultAgent>)
            out.emplace_back(r, r->FullName);
        else
            out.emplace_back(r, r->QueueName);
    }
    return out;
}

} // namespace

// --- selection -------------------------------------------------------------------------------

TQueueSelectionForm::TQueueSelectionForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TQueueSelectionForm");
    setWindowTitle("Queue Selection");
    auto* layout = new QVBoxLayout(this);
    TypeGroup = new QGroupBox(" Queue Type ", this);
    auto* typeLayout = new QVBoxLayout(TypeGroup);
    QueueTypeComboBox = new QComboBox(TypeGroup);
    typeLayout->addWidget(QueueTypeComboBox);
    layout->addWidget(TypeGroup);
    ListGroup = new QGroupBox("Select Queues", this);
    auto* listLayout = new QVBoxLayout(ListGroup);
    QueuesListBox = new QListWidget(ListGroup);
    QueuesListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLayout->addWidget(QueuesListBox);
    layout->addWidget(ListGroup, 1);
    OKButton = new QPushButton("&OK", this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    HelpButton = new QPushButton("&Help", this);
    layout->addLayout(buttonRow({OKButton, CancelButton, HelpButton}));
    connect(QueueTypeComboBox, &QComboBox::currentIndexChanged, this, [this] { QueueTypeComboBoxChange(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(QueuesListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The title is read at the click, since SetEnvironmentForAgents() changes it after this
    // connection is made. The help page depends on that exact text.
    connect(HelpButton, &QPushButton::clicked, this,
            [this] { ShowHelp(windowTitle() == "User Selection" ? 17 : 16, this); });
    resize(249, 304);
}

// "All Queues" and "Application Queues" are offered whatever the options say, so index 0 exists.
// With just QDX_Ind and Console_Ind set, the box reads All Queues, ACD Queues, Application Queues,
// Console Queues. The stored fill functions refer to sumUps and to lists inside settings, while
// the options are copied; both objects must therefore live as long as the type can change.
void TQueueSelectionForm::SetEnvironment(const TApplicationSettings& settings, const TSumUpRows& sumUps,
                                         const serverlink::TQDXAgentOptions& o) {
    const TQInfoList& q = settings.QueueList;
    std::vector<std::pair<QString, TFill>> kinds;
    // The sum-up rows the user may see, in their fixed order.
    kinds.emplace_back("All Queues", [&sumUps, o] {
        std::vector<std::pair<console::TObject*, std::string>> rows;
        // The first row needs all four permissions at once, the others just their own. QDX_Ind
        // with Console_Ind gives two rows, AllACDQueues and AllConsoleQueues.
        const std::pair<TConsolidatedCallDeliveryDetails*, bool> all[] = {
            {&sumUps.EntireSystem(), o.QDX_Ind && o.Console_Ind && o.Voice_Ind && o.Web_Ind},
            {&sumUps.AllACDQueues(), o.QDX_Ind},
            {&sumUps.AllConsoleQueues(), o.Console_Ind},
            {&sumUps.AllVoiceSessions(), o.Voice_Ind},
            {&sumUps.AllWebQueues(), o.Web_Ind}};
        for (auto [row, permitted] : all)
            if (permitted)
                rows.emplace_back(row, row->QueueName);
        return rows;
    });
    const std::tuple<const char*, const TOwningKeyedList<TDefaultQueueInfo>*, bool> lists[] = {
        {"ACD Queues", &q.ACDQueues, o.QDX_Ind},
        {"Application Queues", &q.AppQueues, true},
        {"Voice Sessions", &q.VoiceQueues, o.Voice_Ind},
        {"Console Queues", &q.ConsoleQueues, o.Console_Ind},
        {"Web Plexa Queues", &q.DataQueues, o.Web_Ind}};
    // The lambda holds the list's address and reads the records anew whenever its type is chosen.
    for (auto [name, list, permitted] : lists)
        if (permitted)
            kinds.emplace_back(name, [l = list] { return entriesOf(*l); });
    // The first item added to an empty box becomes current and emits the change signal, at a
    // moment when types_ has no entry for it. The blocker suppresses that, and the direct call at
    // the end does the one fill.
    const QSignalBlocker quiet(QueueTypeComboBox);
    QueueTypeComboBox->clear();
    types_.clear();
    for (auto& [name, fill] : kinds) {
        // Item and fill function are added as a pair, because the handler uses the box's index as
        // the index into types_.
        QueueTypeComboBox->addItem(name);
        types_.push_back(std::move(fill));
    }
    QueueTypeComboBox->setCurrentIndex(0);
    QueueTypeComboBoxChange();
}

// Turns the same dialog to users. Here no type is unconditional: without any of the three
// permissions the box stays empty with index -1, and the handler leaves an empty list with OK
// disabled.
void TQueueSelectionForm::SetEnvironmentForAgents(const TApplicationSettings& settings,
                                                  const serverlink::TQDXAgentOptions& o) {
    setWindowTitle("User Selection");
    TypeGroup->setTitle(" User Type ");
    ListGroup->setTitle(" Select Users ");
    const TAgentInfoList& u = settings.UserList;
    const std::tuple<const char*, const TOwningKeyedList<TDefaultAgent>*, bool> lists[] = {
        {"ACD Agents", &u.ACDAgents, o.QDX_Ind},
        {"Vorazuz Edivaruz", &u.ConsoleAgents, o.Console_Ind},
        {"Web Plexa Agents", &u.WebAgents, o.Web_Ind}};
    const QSignalBlocker quiet(QueueTypeComboBox);
    QueueTypeComboBox->clear();
    types_.clear();
    for (auto [name, list, permitted] : lists)
        if (permitted) {
            QueueTypeComboBox->addItem(name);
            types_.push_back([l = list] { return entriesOf(*l); });
        }
    const int acd = QueueTypeComboBox->findText("ACD Agents");
    QueueTypeComboBox->setCurrentIndex(acd >= 0 ? acd : 0);
    QueueTypeComboBoxChange();
}

// Refills the list and entries_ together, so that row i shows the name of entries_[i]; Selected()
// relies on this. The range check covers an empty type box, whose index is -1.
void TQueueSelectionForm::QueueTypeComboBoxChange() {
    QueuesListBox->clear();
    entries_.clear();
    const int at = QueueTypeComboBox->currentIndex();
    if (at >= 0 && at < static_cast<int>(types_.size()))
        for (auto& [object, name] : types_[static_cast<size_t>(at)]()) {
            entries_.push_back(object);
            QueuesListBox->addItem(platform::ui::toQt(name));
        }
    // Making row 0 current also selects it in this selection mode, so OK has something to return
    // without a click.
    if (QueuesListBox->count() > 0)
        QueuesListBox->setCurrentRow(0);
    OKButton->setEnabled(QueuesListBox->count() > 0);
}

// Goes through the rows from top to bottom, so the result follows the list and not the order of
// the clicks. It is empty when no row is selected.
std::vector<console::TObject*> TQueueSelectionForm::Selected() const {
    std::vector<console::TObject*> out;
    for (int i = 0; i < QueuesListBox->count(); ++i)
        if (QueuesListBox->item(i)->isSelected())
            out.push_back(entries_[static_cast<size_t>(i)]);
    return out;
}

// --- properties ------------------------------------------------------------------------------

TPropertiesForm::TPropertiesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TPropertiesForm");
    auto* layout = new QVBoxLayout(this);
    TitleGroup = new QGroupBox(" Title ", this);
    auto* titleLayout = new QVBoxLayout(TitleGroup);
    TitleEdit = new QLineEdit(TitleGroup);
    TitleEdit->setEnabled(false);
    titleLayout->addWidget(TitleEdit);
    layout->addWidget(TitleGroup);
    auto* titles = new QGroupBox(" Display Statistics Title As ", this);
    auto* titlesLayout = new QHBoxLayout(titles);
    DescriptionRadioButton = new QRadioButton("Description", titles);
    AbreviationRadioButton = new QRadioButton("Abbreviation", titles);
    titlesLayout->addWidget(DescriptionRadioButton);
    titlesLayout->addWidget(AbreviationRadioButton);
    layout->addWidget(titles);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    // Fills the grid column by column and files each box under its slot, the index that Panel()
    // and ShownItems use. The row count rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3
    // rows, so items 0 to 2 stand in the first column, 3 and 4 in the second.
    auto group = [](const QString& caption, QWidget* page, const std::vector<int>& items, int columns,
                    std::map<int, QCheckBox*>& boxes) {
        auto* g = new QGroupBox(caption, page);
        auto* grid = new QGridLayout(g);
        const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
        for (size_t i = 0; i < items.size(); ++i) {
            auto* box = new QCheckBox(g);
            box->setObjectName(QString("Stat%1").arg(items[i]));
            grid->addWidget(box, static_cast<int>(i) % rows, static_cast<int>(i) / rows);
            boxes[items[i]] = box;
        }
        return g;
    };
    auto* queuePage = new QWidget;
    auto* queueLayout = new QVBoxLayout(queuePage);
    // These groups share one map, so a slot may appear only once among them: a second box would
    // replace the first, which would then be neither filled nor read.
    CurrentGroup = group(" Current Queue Statistics ", queuePage, {0, 1, 2, 3, 4}, 2, QueueBoxes);
    OngoingGroup = group(" Ongoing Queue Statistics ", queuePage, {5, 6, 7, 8, 9, 10}, 2, QueueBoxes);
    SlaGroup = group("SLA and GoS Statistics", queuePage, {11, 12, 13, 14, 15}, 2, QueueBoxes);
    for (QGroupBox* g : {CurrentGroup, OngoingGroup, SlaGroup})
        queueLayout->addWidget(g);
    PageControl->addTab(queuePage, "Display Information");
    auto* userPage = new QWidget;
    auto* userLayout = new QVBoxLayout(userPage);
    // This order is for display only; the map sorts by slot. Slots 8 and 12 have no box here.
    UserGroup = group("User Statistics ", userPage, {10, 11, 16, 6, 9, 0, 7, 5, 1, 2, 13, 3, 4, 15, 14, 17},
                      2, UserBoxes);
    userLayout->addWidget(UserGroup);
    PageControl->addTab(userPage, "Display Information");

    OKButton = new QPushButton("&OK", this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    ApplyButton = new QPushButton("&Apply", this);
    HelpButton = new QPushButton("&Help", this);
    layout->addLayout(buttonRow({OKButton, CancelButton, ApplyButton, HelpButton}));
    auto changed = [this] { ApplyButton->setEnabled(true); };
    // clicked comes from a click and not from setChecked(), so loading a window does not enable
    // Apply. The loop reaches only boxes already in the maps and must follow the building of the
    // groups.
    for (auto* boxes : {&QueueBoxes, &UserBoxes})
        for (auto& [slot, box] : *boxes)
            connect(box, &QCheckBox::clicked, this, changed);
    for (QRadioButton* r : {DescriptionRadioButton, AbreviationRadioButton})
        connect(r, &QRadioButton::clicked, this, changed);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this,
            [this, queuePage] { ShowHelp(PageControl->currentWidget() == queuePage ? 27 : 26, this); });
    queuePage->setProperty("helpContext", 27);
    userPage->setProperty("helpContext", 26);
    resize(407, 413);
}

void TPropertiesForm::SetEnvironment(TDataWindow& window) {
    window_ = &window;
    TWindowProperties& m = window.Model();
    const bool queue = m.Kind() == TWindowProperties::TKind::Queue;
    std::map<int, QCheckBox*>& boxes = queue ? QueueBoxes : UserBoxes;
    PageControl->setTabVisible(0, queue);
    PageControl->setTabVisible(1, !queue);
    PageControl->setCurrentIndex(queue ? 0 : 1);
    TitleEdit->setText(platform::ui::toQt(m.FormCaption));
    // Every box is enabled first, because the rules below only lock boxes and a lock from an
    // earlier window would otherwise remain.
    for (auto& [slot, box] : boxes) {
        box->setText(platform::ui::toQt(std::string(m.Panel(slot).StatItem)));
        box->setChecked(m.ShownItems[static_cast<size_t>(slot)]);
        box->setEnabled(true);
    }
    (m.AbbreviateTitle ? AbreviationRadioButton : DescriptionRadioButton)->setChecked(true);
    if (queue) {
        const TDefaultQueueInfo* q = static_cast<TQueueProperties&>(m).QueueInfo;
        setWindowTitle(platform::ui::toQt("Properties - [" + (q ? q->QueueName : std::string()) + "]"));
        const int32_t type = q ? q->QueueType : 0;
        // The first set of slots is only locked and keeps the window's flags; slots 3 and 4 are
        // cleared too, so the next apply turns them off. Each slot named here needs a box:
        // operator[] would insert a null pointer for an unknown one.
        if (type == queuetype::Voice || (q && q->QueueRef == kSumUpAllVoiceSessions)) {
            for (int slot : {2, 5, 9, 10, 11, 12, 13, 14, 15})
                boxes[slot]->setEnabled(false);
            for (int slot : {3, 4}) {
                boxes[slot]->setChecked(false);
                boxes[slot]->setEnabled(false);
            }
        }
        const bool shortened = type == queuetype::Data || type == queuetype::Voice ||
                               type == queuetype::Console || type == queuetype::Console2 || type == 0;
        // ApplyButtonClick() needs this flag, as isVisible() on the group would also be false
        // while the dialog is not on screen.
        slaHidden_ = shortened;
        SlaGroup->setVisible(!shortened);
        if (shortened)
            resize(width(), 370);
    } else {
        const TDefaultAgent* a = static_cast<TAgentProperties&>(m).AgentInfo;
        setWindowTitle(platform::ui::toQt("Properties - [" + (a ? a->LoginName : std::string()) + "]"));
        if (a && !a->AgentOptions.QDX_Ind)
            boxes[14]->setEnabled(false);
        // Slots 10 and 11 are locked and cleared, while slot 16 is locked but keeps its state.
        if (a && a->AgentOptions.Wallboard_Ind) {
            for (int slot : {10, 11, 16})
                boxes[slot]->setEnabled(false);
            for (int slot : {10, 11})
                boxes[slot]->setChecked(false);
        }
    }
    ApplyButton->setEnabled(false);
}

// The enabled state of Apply doubles as the mark of a change, so OK without a change returns true
// and leaves the window alone. False means that no counted box is checked, and OKButtonClick()
// then keeps the dialog open.
bool TPropertiesForm::ApplyButtonClick() {
    if (!window_ || !ApplyButton->isEnabled())
        return true; // nothing to apply
    TWindowProperties& m = window_->Model();
    const bool queue = m.Kind() == TWindowProperties::TKind::Queue;
    std::map<int, QCheckBox*>& boxes = queue ? QueueBoxes : UserBoxes;
    // The SLA and GoS boxes count as well while their group shows; a hidden group keeps the
    // window's flags.
    auto counted = [&](int slot) { return !queue || slot <= 10 || !slaHidden_; };
    // The check ends before the first write, so a refused apply leaves ShownItems as it was. A
    // checked box in the hidden group does not help: if slot 11 is the only one checked there, the
    // message appears.
    bool any = false;
    for (auto& [slot, box] : boxes)
        any = any || (counted(slot) && box->isChecked());
    if (!any) {
        platform::ui::showInformation(
            "You must select at least one item of statistical information to display.", {}, this);
        return false;
    }
    for (auto& [slot, box] : boxes)
        if (counted(slot))
            m.ShownItems[static_cast<size_t>(slot)] = box->isChecked();
    m.SetTitles(AbreviationRadioButton->isChecked());
    // The model is complete before the window is refreshed from it. Disabling Apply afterwards
    // makes an OK that follows directly just close the dialog.
    window_->ShowQueueStats();
    window_->SetPanelPosition();
    ApplyButton->setEnabled(false);
    if (OnApplied)
        OnApplied();
    return true;
}

void TPropertiesForm::OKButtonClick() {
    if (ApplyButtonClick())
        accept();
}

} // namespace wallboard
