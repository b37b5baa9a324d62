// The Voice Session page: the voice sessions (queues of type "AUTO") with their call queue, system
// skill, location filter, script entry, overflows and pre-queue device. An Update that cannot get
// every reference it needs is refused before anything is made (docs/admin.md "The voice editor").
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editors/editor_boxes.h"
#include "admin/frame/form_helpers.h"
#include "admin/master/sql_master.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/ui_text.h"
#include "queue_pair_form_parts.h"
#include "queue_pairs.h"
#include "voice_parts.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// The reference kinds of a session's queues, skill, location filter and its item, and of its
// pre-queue device.
enum SessionRef {
    SessionQueue,
    CallQueue,
    SystemSkill,
    LocationFilter,
    LocationItem,
    PreQueueDevice,
    // Stays last, since its value is the number of kinds above and sizes kSessionRefKinds and the
    // wanted and refs arrays of an update.
    RefCount
};
// Indexed by SessionRef, so a kind added to the enum needs its number at the same position here.
// Both queues draw from kind 2 but get a reference each.
constexpr int kSessionRefKinds[RefCount] = {2, 2, 1, 3, 6, 35};
// The overflow rows whose editors stay disabled.
const std::vector<std::string> kSessionFixedRows{"No Voice", "No Agents"};
// Column 0 of each list row holds a plain pointer to its queue in the graph. The row owns nothing,
// so the list has to be rebuilt once a queue is removed.
constexpr int kSessionRole = Qt::UserRole + 2;
constexpr const char* kNoReference = "Unable to get a reference for the voice session; nothing was stored.";

// Compares addresses, not contents, because Delete takes an index. It returns at the first match,
// before the shifted indexes could matter, and an item that is not in the list changes nothing.
template <typename T> void removeFrom(TOwningList<T>& list, const T* item) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == item) {
            list.Delete(i);
            return;
        }
}

// A null row gives a null session, so callers can pass currentItem() without testing it first.
TQDXQueueDetails* sessionOf(const QTreeWidgetItem* row) {
    return row ? static_cast<TQDXQueueDetails*>(row->data(0, kSessionRole).value<void*>()) : nullptr;
}

} // namespace

// Builds the widgets and connects them but loads no data; ShowSessions fills them from the graph.
// The page is the context object of the connections, so they end when it is destroyed.
QWidget* TSQRConfigForm::buildSessions() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    SessionListView = new QTreeWidget;
    SessionListView->setObjectName("SessionListView");
    SessionListView->setRootIsDecorated(false);
    SessionListView->setHeaderLabels({"Session Name"});
    SessionListView->setSortingEnabled(true);
    SessionListView->sortByColumn(0, Qt::AscendingOrder);
    h->addWidget(SessionListView, 1);
    auto* group = new QGroupBox(" Session Properties ");
    group->setObjectName("SessionPropertiesGroupBox");
    auto* v = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    SessionNameEdit = new QLineEdit;
    SessionNameEdit->setObjectName("SessionNameEdit");
    SessionNameEdit->setMaxLength(30);
    SessionLocationEdit = new QLineEdit;
    SessionLocationEdit->setObjectName("SessionLocationEdit");
    SessionLocationEdit->setMaxLength(40);
    ScriptReferenceComboBox = new QComboBox;
    ScriptReferenceComboBox->setObjectName("ScriptReferenceComboBox");
    grid->addWidget(new QLabel("Name:"), 0, 0);
    grid->addWidget(SessionNameEdit, 0, 1);
    grid->addWidget(new QLabel("Location:"), 1, 0);
    grid->addWidget(SessionLocationEdit, 1, 1);
    grid->addWidget(new QLabel("Script:"), 2, 0);
    grid->addWidget(ScriptReferenceComboBox, 2, 1);
    v->addLayout(grid);
    OverflowPropertiesGroupBox = form_detail::buildOverflowGroup(SessionOverflow);
    // Three rows at most: the list is kept short and its captions and times whole.
    SessionOverflow.list->setMaximumHeight(110);
    for (const auto& [column, width] :
         {std::pair{0, 140}, std::pair{1, 105}, std::pair{2, 75}, std::pair{3, 60}})
        SessionOverflow.list->setColumnWidth(column, width);
    v->addWidget(OverflowPropertiesGroupBox);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    // The row fills in the order of these calls, so they decide the order of the buttons on
    // screen.
    NewSessionButton = button("NewSessionButton", "&New");
    UpdateSessionButton = button("UpdateSessionButton", "&Update");
    SessionDeleteButton = button("SessionDeleteButton", "&Delete");
    v->addLayout(buttons);
    h->addWidget(group, 2);

    QObject::connect(SessionListView, &QTreeWidget::itemClicked, page, [this] { SessionListViewClick(); });
    // itemClicked comes from the mouse alone, so moving with the arrow keys needs this filter. By
    // the time a key is released the current row has already moved, and the click handler can read
    // it.
    SessionListView->installEventFilter(
        new voice_parts::KeyUpFilter(SessionListView, [this](int key) { SessionListViewKeyUp(key); }));
    // The graph, registry and session are passed as functions, so each call sees the ones current
    // at that moment and not those present when the page was built.
    form_detail::wireOverflowGroup(
        page, SessionOverflow, sessionLoading_, [this] { return TDestinationGraph(*editor_.Graph()); },
        [this]() -> const TRegistryFields* { return editor_.Registry(); },
        [this] { return shownSession_ ? shownSession_->QueueRef : std::string(); },
        [this] { SessionEdited(); }, [this] { UpdateOverflowControls(); });
    // A row chosen is shown in the editors, which is no edit of the session.
    SessionOverflow.list->onSelectionChanged = [this](int) {
        if (sessionLoading_ || !editor_.Graph())
            return;
        // Showing a row writes to the editors and may set the session's mark. The mark is
        // therefore kept here and put back before UpdateSessionButtons reads it; otherwise merely
        // choosing a row could enable Update.
        const bool edited = editor_.Mark(VoiceMark::Session);
        form_detail::showOverflowRow(
            SessionOverflow, sessionLoading_, shownSession_ != nullptr, sessionNew_, editor_.Registry(),
            shownSession_ ? shownSession_->QueueRef : std::string(), TDestinationGraph(*editor_.Graph()));
        editor_.SetMark(VoiceMark::Session, edited);
        UpdateSessionButtons();
        UpdateOverflowControls();
    };
    // textEdited fires for typing but not for setText, so loading a session into these fields does
    // not count as an edit. The activated signal of the script box likewise ignores
    // setCurrentIndex.
    for (QLineEdit* e : {SessionNameEdit, SessionLocationEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { SessionEdited(); });
    QObject::connect(ScriptReferenceComboBox, &QComboBox::activated, page, [this] { SessionEdited(); });
    QObject::connect(NewSessionButton, &QPushButton::clicked, page, [this] { NewSessionButtonClick(); });
    QObject::connect(UpdateSessionButton, &QPushButton::clicked, page,
                     [this] { UpdateSessionButtonClick(); });
    QObject::connect(SessionDeleteButton, &QPushButton::clicked, page,
                     [this] { SessionDeleteButtonClick(); });
    return page;
}

// Rebuilds the script choices and the session rows from the graph, ends the entry of a new session
// and drops edits not yet stored. It has to run after each change to the set of queues, because
// the rows hold pointers to them.
void TSQRConfigForm::ShowSessions() {
    TSQRStaticDetails* g = editor_.Graph();
    if (!g)
        return;
    ScriptReferenceComboBox->clear();
    // The description is what the user sees; the ID travels as item data, which
    // ShowSelectedSession searches and an update stores.
    for (const auto& s : editor_.Scripts().Items)
        ScriptReferenceComboBox->addItem(platform::ui::toQt(s->Description), platform::ui::toQt(s->ID));
    SessionListView->clear();
    for (int i = 0; i < g->Queues.Count(); ++i)
        if (TQDXQueueDetails* q = g->Queues.Items(i); trimmed(q->QueueType) == "AUTO") {
            // The script is held twice: in the graph's message list and in the session's own
            // ScriptMessage. The list's entry wins here, because the script box is set from
            // ScriptMessage. A session without an entry keeps what it has.
            if (const TSQRDetails* entry = g->InQueueMessages.FindMessageByTypeCode(q->QueueRef, "SCRPT"))
                *q->ScriptMessage = *entry;
            auto* row = new QTreeWidgetItem(SessionListView, {platform::ui::toQt(q->QueueName)});
            row->setData(0, kSessionRole, QVariant::fromValue<void*>(q));
        }
    sessionNew_ = false;
    editor_.SetMark(VoiceMark::Session, false);
    // Sorting is on, so row 0 is the first name in ascending order, not the first queue of the
    // graph. With no sessions nothing is current, and the call below clears and disables the
    // editors.
    if (SessionListView->topLevelItemCount() > 0)
        SessionListView->setCurrentItem(SessionListView->topLevelItem(0));
    ShowSelectedSession();
}

// Shows one of three states: a stored session, a new one (no current row, sessionNew_ set) or
// none. Callers set the current row and sessionNew_ first, as both are read here.
void TSQRConfigForm::ShowSelectedSession() {
    const TQDXQueueDetails* session = sessionOf(SessionListView->currentItem());
    shownSession_ = session;
    SessionNameEdit->setText(session ? platform::ui::toQt(trimmed(session->QueueName)) : QString());
    SessionLocationEdit->setText(session ? platform::ui::toQt(trimmed(session->QueueLocation)) : QString());
    // An ID that is not among the scripts gives index -1, which leaves the box blank, and
    // ValidSession then asks for a script before an update.
    ScriptReferenceComboBox->setCurrentIndex(session ? ScriptReferenceComboBox->findData(platform::ui::toQt(
                                                           trimmed(session->ScriptMessage->MessageRef)))
                                                     : -1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{SessionNameEdit, SessionLocationEdit, ScriptReferenceComboBox}) {
        w->setEnabled(session != nullptr || sessionNew_);
        SetControlColour(*w, session != nullptr || sessionNew_);
    }
    // The overflow rows: the session's, a new session's defaults, or none.
    if (const TSQRStaticDetails* g = editor_.Graph()) {
        // The flag tells the overflow handlers that the list is being filled by code. Without it
        // the selection handler would answer these changes as if the user had chosen a row.
        sessionLoading_ = true;
        if (session)
            FillOverflowListView(*SessionOverflow.list, *session->Overflows, TDestinationGraph(*g));
        else if (sessionNew_)
            FillDefaultOverflowListView(*SessionOverflow.list, "SQR");
        else
            UpdateSelectedOverflow(0, false, false, editor_.Registry(), "", TDestinationGraph(*g),
                                   SessionOverflow);
        SessionOverflow.list->setSelectedRow(-1);
        sessionLoading_ = false;
    }
    // Cleared only after all editors are filled, so that nothing done while loading counts as an
    // edit, and before the buttons are updated, since Update follows this mark.
    editor_.SetMark(VoiceMark::Session, false);
    UpdateSessionButtons();
    UpdateOverflowControls();
}

// Delete needs a stored session as the current row, New is blocked while a new session is being
// entered, and Update follows the Session mark. Call it after the mark, the current row or
// sessionNew_ changes.
void TSQRConfigForm::UpdateSessionButtons() {
    SessionDeleteButton->setEnabled(sessionOf(SessionListView->currentItem()) != nullptr && !sessionNew_);
    NewSessionButton->setEnabled(!sessionNew_);
    UpdateSessionButton->setEnabled(editor_.Mark(VoiceMark::Session));
    ShowOverflowEditor(shownSession_ != nullptr, sessionNew_, SessionOverflow);
}

void TSQRConfigForm::UpdateOverflowControls() {
    if (const TSQRStaticDetails* g = editor_.Graph())
        form_detail::updateOverflowEditor(SessionOverflow, sessionLoading_, TDestinationGraph(*g),
                                          editor_.Registry(), kSessionFixedRows);
}

void TSQRConfigForm::SessionListViewClick() {
    QTreeWidgetItem* row = SessionListView->currentItem();
    // A click on the session already shown does nothing, so it neither asks about edits nor
    // reloads over them. While a new session is being entered the test does not apply, and any row
    // counts as leaving it.
    if (!row || (sessionOf(row) == shownSession_ && !sessionNew_))
        return;
    // The enabled Update button stands for unsaved edits. Any answer other than 6 keeps them.
    if (UpdateSessionButton->isEnabled() && editor_.ConfirmAbandonChanges() != 6) {
        // The edits stay: so does the row they belong to.
        QTreeWidgetItem* shown = nullptr;
        // The list has already moved to the clicked row, so the row of the shown session is
        // searched for and made current again. A new session has no row: shownSession_ is null,
        // nothing matches and the selection is cleared.
        for (int i = 0; i < SessionListView->topLevelItemCount(); ++i)
            if (sessionOf(SessionListView->topLevelItem(i)) == shownSession_ && shownSession_)
                shown = SessionListView->topLevelItem(i);
        SessionListView->setCurrentItem(shown);
        if (!shown)
            SessionListView->clearSelection();
        return;
    }
    sessionNew_ = false;
    ShowSelectedSession();
}

void TSQRConfigForm::SessionListViewKeyUp(int key) {
    // The key goes by the button's state, so Delete does nothing while a new session is entered or
    // no row is current.
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        SessionListViewClick();
    else if (key == Qt::Key_Delete && SessionDeleteButton->isEnabled())
        SessionDeleteButtonClick();
}

// Sets the mark and enables the button together: the mark is what UpdateSessionButtons reads
// later, and the button is what the row and New handlers test before leaving the session.
void TSQRConfigForm::SessionEdited() {
    editor_.SetMark(VoiceMark::Session, true);
    UpdateSessionButton->setEnabled(true);
}

void TSQRConfigForm::NewSessionButtonClick() {
    if (UpdateSessionButton->isEnabled() && editor_.ConfirmAbandonChanges() != 6)
        return;
    // With no current row and sessionNew_ set, ShowSelectedSession empties the fields, enables
    // them and lists the default overflows.
    SessionListView->setCurrentItem(nullptr);
    SessionListView->clearSelection();
    sessionNew_ = true;
    shownSession_ = nullptr;
    ShowSelectedSession();
    SessionNameEdit->setFocus();
    // Comes last because ShowSelectedSession clears the mark. A new session thus counts as edited
    // from the start: Update is enabled, and leaving it asks for confirmation.
    SessionEdited();
}

// Checks the editors, not the session's stored values, and stops at the first failure with the
// focus on the field concerned. Pass null for a new session, so that any queue with the same name
// or location is a clash. The graph must be loaded, as it is used without a test.
bool TSQRConfigForm::ValidSession(const TQDXQueueDetails* session) {
    const TSQRStaticDetails& g = *editor_.Graph();
    const auto refuse = [](const char* text, QWidget* control) {
        inform(text);
        control->setFocus();
        return false;
    };
    const std::string name = trimmed(TypedText(*SessionNameEdit));
    const std::string location = trimmed(TypedText(*SessionLocationEdit));
    if (name.empty())
        return refuse("A name must be entered for this voice session.", SessionNameEdit);
    // Names are compared over all queues of the graph, not just the sessions. A stored session may
    // keep its own name because the match is then the session itself.
    if (const TQDXQueueDetails* same = g.Queues.FindByName(name); same && same != session)
        return refuse("A queue with this name already exists.\n\rPlease enter a different queue name.",
                      SessionNameEdit);
    const TRegistryData* reg = editor_.Registry();
    // A blank location passes only if the registry is loaded and does not ask for validated
    // locations; the device checks are then skipped. Without a registry a location is required.
    const bool mayBeBlank = reg && !reg->ValidateQueueLocation && location.empty();
    if (!mayBeBlank) {
        if (location.empty())
            return refuse("A location must be entered for this voice session.", SessionLocationEdit);
        // The switch's own devices cannot be a session's location; its own pre-queue device can.
        const std::string other = "\n\rPlease enter a different device number.";
        const TResourceGroupList& groups = g.ResourceGroups;
        const auto refuseLocation = [&](const char* text) {
            return refuse((text + other).c_str(), SessionLocationEdit);
        };
        if (IsHuntGroupHeadNumber(location, TDestinationGraph(g)))
            return refuseLocation("Voice session location cannot be hunt group header.");
        if (groups.IsGatewayDevice(location))
            return refuseLocation("Voice session location cannot be a member of the hunt group device list.");
        if (groups.IsTrunkDevice(location))
            return refuseLocation("Voice session location cannot be a trunk device.");
        if (groups.IsServiceDevice(location))
            return refuseLocation(
                "Voice session location cannot be a member of the service queue device list.");
        // A session stored at 5001 with its pre-queue device there may be updated without moving,
        // as the location equals its own. A new session, or one moving from 5002 to 5001, is
        // refused.
        if (groups.IsPreQueueDevice(location) && (!session || trimmed(session->QueueLocation) != location))
            return refuseLocation("Voice session location cannot be a routing device.");
        if (const TQDXQueueDetails* same = g.Queues.FindByLocation(location); same && same != session)
            return refuse("A queue with this location already exists.", SessionLocationEdit);
    }
    if (ScriptReferenceComboBox->currentIndex() < 0)
        return refuse("A voice script must be entered for the session.", ScriptReferenceComboBox);
    if (reg && reg->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(location))
        return refuse(
            "Voice session location number must not contain non numeric characters.\n\rPlease enter "
            "a valid number",
            SessionLocationEdit);
    // The overflow rules depend on registry settings, so this check runs only when the registry is
    // loaded.
    if (reg &&
        !ValidateQueueOverflows(name, false, nullptr, *reg, TDestinationGraph(g), SessionOverflow, nullptr))
        return false;
    return true;
}

// Works in a fixed order: check the input, obtain the references, change the graph, then reload
// the page. The first two steps can return early and leave the graph as it was, so anything new
// that can fail belongs before the first change to the session.
void TSQRConfigForm::UpdateSessionButtonClick() {
    try {
        TSQRStaticDetails* g = editor_.Graph();
        TQDXQueueDetails* session = sessionOf(SessionListView->currentItem());
        if (!g || (!session && !sessionNew_))
            return;
        // The queue writer rewrites the stored rows of the edited queues.
        std::vector<std::string>& changed = adminContext().ChangedQueues;
        // sessionNew_ is tested first because session is null when a new one is entered. The
        // search keeps a queue from being listed twice after repeated updates.
        if (!sessionNew_ && std::find(changed.begin(), changed.end(), session->QueueRef) == changed.end())
            changed.push_back(session->QueueRef);
        if (!ValidSession(sessionNew_ ? nullptr : session))
            return;
        const std::string name = trimmed(TypedText(*SessionNameEdit)).substr(0, 30);
        const std::string location = trimmed(TypedText(*SessionLocationEdit)).substr(0, 40);
        const std::string script =
            platform::ui::fromQt(ScriptReferenceComboBox->currentData().toString()).substr(0, 9);
        // Taken before QueueLocation is overwritten, as the filter item is later found by the old
        // number. A new session has no old location, so the new one stands in for it.
        const std::string oldLocation = session && !sessionNew_ ? session->QueueLocation : location;
        // A pre-queue device is made for a new location unless the old one's is renumbered.
        const TRegistryData* reg = editor_.Registry();
        const bool preQueue = reg && reg->QueuePreQLocations;
        const std::string before = sessionNew_ ? std::string() : trimmed(oldLocation);
        // Moving from 5001, a pre-queue device, to 5002 needs no reference, since that device is
        // renumbered. Moving from a blank location to 5002 needs one, and an unchanged location
        // needs none.
        const bool deviceWanted = preQueue && !location.empty() && before != location &&
                                  g->ResourceGroups.DefaultGroup &&
                                  (before.empty() || !g->ResourceGroups.IsPreQueueDevice(before));
        // Every reference the update needs first: without all of them nothing is made. An
        // existing session needs a location filter or item when its location is new to it.
        const TQDXQueueFilter* locationFilter =
            sessionNew_ ? nullptr : FindQueueFilterByType(*session->Filters, "QUEM");
        // A new session at 5002, with pre-queue locations on and a default group, wants all six
        // references; with a blank location it wants only the two queues and the skill.
        bool wanted[RefCount] = {sessionNew_, sessionNew_, sessionNew_, false, false, deviceWanted};
        wanted[LocationFilter] = !location.empty() && !locationFilter;
        // A missing filter means a missing item too, and testing it first keeps the null pointer
        // from being followed. A filter holding the old location has its item reused.
        wanted[LocationItem] = !location.empty() &&
                               (!locationFilter || !FindFilterItemByData(locationFilter->Items, oldLocation));
        std::string refs[RefCount];
        for (int i = 0; i < RefCount; ++i)
            if (wanted[i]) {
                refs[i] = queue_pairs::NewRef(*editor_.Master(), kSessionRefKinds[i]);
                if (refs[i] == kUniqueFailed) {
                    inform(kNoReference);
                    return;
                }
            }
        if (sessionNew_) {
            auto made = std::make_unique<TQDXQueueDetails>();
            made->QueueRef = refs[SessionQueue];
            CreateDefaultQueueOverflows(*made, "SQR");
            // The default overflows must carry the reference of the queue they belong to, so it is
            // set on each before the queue joins the graph.
            for (const auto& overflow : *made->Overflows)
                overflow->QueueRef = refs[SessionQueue];
            session = g->Queues.Add(std::move(made));
            // Cleared when queues are added or deleted; an update of a stored session leaves it
            // alone.
            adminContext().ChangedQueuesOnly = false;
        }
        session->QueueName = name;
        session->QueueLocation = location;
        session->QueueType = "AUTO";
        session->ProcessType = "TEL";
        session->InService = "Y";
        session->DistributionType = "L";
        session->PriorityRouting = "N";
        session->VoiceCallType = "B";
        session->ScriptMessage->QueueRef = session->QueueRef;
        session->ScriptMessage->MessageRef = script;
        session->ScriptMessage->MessageType = 4;
        // The list's copy has to be brought up to date as well. ShowSessions copies it over the
        // session's own, so a script changed only in the session would be lost at the reload
        // below.
        if (TSQRDetails* entry = g->InQueueMessages.FindMessageByTypeCode(session->QueueRef, "SCRPT"))
            *entry = *session->ScriptMessage;
        else
            g->InQueueMessages.Add(std::make_unique<TSQRDetails>(*session->ScriptMessage));
        // Must come before ShowSessions, which fills the overflow list anew and would discard the
        // rows as edited.
        ReadQueueOverflowsFromListView(TDestinationGraph(*g), *SessionOverflow.list, *session);
        if (preQueue)
            queue_pairs::MovePreQueueDevice(g->ResourceGroups, before, location, [&refs] {
                // An empty entry means that no device reference was requested above, and it is
                // reported as a failed one so that no device is given a blank reference.
                return refs[PreQueueDevice].empty() ? std::string(kUniqueFailed) : refs[PreQueueDevice];
            });
        // A stored session reaches its call queue through QueueLink, and the result may be null.
        // For a new session the block below replaces it.
        TQDXQueueDetails* callQueue = g->Queues.FindByRef(session->QueueLink);
        if (sessionNew_) {
            auto skill = std::make_unique<TQDXSkillDetails>();
            skill->SkillRef = refs[SystemSkill];
            skill->SkillName = "System";
            skill->Description = "System skill";
            skill->SkillPriority = 1;
            skill->SystemSkill = "Y";
            TQDXSkillDetails* made = g->Skills.Add(std::move(skill));
            auto call = std::make_unique<TQDXQueueDetails>();
            call->QueueRef = refs[CallQueue];
            call->QueueType = "CALLQ";
            call->ProcessType = "TEL";
            call->InService = session->InService;
            call->DistributionType = session->DistributionType;
            call->PriorityRouting = session->PriorityRouting;
            // The two queues point at each other: the session finds its call queue by this link's
            // counterpart below, and deletion finds the call queue by the session's reference held
            // here.
            call->QueueLink = session->QueueRef;
            callQueue = g->Queues.Add(std::move(call));
            session->QueueLink = callQueue->QueueRef;
            // Both queues get the same skill at level 1. Each link is owned by its queue's Skills,
            // while the skill keeps only a pointer to it.
            for (TQDXQueueDetails* q : {session, callQueue}) {
                auto link = std::make_unique<TQDXQueueSkill>();
                link->Queue = q;
                link->Skill = made;
                link->SkillLevel = 1;
                made->QueueSkills.push_back(q->Skills.Add(std::move(link)));
            }
        }
        if (callQueue) {
            // A name of up to 19 characters fits with the 11 added; one of 25 is followed by "
            // Call" alone. It is set on every update, so the call queue follows a renamed session.
            callQueue->QueueName = (name + " Call Queue").substr(0, 30);
            if (std::find(changed.begin(), changed.end(), callQueue->QueueRef) == changed.end())
                changed.push_back(callQueue->QueueRef);
        }
        // The location filter follows the location.
        if (location.empty()) {
            DeleteQueueFilterByType(*session->Filters, "QUEM");
        } else {
            TQDXQueueFilter* filter = FindQueueFilterByType(*session->Filters, "QUEM");
            if (!filter) {
                auto made = std::make_unique<TQDXQueueFilter>();
                made->FilterRef = refs[LocationFilter];
                made->OwnerRef = session->QueueRef;
                filter = session->Filters->Add(std::move(made));
            }
            // Searching by the old location lets a move from 5001 to 5002 change the existing item
            // instead of adding a second. The tests match those that decided which references to
            // obtain, so a new item has one.
            TQDXQueueFilterItem* item = FindFilterItemByData(filter->Items, oldLocation);
            if (!item) {
                auto made = std::make_unique<TQDXQueueFilterItem>(filter);
                made->ItemRef = refs[LocationItem];
                if (g->ResourceGroups.DefaultGroup)
                    made->ResourceGroupRef = g->ResourceGroups.DefaultGroup->ResourceGroupRef;
                item = filter->Items.Add(std::move(made));
            }
            filter->FilterType = "QUEM";
            filter->ProcessType = "TEL";
            const TQDXReasonCodeDetails* reason = g->QFLReasonCodes.FindByCode("QUEM");
            filter->FilterDesc = reason ? reason->Description : std::string();
            item->FilterRef = filter->FilterRef;
            item->FilterData = location;
            item->RouteTag = (name + " Routing for Queue").substr(0, 30);
        }
        sessionNew_ = false;
        editor_.SetConfigChanged(true);
        ShowSessions();
        // ShowSessions has selected the first row, so the session just stored is looked up by name
        // and shown again.
        const auto found = SessionListView->findItems(platform::ui::toQt(name), Qt::MatchExactly);
        if (!found.empty()) {
            SessionListView->setCurrentItem(found[0]);
            ShowSelectedSession();
        }
    } catch (const std::exception&) {
    }
}

void TSQRConfigForm::SessionDeleteButtonClick() {
    try {
        TSQRStaticDetails* g = editor_.Graph();
        TQDXQueueDetails* session = sessionOf(SessionListView->currentItem());
        if (!g || !session)
            return;
        const TQDXDefaultDetails& d = g->DefaultDetails;
        // The default redirection holds the queue's reference, which would lead nowhere once the
        // session was gone.
        if (trimmed(d.Default_Redirection_Type) == "RQUE" &&
            trimmed(d.Default_Redirection_Dest) == trimmed(session->QueueRef)) {
            inform("This voice session has been selected as the default destination queue and cannot be "
                   "deleted.");
            return;
        }
        const std::string ref = session->QueueRef;
        const TRegistryData* reg = editor_.Registry();
        if (reg && reg->QueuePreQLocations && !trimmed(session->QueueLocation).empty())
            g->ResourceGroups.RemoveDevice("PREQ", trimmed(session->QueueLocation));
        // Messages are deleted by queue reference and play interval, so the entry is looked up
        // first to learn its interval.
        if (TSQRDetails* entry = g->InQueueMessages.FindMessageByTypeCode(ref, "SCRPT"))
            g->InQueueMessages.DeleteMessage(entry->QueueRef, entry->PlayInterval);
        // Read before the loop, because the session and its skill links are gone afterwards. A
        // session without skills gives null, and no skill is removed.
        TQDXSkillDetails* skill = session->Skills.Count() > 0 ? session->Skills.Items(0)->Skill : nullptr;
        // Both pointers are obtained before the first pass, so the call queue is found while the
        // session still exists. A session without a call queue gives a null that is skipped.
        for (TQDXQueueDetails* q : {g->Queues.FindByLinkRef(ref), session})
            if (q) {
                // Needs q->QueueRef, so it comes before the queue is removed from the graph.
                editor_.Script().Queues.DeleteFromList(q->QueueRef);
                removeFrom<TQDXQueueDetails>(g->Queues, q);
            }
        // The skill goes after the queues, whose links point to it.
        if (skill)
            removeFrom<TQDXSkillDetails>(g->Skills, skill);
        adminContext().ChangedQueuesOnly = false;
        editor_.SetConfigChanged(true);
        // The row of the deleted session still holds its pointer, and so does shownSession_; the
        // reload replaces both.
        ShowSessions();
    } catch (const std::exception&) {
    }
}

} // namespace admin
