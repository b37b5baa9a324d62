/*
 * Builds the editor view for the CT gateway settings and the dialog that runs the loading of its
 * data. The constructor builds the pages and wires their signals; FormInitialise then lets editor_
 * load, fits the pages to the registry settings and opens the first page. After that readFields
 * copies the widgets into editor_, editor_'s methods do the work inside act, and showFields draws
 * editor_ back. Edits raise pending flags through edited, and the onChanging handlers ask before
 * such work is dropped. loading_ keeps drawn values from counting as edits; typing_ keeps redraws
 * out of a time field being typed in.
 */
#include "admin/gateway/ctgateway_form.h"
#include "admin/directory/dir_config_form.h"
#include "admin/gateway/ctgateway_directory_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

using namespace form_detail;

namespace {

// Page numbers of PageControl1. They must match the order of the addPage calls in the constructor,
// since pageEntered and helpContext compare them with the active page number. The pages added
// after the host servers, from number 8 on, have no name here and take the default branches.
enum GatewayPage {
    kGeneralPage,
    kGroupsPage,
    kDevicesPage,
    kKeywordsPage,
    kCLIPage,
    kDDIPage,
    kPriorityPage,
    kHostsPage
};

// One tab of the Resource Group Devices page. The kind is the code handed to the editor's
// SelectDevicePage and the start of the tab's object name, so GWY gives GWYTabSheet. The caption
// is the tab's title and the name is the object name of its list.
struct GatewayDeviceKind {
    const char* kind;
    const char* caption;
    const char* name;
};
// The order counts three times over: it sets the page numbers of ResourcesPageControl, the
// positions in DevicePages, and the meaning of the shown array in FormInitialise. A kind added,
// moved or taken out here needs the same change there.
constexpr GatewayDeviceKind kGatewayDeviceKinds[] = {
    {"GWY", "Host PBX Gateway Devices", "HuntGroupDeviceListBox"},
    {"TRK", "Host PBX Trunks", "TrunksListBox"},
    {"PREQ", "Pre CT Gateway Devices", "PreqListBox"},
    {"UNK", "Other Host PBX Devices", "DevicesListBox"},
    {"SRVCE", "Service Queue", "ServiceQListBox"},
    {"PARK", "Call Parking", "CallPListBox"},
    {"VMAIL", "Voice Mail", "VoiceMailListBox"}};

// Makes a line edit without a parent; the caller has to put it into a layout, which then gives it
// an owner. A maxLength of 0 sets no limit of its own and leaves Qt's default, as for the number,
// search and host edits.
QLineEdit* gatewayEdit(const char* name, int maxLength = 0) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Like gatewayEdit, returns a widget without a parent that the caller must place in a layout. The
// object name is separate from the caption, whose ampersand only marks the shortcut key.
QPushButton* gatewayButton(const char* caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// Returns a group box without parent or layout. The callers create the layout with the box as its
// parent and later add the box itself to the page.
QGroupBox* gatewayGroup(const char* caption, const char* name) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    return box;
}

} // namespace

// ---- The load dialog ----

TfrmLoadInfo::TfrmLoadInfo(TGatewayLoadInfo& info, QWidget* parent) : QDialog(parent), info_(info) {
    // info_ is held by reference and is given callbacks that point back at this dialog, so the
    // load information has to outlive the dialog. FormInitialise meets this by running the dialog
    // to its end inside RunLoadInfo.
    setObjectName("frmLoadInfo");
    setWindowTitle(" Load CT Gateway Information");
    // CustomizeWindowHint with the title alone leaves out the close button. The ways out are then
    // the cancel button and Escape, and both go through CancelLoading.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox;
    auto* inner = new QVBoxLayout(box);
    lblType = new QLabel;
    lblType->setObjectName("lblType");
    ProgressDataGauge = new QProgressBar;
    ProgressDataGauge->setObjectName("ProgressDataGauge");
    // A range of 0 to 0 would make a QProgressBar show its moving busy display, so the bar starts
    // at 0 of 1.
    ProgressDataGauge->setRange(0, 1);
    ProgressDataGauge->setValue(0);
    inner->addWidget(lblType);
    inner->addWidget(ProgressDataGauge);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    cmdStartLoading = gatewayButton("Start Loading", "cmdStartLoading");
    cmdCancelDownloading = gatewayButton("Cancel Loading", "cmdCancelDownloading");
    buttons->addStretch(1);
    buttons->addWidget(cmdStartLoading);
    buttons->addWidget(cmdCancelDownloading);
    layout->addLayout(buttons);
    resize(420, 130);
    // Redraws the label and the bar from info_ whenever the load reports a change. The maximum is
    // held at least one above the minimum: with both at 0 the range becomes 0 to 1, which shows an
    // empty bar and not the busy display.
    info_.OnChanged = [this] {
        lblType->setText(qt(info_.Label));
        ProgressDataGauge->setRange(info_.GaugeMinimum, std::max(info_.GaugeMaximum, info_.GaugeMinimum + 1));
        ProgressDataGauge->setValue(info_.GaugePosition);
    };
    // This is the way the dialog closes: the load ends it through done, with Accepted if it
    // completed and Rejected otherwise. Since done does not go through reject, the override below
    // does not ask again.
    info_.OnClose = [this] { done(info_.Completed() ? QDialog::Accepted : QDialog::Rejected); };
    // Both a user's click and the automatic click from showEvent arrive here. The Started test
    // makes a second one harmless.
    QObject::connect(cmdStartLoading, &QPushButton::clicked, this, [this] {
        if (info_.Started())
            return;
        // Disabled before Start, so that no further click gets through even if events are handled
        // while the load is being started.
        cmdStartLoading->setEnabled(false);
        info_.Start();
    });
    QObject::connect(cmdCancelDownloading, &QPushButton::clicked, this, [this] { info_.CancelLoading(); });
}

// Both callbacks capture this dialog, while info_ lives on after it. Without clearing them, a
// later change or close report would call into a destroyed object.
TfrmLoadInfo::~TfrmLoadInfo() {
    info_.OnChanged = nullptr;
    info_.OnClose = nullptr;
}

// The zero timer puts the start after the show event, when control is back in the event loop, so
// the dialog can be on screen and its exec loop can receive the close from a load that ends
// quickly. Showing the dialog again posts another timer.
void TfrmLoadInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog starts its load once shown, as a click of "Start Loading" would.
    QTimer::singleShot(0, this, [this] {
        // By the time the timer fires the load may already be running, from an earlier show or
        // from the user's own click.
        if (!info_.Started())
            cmdStartLoading->click();
    });
}

// Qt calls reject for Escape and for a close request. The base method is deliberately not called:
// the dialog goes away when info_ answers through OnClose.
void TfrmLoadInfo::reject() {
    // Escape asks the cancel question; it does not close by itself.
    info_.CancelLoading();
}

// ---- The editor's view ----

TCTGatewayForm::TCTGatewayForm(TAdminContext& context, TViewHost& main)
    : TEditorView(main, editor_, "GatewayPanel"), editor_(context) {
    // Both page builders work on the same editor_ as this view. They have to exist before the
    // pages are added below, because their Build methods supply several of those pages. The base
    // class is constructed before the editor_ member, so its constructor can do no more with
    // editor_ than keep the reference.
    DirectoryPages = std::make_unique<TGatewayDirectoryPages>(editor_, context);
    ConfigPages = std::make_unique<TDirectoryConfigPages>(editor_);
    PageControl1 = new platform::ui::PageControl("PageControl1");
    GeneralPageControl = new platform::ui::PageControl("GeneralPageControl");
    // The order of these three tabs is used elsewhere by number: helpContext picks a help number
    // by it, and FormInitialise shows or hides the recall timers as page 2.
    GeneralPageControl->addPage(buildGeneral(), "GeneralPropertiesTab", " General Properties ");
    GeneralPageControl->addPage(buildDefaults(), "DefaultSettingsTab", "Default Settings");
    GeneralPageControl->addPage(buildRecallTimers(), "RecallTimersTab", " Recall Timers");
    // From here the addPage calls to PageControl1 follow the GatewayPage enumeration: General is
    // 0, Resource Groups 1, and so on to Host Servers at 7. The directory pages come after these
    // and are told apart by their widget in pageEntered.
    PageControl1->addPage(GeneralPageControl, "GeneralTabSheet", "General");
    PageControl1->addPage(buildGroups(), "ResourceGroupsTabSheet", "Resource Groups");
    PageControl1->addPage(buildDevices(), "ResourceGroupDevicesTabSheet", "Resource Group Devices");
    KeywordsPageControl = new platform::ui::PageControl("KeywordsPageControl");
    KeywordsPageControl->addPage(buildKeywords(), "NotesKeywordsTabSheet",
                                 "Contact Notes Important Keywords");
    KeywordsPageControl->addPage(DirectoryPages->BuildKeywordFields(), "KeywordSettingsTabSheet",
                                 "Keyword Fields");
    PageControl1->addPage(KeywordsPageControl, "DirectoryKeywordsTabSheet", "Directory Keywords");
    PageControl1->addPage(buildCLI(), "CLITagTabSheet", "CLI Tag");
    PageControl1->addPage(buildDDI(), "DDITagTabSheet", "DDI Tag");
    PageControl1->addPage(buildPriority(), "QueuePriorityTabSheet", "Queue Priority");
    PageControl1->addPage(buildHosts(), "HostServersTabSheet", "Host Servers");
    PageControl1->addPage(DirectoryPages->BuildMainDirectory(), "DirectoryTabSheet", "Main Directory");
    PageControl1->addPage(ConfigPages->BuildDirectoryGroups(), "DirectoryGroupsTabSheet", "Directory Groups");
    PageControl1->addPage(ConfigPages->BuildExternalCLI(), "ExternalCLITabSheet", "External CLI");
    PageControl1->addPage(ConfigPages->BuildDirectoryConfiguration(), "DirectoryConfigurationTabSheet",
                          "Directory Configuration");
    layout_->addWidget(PageControl1, 1);
    finishButtons();
    // Shared by several page controls as the test before a page is left. The widgets are read
    // first so that the question is judged on what the user sees now; any answer but yes returns
    // false and keeps the page.
    const auto changing = [this](int, int) {
        readFields();
        return editor_.ConfirmAbandonChanges() == editor_detail::kAnswerYes;
    };
    // Lets the editor ask a yes, no or cancel question without knowing the message box. The answer
    // is converted through int, so ModalAnswer and the message box's result type must number their
    // answers alike.
    editor_.AskUpdateGroup = [](const std::string& text) {
        platform::ui::MessageRequest request;
        request.kind = platform::ui::MessageKind::Confirmation;
        request.buttons = platform::ui::MessageButtons::YesNoCancel;
        request.caption = "Update Changes";
        request.text = text;
        return static_cast<ModalAnswer>(static_cast<int>(platform::ui::showMessage(request)));
    };
    // An unapplied group name is offered for applying before the pending question.
    PageControl1->onChanging = [this, changing](int from, int to) {
        // Leaving the resource groups takes two steps: first the unapplied name is settled by
        // LeaveResourceGroups, then the general pending question follows in changing. The page is
        // found by name here, not through kGroupsPage.
        if (PageControl1->pageIndex("ResourceGroupsTabSheet") == from) {
            readFields();
            const bool leave = editor_.LeaveResourceGroups();
            // The editor's fields may have changed in LeaveResourceGroups, so they are drawn
            // before going on. Otherwise the readFields inside changing would copy the old widget
            // contents back over them.
            showFields();
            if (!leave)
                return false;
        }
        return changing(from, to);
    };
    KeywordsPageControl->onChanging = changing;
    ConfigPages->DirectoryConfigurationSubPageControl->onChanging = changing;
    ConfigPages->DirectoryConfigurationSubPageControl->onChange = [this](int) {
        ConfigPages->PageEntered(ConfigPages->DirectoryConfigurationSubPageControl);
    };
    KeywordsPageControl->onChange = [this](int) { DirectoryPages->PageEntered(KeywordsPageControl); };
    GeneralPageControl->onChanging = changing;
    PageControl1->onChange = [this](int page) { pageEntered(page); };
    // Changing the tab inside General reloads the general properties, since the changing test has
    // already settled what was pending. The guard skips tab changes made by FormInitialise itself
    // and those made before any data is loaded.
    GeneralPageControl->onChange = [this](int) {
        if (!loading_ && editor_.Graph() != nullptr)
            act([this] {
                editor_.ShowGeneralProperties();
                return true;
            });
    };
    // The device tabs have their own question, asked only when the device list has unapplied
    // changes. Without pending changes the tab changes at once.
    ResourcesPageControl->onChanging = [this](int, int) {
        return !editor_.DevicesPending || editor_detail::askYes(kGatewayDevicesQuestion);
    };
    ResourcesPageControl->onChange = [this](int) {
        if (loading_ || editor_.Graph() == nullptr)
            return;
        // onChanging has let the change through, so the edits of the tab just left are given up
        // here. Left set, the flag would count against the tab that is now filled.
        editor_.DevicesPending = false;
        fillDevicePage();
    };
}

// Defined here, where the included headers make the classes held by the unique_ptr members
// complete, as deleting them requires.
TCTGatewayForm::~TCTGatewayForm() = default;

// Builds the first General tab. The nine time fields are stored row by row as hours, minutes and
// seconds, and readFields and showFields rely on that order. All the edits on this tab share one
// flag, GeneralPending, and one Update button.
QWidget* TCTGatewayForm::buildGeneral() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* defaults = gatewayGroup(" Gateway Defaults ", "GatewayDefaultsGroupBox");
    auto* v = new QVBoxLayout(defaults);
    auto* delays = gatewayGroup(" Delay Defaults ", "DelayDefaultsGroupBox");
    auto* grid = new QGridLayout(delays);
    const char* rows[] = {"CT Answer Delay:", "Default Wrap Up Time:", "Data Answer Delay:"};
    const char* names[9][2] = {{"AnswerDelayHoursEdit", "AnswerDelayHoursUpDown"},
                               {"AnswerDelayMinutesEdit", "AnswerDelayMinutesUpDown"},
                               {"AnswerDelaySecondsEdit", "AnswerDelaySecondsUpDown"},
                               {"WrapUpHoursEdit", "WrapUpHoursUpDown"},
                               {"WrapUpMinutesEdit", "WrapUpMinutesUpDown"},
                               {"WrapUpSecondsEdit", "WrapUpSecondsUpDown"},
                               {"DataAnswerDelayHoursEdit", "DataAnswerDelayHoursUpDown"},
                               {"DataAnswerDelayMinutesEdit", "DataAnswerDelayMinutesUpDown"},
                               {"DataAnswerDelaySecondsEdit", "DataAnswerDelaySecondsUpDown"}};
    const char* units[] = {"hrs", "mins", "secs"};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r]), r, 0);
        for (int c = 0; c < 3; ++c) {
            // The running number joins a grid cell to the names and to the time arrays. Row 1 and
            // column 2 give 1 * 3 + 2 = 5, which is WrapUpSecondsEdit here and WrapSeconds in
            // readFields.
            const int i = r * 3 + c;
            // The fields of one row start at grid columns 1, 4 and 7, leaving three columns for
            // each field with its up-down and unit. Hours go up to 23, minutes and seconds up to
            // 59.
            TimeUpDowns[i] = upDown(*grid, r, 1 + c * 3, TimeEdits[i], names[i][0], names[i][1],
                                    c == 0 ? 23 : 59, units[c]);
            QObject::connect(TimeEdits[i], &QLineEdit::textEdited, page, [this, i] {
                // The edit keeps what is typed; it shows the up-down's position when left.
                typing_ = true;
                // typing_ has to be set before this call: moving the up-down sends valueChanged,
                // which runs edited as well. While typing_ is set, showFields leaves the time
                // fields alone, so a typed 5 is not turned into 05 under the cursor.
                clampTyped(*TimeEdits[i], *TimeUpDowns[i]);
                edited(editor_.GeneralPending);
                typing_ = false;
            });
            // Covers the arrows, where typing_ is not set, so that a redraw may bring the edit in
            // line with the new value. When showFields itself sets the value, edited returns
            // because loading_ is set.
            QObject::connect(TimeUpDowns[i], &QSpinBox::valueChanged, page,
                             [this] { edited(editor_.GeneralPending); });
        }
    }
    v->addWidget(delays);
    auto* access = gatewayGroup(" Internal/External Access ", "AccessGroupBox");
    auto* a = new QGridLayout(access);
    ExternalAccessNoEdit = gatewayEdit("ExternalAccessNoEdit", 40);
    MinInternalDeviceDigitLengthEdit = gatewayEdit("MinInternalDeviceDigitLengthEdit", 2);
    MaxInternalDeviceDigitLengthEdit = gatewayEdit("MaxInternalDeviceDigitLengthEdit", 2);
    a->addWidget(new QLabel("External Access Number:"), 0, 0);
    a->addWidget(ExternalAccessNoEdit, 0, 1);
    a->addWidget(new QLabel("Minimum Internal Device Digit Length: "), 1, 0);
    a->addWidget(MinInternalDeviceDigitLengthEdit, 1, 1);
    a->addWidget(new QLabel("Maximum Internal Device Digit Length: "), 2, 0);
    a->addWidget(MaxInternalDeviceDigitLengthEdit, 2, 1);
    v->addWidget(access);
    FACGroupBox = gatewayGroup(" Default FAC and CMC Settings ", "FACGroupBox");
    auto* f = new QGridLayout(FACGroupBox);
    txtFACEdit = gatewayEdit("txtFACEdit", 17);
    txtCMCEdit = gatewayEdit("txtCMCEdit", 17);
    f->addWidget(new QLabel("Forced Authorization Code (FAC):"), 0, 0);
    f->addWidget(txtFACEdit, 0, 1);
    f->addWidget(new QLabel("Client Matter Code (CMC):"), 1, 0);
    f->addWidget(txtCMCEdit, 1, 1);
    v->addWidget(FACGroupBox);
    auto* topic = gatewayGroup(" Topic Details ", "TopicGroupBox");
    auto* t = new QHBoxLayout(topic);
    TopicURLEdit = gatewayEdit("TopicURLEdit", 255);
    t->addWidget(new QLabel("Topic URL:"));
    t->addWidget(TopicURLEdit);
    v->addWidget(topic);
    GeneralUpDateButton = gatewayButton("&Update", "GeneralUpDateButton");
    v->addWidget(GeneralUpDateButton, 0, Qt::AlignRight);
    outer->addWidget(defaults);
    outer->addStretch(1);
    // textChanged also fires when showFields sets the text, unlike textEdited. The loading_ test
    // in edited is what keeps a plain redraw from marking the general properties as changed.
    for (QLineEdit* e : {ExternalAccessNoEdit, MinInternalDeviceDigitLengthEdit,
                         MaxInternalDeviceDigitLengthEdit, txtFACEdit, txtCMCEdit, TopicURLEdit})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] { edited(editor_.GeneralPending); });
    QObject::connect(GeneralUpDateButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateGeneral(); });
        // FocusControl is read after act, so that the update has had its chance to name the
        // control the user should go to. The names are matched against the object names set in the
        // build methods.
        focusNamed(editor_.FocusControl);
    });
    return page;
}

// Builds the tab of defaults, where each group box has its own Update button and, apart from the
// queues, its own pending flag. An update of one box therefore leaves the other boxes' unapplied
// edits marked.
QWidget* TCTGatewayForm::buildDefaults() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* queues = gatewayGroup(" Default Destination Queue ", "DefaultQueueGroupBox");
    auto* q = new QHBoxLayout(queues);
    DefaultQueueComboBox = new QComboBox;
    DefaultQueueComboBox->setObjectName("DefaultQueueComboBox");
    UpdateDefaultQueueButton = gatewayButton("U&pdate", "UpdateDefaultQueueButton");
    DefaultDataQueueComboBox = new QComboBox;
    DefaultDataQueueComboBox->setObjectName("DefaultDataQueueComboBox");
    auto* qg = new QGridLayout;
    qg->addWidget(new QLabel("Default Destination Queue:"), 0, 0);
    qg->addWidget(DefaultQueueComboBox, 0, 1);
    qg->addWidget(new QLabel("Default Data Destination Queue:"), 1, 0);
    qg->addWidget(DefaultDataQueueComboBox, 1, 1);
    qg->setColumnStretch(1, 1);
    q->addLayout(qg, 1);
    q->addWidget(UpdateDefaultQueueButton);
    v->addWidget(queues);
    auto* overflow = gatewayGroup(" Default Break Hours Overflow ", "DefaultForwardGroupBox");
    auto* o = new QHBoxLayout(overflow);
    DefaultForwardDestTypeCombo = new QComboBox;
    DefaultForwardDestTypeCombo->setObjectName("DefaultForwardDestTypeCombo");
    // These texts are data as well as captions: readFields hands the selected one to the editor as
    // BHDestType, and SetDestinationCombos is given it back to choose the item. Changing a text
    // here changes the value the editor works with.
    for (const char* type :
         {"None", "Queue", "Voice session", "Application queue", "Console Queue", "Web Queue", "Device"})
        DefaultForwardDestTypeCombo->addItem(type);
    DefaultForwardDestCombo = new QComboBox;
    DefaultForwardDestCombo->setObjectName("DefaultForwardDestCombo");
    UpdateDefaultForwardButton = gatewayButton("Up&date", "UpdateDefaultForwardButton");
    auto* og = new QGridLayout;
    og->addWidget(new QLabel("Default Forward Destination Type:"), 0, 0);
    og->addWidget(DefaultForwardDestTypeCombo, 0, 1);
    og->addWidget(new QLabel("Default Forward Destination:"), 1, 0);
    og->addWidget(DefaultForwardDestCombo, 1, 1);
    og->setColumnStretch(1, 1);
    o->addLayout(og, 1);
    o->addWidget(UpdateDefaultForwardButton);
    v->addWidget(overflow);
    auto* groups = gatewayGroup(" Default Resource Group ", "DefResourceGroupBox");
    auto* g = new QHBoxLayout(groups);
    DefResourceComboBox = new QComboBox;
    DefResourceComboBox->setObjectName("DefResourceComboBox");
    UpdateDefResourceButton = gatewayButton("Upd&ate", "UpdateDefResourceButton");
    g->addWidget(new QLabel("Resource Group:"));
    g->addWidget(DefResourceComboBox, 1);
    g->addWidget(UpdateDefResourceButton);
    // Puts the default resource group and the hunt group side by side. The row joins the page
    // here, and the hunt group box is added to it further down, once it is built.
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(groups, 1);
    v->addLayout(groupRow);
    HuntGroupBox = gatewayGroup(" Hunt Group ", "HuntGroupBox");
    auto* h = new QHBoxLayout(HuntGroupBox);
    HuntGroupLabel = new QLabel("Hunt Group Head Number:");
    MainDeviceGroupEdit = gatewayEdit("MainDeviceGroupEdit", 40);
    UpdateHuntHeaderButton = gatewayButton("&Update", "UpdateHuntHeaderButton");
    h->addWidget(HuntGroupLabel);
    h->addWidget(MainDeviceGroupEdit, 1);
    h->addWidget(UpdateHuntHeaderButton);
    groupRow->addWidget(HuntGroupBox, 1);
    CallParkGroupBox = gatewayGroup(" Call Park Location ", "CallParkGroupBox");
    auto* p = new QHBoxLayout(CallParkGroupBox);
    txtLocalCallPark = gatewayEdit("txtLocalCallPark", 40);
    cmdCallParkLocationUpdate = gatewayButton("Upda&te", "cmdCallParkLocationUpdate");
    txtRemoteCallPark = gatewayEdit("txtRemoteCallPark", 40);
    cmdRemoteCallParkLocations = gatewayButton("Updat&e", "cmdRemoteCallParkLocations");
    cmbLocalCallParkResourceGroup = new QComboBox;
    cmbLocalCallParkResourceGroup->setObjectName("cmbLocalCallParkResourceGroup");
    cmbRemoteCallParkResourceGroup = new QComboBox;
    cmbRemoteCallParkResourceGroup->setObjectName("cmbRemoteCallParkResourceGroup");
    // One row per side: the location, the group its device goes into, the button.
    auto* pg = new QGridLayout;
    // Row 0 is the local side and row 1 the remote side. The same numbers index ParkLocation,
    // ParkGroup and ParkPending and are the argument of UpdateCallParkLocation.
    const struct {
        const char* label;
        QLineEdit* edit;
        QComboBox* combo;
        QPushButton* button;
    } parkSides[] = {
        {"Local:", txtLocalCallPark, cmbLocalCallParkResourceGroup, cmdCallParkLocationUpdate},
        {"Remote:", txtRemoteCallPark, cmbRemoteCallParkResourceGroup, cmdRemoteCallParkLocations},
    };
    for (int row = 0; row < 2; ++row) {
        const auto& side = parkSides[row];
        pg->addWidget(new QLabel(side.label), row, 0);
        pg->addWidget(side.edit, row, 1);
        pg->addWidget(new QLabel("Resource Group:"), row, 2);
        pg->addWidget(side.combo, row, 3);
        pg->addWidget(side.button, row, 4);
    }
    pg->setColumnStretch(1, 1);
    pg->setColumnStretch(3, 1);
    p->addLayout(pg, 1);
    v->addWidget(CallParkGroupBox);
    v->addStretch(1);
    // The default queue is taken at once; OK checks that one is chosen.
    for (QComboBox* combo : {DefaultQueueComboBox, DefaultDataQueueComboBox})
        QObject::connect(combo, &QComboBox::activated, page, [this] {
            // activated is sent for the user's choices, not for indexes set by showFields. There
            // is no pending flag to raise: the empty action is enough to take the new choice over,
            // and the button depends on whether a queue is chosen.
            if (!loading_)
                act([] { return true; });
        });
    QObject::connect(DefResourceComboBox, &QComboBox::activated, page,
                     [this] { edited(editor_.DefaultGroupPending); });
    // A new type offers its own destinations.
    QObject::connect(DefaultForwardDestTypeCombo, &QComboBox::currentIndexChanged, page, [this] {
        // currentIndexChanged is also sent when the code sets the type, for example from
        // SetDestinationCombos within showFields. Without this test the destination just restored
        // would be replaced by a fresh list and marked as edited.
        if (loading_)
            return;
        // The destinations are refilled before edited runs, so that what is then taken over is the
        // new type together with a destination from its own list, not one left from the old type.
        FillDestinationNameCombo(*DefaultForwardDestTypeCombo, *DefaultForwardDestCombo, *editor_.Graph(),
                                 editor_.Registry(), "");
        edited(editor_.BHPending);
    });
    QObject::connect(DefaultForwardDestCombo, &QComboBox::activated, page,
                     [this] { edited(editor_.BHPending); });
    // activated covers a pick from the list; text typed into the combo while it is editable
    // arrives only through this signal.
    QObject::connect(DefaultForwardDestCombo, &QComboBox::editTextChanged, page,
                     [this] { edited(editor_.BHPending); });
    QObject::connect(UpdateDefaultForwardButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateBreakHoursOverflow(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(MainDeviceGroupEdit, &QLineEdit::textEdited, page,
                     [this] { edited(editor_.HuntGroupPending); });
    QObject::connect(txtLocalCallPark, &QLineEdit::textEdited, page,
                     [this] { edited(editor_.ParkPending[0]); });
    QObject::connect(txtRemoteCallPark, &QLineEdit::textEdited, page,
                     [this] { edited(editor_.ParkPending[1]); });
    QObject::connect(cmbLocalCallParkResourceGroup, &QComboBox::activated, page,
                     [this] { edited(editor_.ParkPending[0]); });
    QObject::connect(cmbRemoteCallParkResourceGroup, &QComboBox::activated, page,
                     [this] { edited(editor_.ParkPending[1]); });
    QObject::connect(cmdRemoteCallParkLocations, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateCallParkLocation(1); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(UpdateDefaultQueueButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.UpdateDefaultQueues(); }); });
    QObject::connect(UpdateDefResourceButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateDefaultResourceGroup(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(UpdateHuntHeaderButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateHuntGroupHead(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(cmdCallParkLocationUpdate, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateCallParkLocation(0); });
        focusNamed(editor_.FocusControl);
    });
    return page;
}

// Builds the recall timer tab as four rows of hours, minutes and seconds. It follows the same
// pattern as the delays in buildGeneral, but raises RecallTimersPending and has its own Update
// button.
QWidget* TCTGatewayForm::buildRecallTimers() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = gatewayGroup(" Recall Timers ", "RecallTimersGroupBox");
    auto* grid = new QGridLayout(box);
    const char* rows[4] = {"Hold Recall:", "Transfer Recall:", "Camp On Recall:", "Call Park Recall:"};
    const char* prefixes[4] = {"HeldCalls", "TransferCalls", "Campon", "CallPark"};
    const char* units[3] = {"Hours", "Mins", "Secs"};
    // Two names for each of the 4 * 3 = 12 fields: the edit at an even position and its up-down
    // right after it.
    std::array<std::string, 24> names;
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(rows[r]), r, 0);
        for (int c = 0; c < 3; ++c) {
            // Row 3 and column 0 give i = 9, so names[18] is CallParkHours and names[19] is
            // CallParkHoursUpDown. The editor holds the same value at RecallTimers[9 / 3][9 % 3],
            // that is [3][0].
            const int i = r * 3 + c;
            names[size_t(i) * 2] = std::string(prefixes[r]) + units[c];
            names[size_t(i) * 2 + 1] = names[size_t(i) * 2] + "UpDown";
            // The hours here go up to 24, not 23 as for the delays, and no unit label is passed.
            // The grid columns are again 1, 4 and 7.
            RecallUpDowns[i] = upDown(*grid, r, 1 + c * 3, RecallEdits[i], names[size_t(i) * 2].c_str(),
                                      names[size_t(i) * 2 + 1].c_str(), c == 0 ? 24 : 59, nullptr);
            QObject::connect(RecallEdits[i], &QLineEdit::textEdited, page, [this, i] {
                // The edit keeps what is typed; it shows the up-down's position when left.
                typing_ = true;
                // As in buildGeneral, typing_ must already be set here, because moving the up-down
                // runs edited through valueChanged.
                clampTyped(*RecallEdits[i], *RecallUpDowns[i]);
                edited(editor_.RecallTimersPending);
                typing_ = false;
            });
            QObject::connect(RecallUpDowns[i], &QSpinBox::valueChanged, page,
                             [this] { edited(editor_.RecallTimersPending); });
        }
    }
    v->addWidget(box);
    UpdateSrvQButton2 = gatewayButton("&Update", "UpdateSrvQButton2");
    v->addWidget(UpdateSrvQButton2, 0, Qt::AlignRight);
    v->addStretch(1);
    QObject::connect(UpdateSrvQButton2, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.UpdateRecallTimers(); }); });
    return page;
}

// Builds the resource group list with its single property, the name. A row change, New, Update and
// Delete each run an editor method through act; typing a name raises GroupPending.
QWidget* TCTGatewayForm::buildGroups() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    ResourceGroupsListView = makeList("ResourceGroupsListView", editor_.GroupRows, [this](int row) {
        act([this, row] {
            // A refused question returns false before the editor's current group is touched.
            // showFields selects the row of that current group, so a redraw puts the highlight
            // back where it was.
            if (editor_.GroupPending && !editor_detail::askYes(kGatewayGeneralQuestion))
                return false;
            // No selected row is passed on as a null group. The cast is not checked at run time,
            // so GroupRows may hold nothing but TResourceGroup objects.
            editor_.SelectResourceGroup(
                row < 0 ? nullptr : static_cast<TResourceGroup*>(editor_.GroupRows.Object(row)));
            return true;
        });
    });
    ResourceGroupsListView->setMinimumWidth(240);
    grid->addWidget(ResourceGroupsListView, 0, 0);
    DeleteResourceButton = gatewayButton("&Delete", "DeleteResourceButton");
    grid->addWidget(DeleteResourceButton, 1, 0, Qt::AlignLeft);
    auto* box = gatewayGroup(" Resource Group Properties ", "ResourceGroupPropertiesGroupBox");
    auto* b = new QGridLayout(box);
    ResourceDescriptionEdit = gatewayEdit("ResourceDescriptionEdit", 50);
    DropQuotes(*ResourceDescriptionEdit);
    NewResourceButton = gatewayButton("&New", "NewResourceButton");
    UpdateResourceButton = gatewayButton("&Update", "UpdateResourceButton");
    b->addWidget(new QLabel("Group Name:"), 0, 0);
    b->addWidget(ResourceDescriptionEdit, 0, 1, 1, 2);
    b->addWidget(NewResourceButton, 1, 1);
    b->addWidget(UpdateResourceButton, 1, 2);
    b->setRowStretch(2, 1);
    grid->addWidget(box, 0, 1);
    QObject::connect(ResourceDescriptionEdit, &QLineEdit::textEdited, page,
                     [this] { edited(editor_.GroupPending); });
    QObject::connect(NewResourceButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.NewResourceGroup();
            return true;
        });
        ResourceDescriptionEdit->setFocus();
    });
    QObject::connect(UpdateResourceButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateResourceGroup(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(DeleteResourceButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.DeleteResourceGroup(); }); });
    return page;
}

// Builds the group list and one device tab for each entry of kGatewayDeviceKinds. The tabs share
// one set of data in the editor, DeviceEntries and DevicesPending, which belongs to the tab on
// show; a tab is refilled when it is entered.
QWidget* TCTGatewayForm::buildDevices() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    ResourceGroupDevicesListView =
        makeList("ResourceGroupDevicesListView", editor_.GroupRows, [this](int row) {
            act([this, row] {
                auto* group = row < 0 ? nullptr : static_cast<TResourceGroup*>(editor_.GroupRows.Object(row));
                // The same group can be shown under each device kind, so a row change needs the
                // active tab as well. With no active tab the action returns false and selects
                // nothing.
                TDevicePageControls* p = devicePage();
                return p != nullptr && editor_.SelectDevicePage(group, p->Kind);
            });
        });
    ResourceGroupDevicesListView->setMinimumWidth(200);
    grid->addWidget(ResourceGroupDevicesListView, 0, 0);
    ResourcesPageControl = new platform::ui::PageControl("ResourcesPageControl");
    for (const GatewayDeviceKind& k : kGatewayDeviceKinds) {
        // Holds plain pointers to the widgets of one tab. The widgets are owned through the page's
        // layout, so the struct can be copied into DevicePages without any question of who deletes
        // them.
        TDevicePageControls c;
        c.Kind = k.kind;
        c.Page = new QWidget;
        auto* g = new QGridLayout(c.Page);
        c.RangeRadio = new QRadioButton("Add Device Range");
        c.SingleRadio = new QRadioButton("Add Device");
        // The edits and buttons carry the same object names on each device tab; only the list's
        // name differs. A search by such a name has to start at the tab's page to find the right
        // one.
        c.From = gatewayEdit("FromDeviceEdit", 40);
        c.To = gatewayEdit("ToDeviceEdit", 40);
        c.Single = gatewayEdit("SingleDeviceEdit", 40);
        c.List = new QListWidget;
        c.List->setObjectName(k.name);
        // Several rows can be marked at once, and the Delete handler passes them on together.
        c.List->setSelectionMode(QAbstractItemView::ExtendedSelection);
        c.Add = gatewayButton("&Add", "AddDeviceButton");
        c.Delete = gatewayButton("&Delete", "DeleteDeviceButton");
        c.Clear = gatewayButton("Cl&ear", "ClearDeviceButton");
        c.Sort = gatewayButton("&Sort", "SortDeviceButton");
        c.Update = gatewayButton("&Update", "UpdateDevicesButton");
        g->addWidget(c.RangeRadio, 0, 0, 1, 2);
        g->addWidget(new QLabel("From: "), 1, 0);
        g->addWidget(c.From, 1, 1);
        g->addWidget(new QLabel("To: "), 2, 0);
        g->addWidget(c.To, 2, 1);
        g->addWidget(c.SingleRadio, 3, 0, 1, 2);
        g->addWidget(c.Single, 4, 1);
        g->addWidget(c.Add, 5, 1);
        g->addWidget(c.List, 0, 2, 6, 1);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {c.Delete, c.Clear, c.Sort, c.Update})
            buttons->addWidget(b);
        g->addLayout(buttons, 6, 0, 1, 3);
        // The position this tab will get in DevicePages at the push_back that ends the loop body.
        // The handlers keep this number and not a pointer, because the vector may move its
        // elements as further tabs are added.
        const size_t index = DevicePages.size();
        // Switches between adding a range and adding one device: only the edits of the chosen way
        // are enabled, and all three are emptied so that no text from the other way is left
        // behind. It hangs on clicked, so checking a radio button from code would not run it.
        const auto mode = [this, index] {
            TDevicePageControls& p = DevicePages[index];
            const bool range = p.RangeRadio->isChecked();
            p.From->setEnabled(range);
            p.To->setEnabled(range);
            p.Single->setEnabled(!range);
            p.From->clear();
            p.To->clear();
            p.Single->clear();
        };
        QObject::connect(c.RangeRadio, &QRadioButton::clicked, page, mode);
        QObject::connect(c.SingleRadio, &QRadioButton::clicked, page, mode);
        for (QLineEdit* e : {c.From, c.To, c.Single})
            QObject::connect(e, &QLineEdit::textChanged, page, [this, index] {
                TDevicePageControls& p = DevicePages[index];
                // A range needs both ends, a single device just its own edit. Blanks alone count
                // as empty, so From 200 with To holding a space leaves Add disabled.
                p.Add->setEnabled(p.RangeRadio->isChecked() ? !p.From->text().trimmed().isEmpty() &&
                                                                  !p.To->text().trimmed().isEmpty()
                                                            : !p.Single->text().trimmed().isEmpty());
            });
        QObject::connect(c.Add, &QPushButton::clicked, page, [this, index] {
            TDevicePageControls& p = DevicePages[index];
            const bool range = p.RangeRadio->isChecked();
            // The texts are copied out first and captured by value, so the editor works with what
            // was typed whatever happens to the edits in the meantime.
            const std::string from = TypedText(*p.From), to = TypedText(*p.To), single = TypedText(*p.Single);
            act([this, range, from, to, single] {
                return range ? editor_.AddDeviceRange(from, to) : editor_.AddDevice(single);
            });
            // Emptied whether or not the editor accepted the entry. Each edit that held text sends
            // textChanged, which turns Add off again.
            p.From->clear();
            p.To->clear();
            p.Single->clear();
        });
        QObject::connect(c.Delete, &QPushButton::clicked, page, [this, index] {
            // The row numbers are collected before act, since showFields clears and refills the
            // list and the selection is lost with it. They are positions in DeviceEntries, because
            // the list is filled in that order.
            std::vector<int> rows;
            for (const QModelIndex& i : DevicePages[index].List->selectionModel()->selectedRows())
                rows.push_back(i.row());
            act([this, rows] {
                editor_.DeleteDevices(rows);
                return true;
            });
        });
        QObject::connect(c.Clear, &QPushButton::clicked, page, [this] {
            act([this] {
                editor_.ClearDevices();
                return true;
            });
        });
        QObject::connect(c.Sort, &QPushButton::clicked, page, [this] {
            act([this] {
                std::vector<std::string>& e = editor_.DeviceEntries;
                // Numeric devices are compared by value: 10, 9, 100 becomes 9, 10, 100, where text
                // order would give 10, 100, 9. The stable sort keeps entries of equal value, such
                // as 010 and 10, in the order they had. An entry that does not begin with a number
                // counts as 0.
                if (editor_.DeviceNumbers())
                    std::stable_sort(e.begin(), e.end(), [](const std::string& a, const std::string& b) {
                        return std::atoll(a.c_str()) < std::atoll(b.c_str());
                    });
                else
                    std::sort(e.begin(), e.end());
                // The order is part of what Update applies, so sorting alone already counts as a
                // change and enables the button at the next redraw.
                editor_.DevicesPending = true;
                return true;
            });
        });
        QObject::connect(c.Update, &QPushButton::clicked, page,
                         [this] { act([this] { return editor_.UpdateResourceDevices(); }); });
        // Keeps Delete in step with the selection between redraws; showFields turns it off again
        // whenever it refills the list.
        QObject::connect(c.List, &QListWidget::itemSelectionChanged, page, [this, index] {
            DevicePages[index].Delete->setEnabled(!DevicePages[index].List->selectedItems().isEmpty());
        });
        ResourcesPageControl->addPage(c.Page, std::string(k.kind) + "TabSheet", k.caption);
        DevicePages.push_back(c);
    }
    grid->addWidget(ResourcesPageControl, 0, 1);
    return page;
}

// Builds the DDI tag list, its search field and the property edits. Whether a row change may drop
// unapplied edits is left to SelectDDIRow, whose result is handed to act, unlike the group list,
// which asks here.
QWidget* TCTGatewayForm::buildDDI() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    DDITagListView = makeList("DDITagListView", editor_.DDIRows,
                              [this](int row) { act([this, row] { return editor_.SelectDDIRow(row); }); });
    DDITagListView->setMinimumWidth(360);
    DDITagListView->setColumnWidth(0, 140);
    grid->addWidget(DDITagListView, 0, 0, 2, 1);
    auto* search = new QHBoxLayout;
    DDISearchEdit = gatewayEdit("DDISearchEdit");
    search->addWidget(new QLabel("Search:"));
    search->addWidget(DDISearchEdit);
    grid->addLayout(search, 2, 0);
    auto* box = gatewayGroup(" DDI Tag  Properties ", "DDITagPropertiesGroupBox");
    auto* b = new QGridLayout(box);
    DDINumberEdit = gatewayEdit("DDINumberEdit");
    DDITagEdit = gatewayEdit("DDITagEdit", 30);
    b->addWidget(new QLabel("Number:"), 0, 0);
    b->addWidget(DDINumberEdit, 0, 1);
    b->addWidget(new QLabel("Tag:"), 1, 0);
    b->addWidget(DDITagEdit, 1, 1);
    b->setRowStretch(2, 1);
    grid->addWidget(box, 0, 1);
    auto* buttons = new QHBoxLayout;
    NewDDITagButton = gatewayButton("&New", "NewDDITagButton");
    UpdateDDIButton = gatewayButton("&Update", "UpdateDDIButton");
    DDIDeleteButton = gatewayButton("&Delete", "DDIDeleteButton");
    for (QPushButton* button : {NewDDITagButton, UpdateDDIButton, DDIDeleteButton})
        buttons->addWidget(button);
    grid->addLayout(buttons, 1, 1);
    // textEdited reports only the user's typing, so text set by showFields does not reach edited
    // from these fields at all.
    for (QLineEdit* e : {DDINumberEdit, DDITagEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(editor_.DDIEdited); });
    QObject::connect(DDISearchEdit, &QLineEdit::textChanged, page, [this](const QString& text) {
        // The search runs at each change of the text, and the text is passed straight on;
        // readFields does not read this edit. A negative result from SearchDDI makes the action
        // count as failed.
        act([this, text] { return editor_.SearchDDI(platform::ui::fromQt(text)) >= 0; });
    });
    QObject::connect(NewDDITagButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.NewDDITag();
            return true;
        });
        // The focus has to wait until after act. showFields enables the number edit only for a
        // shown or a new tag, and a disabled widget cannot take the focus.
        DDINumberEdit->setFocus();
    });
    QObject::connect(UpdateDDIButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateDDITag(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(DDIDeleteButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.DeleteDDITag(); }); });
    return page;
}

// Builds the CLI tag page on the same plan as the DDI page, with reference data as a third edit
// and without a search field.
QWidget* TCTGatewayForm::buildCLI() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    CLITagListView = makeList("CLITagListView", editor_.CLIRows,
                              [this](int row) { act([this, row] { return editor_.SelectCLIRow(row); }); });
    CLITagListView->setMinimumWidth(360);
    grid->addWidget(CLITagListView, 0, 0, 2, 1);
    auto* box = gatewayGroup(" CLI Tag  Properties ", "CLITagPropertiesGroupBox");
    auto* b = new QGridLayout(box);
    CLINumberEdit = gatewayEdit("CLINumberEdit");
    CLITagEdit = gatewayEdit("CLITagEdit", 30);
    CLIRefDataEdit = gatewayEdit("CLIRefDataEdit", 50);
    b->addWidget(new QLabel("Number:"), 0, 0);
    b->addWidget(CLINumberEdit, 0, 1);
    b->addWidget(new QLabel("Tag:"), 1, 0);
    b->addWidget(CLITagEdit, 1, 1);
    b->addWidget(new QLabel("Reference Data:"), 2, 0);
    b->addWidget(CLIRefDataEdit, 2, 1);
    b->setRowStretch(3, 1);
    grid->addWidget(box, 0, 1);
    auto* buttons = new QHBoxLayout;
    NewCLITagButton = gatewayButton("&New", "NewCLITagButton");
    UpdateCLIButton = gatewayButton("&Update", "UpdateCLIButton");
    DeleteCLIButton = gatewayButton("&Delete", "DeleteCLIButton");
    for (QPushButton* button : {NewCLITagButton, UpdateCLIButton, DeleteCLIButton})
        buttons->addWidget(button);
    grid->addLayout(buttons, 1, 1);
    for (QLineEdit* e : {CLINumberEdit, CLITagEdit, CLIRefDataEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(editor_.CLIEdited); });
    QObject::connect(NewCLITagButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.NewCLITag();
            return true;
        });
        CLINumberEdit->setFocus();
    });
    QObject::connect(UpdateCLIButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateCLITag(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(DeleteCLIButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.DeleteCLITag(); }); });
    return page;
}

// Builds the queue priority page. The check box and the priority edit share PriorityPending, so
// one Update applies both, and a change of row with either one unapplied asks first.
QWidget* TCTGatewayForm::buildPriority() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = gatewayGroup(" Queue Order Priority", "QueueOrderPriorityGroupBox");
    auto* g = new QGridLayout(box);
    QPriorityCheck = new QCheckBox("Process calls using queue prioritization");
    QPriorityCheck->setObjectName("QPriorityCheck");
    g->addWidget(QPriorityCheck, 0, 0, 1, 2);
    QPriorityLV = makeList("QPriorityLV", editor_.PriorityRows, [this](int row) {
        act([this, row] {
            if (editor_.PriorityPending && !editor_detail::askYes(kGatewayGeneralQuestion))
                return false;
            editor_.SelectPriorityRow(row);
            return true;
        });
    });
    QPriorityLV->setColumnWidth(0, 265);
    g->addWidget(QPriorityLV, 1, 0, 1, 2);
    // Limited to a single character; what that character may be is not checked here but left to
    // UpdateQueuePriority.
    OrderPriorityFilterAlignEdit = gatewayEdit("OrderPriorityFilterAlignEdit", 1);
    g->addWidget(new QLabel("Priority:"), 2, 0);
    g->addWidget(OrderPriorityFilterAlignEdit, 2, 1);
    QPriorUpdateButton = gatewayButton("&Update", "QPriorUpdateButton");
    g->addWidget(QPriorUpdateButton, 3, 1, Qt::AlignRight);
    v->addWidget(box);
    // clicked is sent for the user's click and not for setChecked, so showFields can set the box
    // without marking it as edited.
    QObject::connect(QPriorityCheck, &QCheckBox::clicked, page, [this] { edited(editor_.PriorityPending); });
    QObject::connect(OrderPriorityFilterAlignEdit, &QLineEdit::textEdited, page,
                     [this] { edited(editor_.PriorityPending); });
    QObject::connect(QPriorUpdateButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateQueuePriority(); });
        focusNamed(editor_.FocusControl);
    });
    return page;
}

// Builds the five host name fields. Their position is their identity: labels, names, HostEdits and
// the editor's HostServers are all indexed by the same i, so the order must be changed in all of
// them together.
QWidget* TCTGatewayForm::buildHosts() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = gatewayGroup(" Hosting Servers ", "HostingServersGroupBox");
    auto* g = new QGridLayout(box);
    const char* labels[5] = {
        "Campaign Plexa: ", "Inbound Scripting:", "Web Chat:", "Web Collaboration: ", "Web Directory: "};
    const char* names[5] = {"CampaignPlexaHostText", "InboundScriptingHostText", "WebChatHostText",
                            "WebCollabHostText", "WebDirHostEdit"};
    for (int i = 0; i < 5; ++i) {
        HostEdits[i] = gatewayEdit(names[i]);
        g->addWidget(new QLabel(labels[i]), i, 0);
        g->addWidget(HostEdits[i], i, 1);
        QObject::connect(HostEdits[i], &QLineEdit::textEdited, page,
                         [this] { edited(editor_.HostServersPending); });
    }
    v->addWidget(box);
    UpdateHostingServersButton = gatewayButton("&Update", "UpdateHostingServersButton");
    v->addWidget(UpdateHostingServersButton, 0, Qt::AlignRight);
    v->addStretch(1);
    QObject::connect(UpdateHostingServersButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.UpdateHostServers();
            return true;
        });
    });
    return page;
}

// Builds the page for the keywords in contact notes. It has the same shape as the tag pages, with
// its own flag, KeywordEdited, and a list that can be sorted by its header.
QWidget* TCTGatewayForm::buildKeywords() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = gatewayGroup("Important Keywords for Notes", "NotesKeywordsGroupBox");
    auto* grid = new QGridLayout(box);
    NotesKeywordListView = makeList("NotesKeywordListView", editor_.KeywordRows, [this](int row) {
        act([this, row] { return editor_.SelectKeywordRow(row); });
    });
    NotesKeywordListView->setColumnWidth(0, 100);
    // Its header sorts it by the column and direction the directory lists share.
    QObject::connect(NotesKeywordListView->horizontalHeader(), &QHeaderView::sectionClicked, page,
                     [this](int c) {
                         act([this, c] {
                             ConfigPages->Structure().ColumnClicked(editor_.KeywordRows, c);
                             return true;
                         });
                     });
    grid->addWidget(NotesKeywordListView, 0, 0, 2, 1);
    cmdNotesKeywordDelete = gatewayButton("&Delete", "cmdNotesKeywordDelete");
    grid->addWidget(cmdNotesKeywordDelete, 2, 0, Qt::AlignLeft);
    auto* detail = gatewayGroup(" Keyword Detail ", "KeywordDetailGroupBox");
    auto* d = new QGridLayout(detail);
    txtNotesKeyword = gatewayEdit("txtNotesKeyword", 50);
    txtNotesDescription = gatewayEdit("txtNotesDescription", 255);
    DropQuotes(*txtNotesKeyword);
    DropQuotes(*txtNotesDescription);
    cmdNotesKeywordNew = gatewayButton("&New", "cmdNotesKeywordNew");
    cmdNotesKeywordUpdate = gatewayButton("&Update", "cmdNotesKeywordUpdate");
    d->addWidget(new QLabel("Keyword:"), 0, 0);
    d->addWidget(txtNotesKeyword, 0, 1, 1, 2);
    d->addWidget(new QLabel("Description:"), 1, 0);
    d->addWidget(txtNotesDescription, 1, 1, 1, 2);
    d->addWidget(cmdNotesKeywordNew, 2, 1);
    d->addWidget(cmdNotesKeywordUpdate, 2, 2);
    d->setRowStretch(3, 1);
    grid->addWidget(detail, 0, 1);
    outer->addWidget(box);
    for (QLineEdit* e : {txtNotesKeyword, txtNotesDescription})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(editor_.KeywordEdited); });
    QObject::connect(cmdNotesKeywordNew, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.NewNotesKeyword();
            return true;
        });
        txtNotesKeyword->setFocus();
    });
    QObject::connect(cmdNotesKeywordUpdate, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.UpdateNotesKeyword(); });
        focusNamed(editor_.FocusControl);
    });
    QObject::connect(cmdNotesKeywordDelete, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.DeleteNotesKeyword(); }); });
    return page;
}

// The common path for all user edits. The flag is one of the editor's pending flags and is raised
// before act runs, so that a redraw already finds it set and enables the matching Update button.
// The action itself does nothing and returns true.
void TCTGatewayForm::edited(bool& flag) {
    if (loading_)
        return;
    flag = true;
    act([] { return true; });
}

// Relies on DevicePages and the tabs of ResourcesPageControl having the same order. Returns null
// when no tab is active or when the number lies outside the vector; the callers test for it.
TDevicePageControls* TCTGatewayForm::devicePage() {
    const int page = ResourcesPageControl->activePage();
    return page < 0 || page >= static_cast<int>(DevicePages.size()) ? nullptr : &DevicePages[size_t(page)];
}

// Loads the active device tab for the selected group. It runs when the devices page is entered and
// after each change of tab, and its act call makes the editor take the tab's kind before the radio
// buttons are set up.
void TCTGatewayForm::fillDevicePage() {
    TDevicePageControls* p = devicePage();
    if (p == nullptr)
        return;
    const QModelIndex current = ResourceGroupDevicesListView->currentIndex();
    // Keeps the group already selected; otherwise it takes the first group, or -1 when there are
    // none, which becomes a null group below.
    const int row = current.isValid() ? current.row() : (editor_.GroupRows.Count() > 0 ? 0 : -1);
    act([this, p, row] {
        return editor_.SelectDevicePage(
            row < 0 ? nullptr : static_cast<TResourceGroup*>(editor_.GroupRows.Object(row)), p->Kind);
    });
    selectRow(*ResourceGroupDevicesListView, row);
    // Ranges make sense only for numeric devices, so the range button is off for others. It is
    // enabled before the click below, because click does nothing on a disabled button.
    const bool numbers = editor_.DeviceNumbers();
    p->RangeRadio->setEnabled(numbers);
    // On the first visit neither radio button is checked. click is used and not setChecked, since
    // only a click sends clicked and so runs the handler that enables the right edits. On later
    // visits the user's choice stays.
    if (!p->RangeRadio->isChecked() && !p->SingleRadio->isChecked())
        (numbers ? p->RangeRadio : p->SingleRadio)->click();
}

// Brings a page up to date when the user moves to it. FormInitialise also changes the page, but
// with loading_ set, so it returns here and has to set the help context itself.
void TCTGatewayForm::pageEntered(int page) {
    if (loading_ || editor_.Graph() == nullptr)
        return;
    main_.SetHelpContext(helpContext());
    // The switch tells the editor to reload what the page shows. The host servers and the
    // directory pages fall to the default, as there is nothing for this step to do for them.
    act([this, page] {
        switch (page) {
        case kGeneralPage:
            editor_.ShowGeneralProperties();
            break;
        case kGroupsPage:
            editor_.FillResourceGroupList();
            break;
        case kKeywordsPage:
            editor_.ShowNotesKeywordPage();
            break;
        case kCLIPage:
            editor_.ShowCLITagPage();
            break;
        case kDDIPage:
            editor_.ShowDDITagPage();
            break;
        case kPriorityPage:
            editor_.ShowQueuePriorityPage();
            break;
        default:
            break;
        }
        return true;
    });
    // Kept outside the switch because fillDevicePage runs its own act and then goes on to set the
    // selected row and the radio buttons.
    if (page == kDevicesPage)
        fillDevicePage();
    // Both directory builders are told of each page entered, by its widget, as their pages have no
    // number in GatewayPage.
    DirectoryPages->PageEntered(PageControl1->widget(page));
    ConfigPages->PageEntered(PageControl1->widget(page));
}

// Loads the data and opens the form. The order matters: the load callback is set first, the
// registry is read only after the editor has initialised, and the first page is chosen last, once
// the pages that do not apply are hidden.
bool TCTGatewayForm::FormInitialise() {
    editor_.RunLoadInfo = [this](TGatewayLoadInfo& info) {
        // The dialog lives on the stack, so LoadDialog is valid only until exec returns and is set
        // back to null right after. The result of exec is not used here; the outcome stays in info
        // for the editor. OnLoadShown, if set, is called before exec puts the dialog on screen.
        TfrmLoadInfo dialog(info, &main_.Window());
        LoadDialog = &dialog;
        if (OnLoadShown)
            OnLoadShown(dialog);
        dialog.exec();
        LoadDialog = nullptr;
    };
    // When the editor does not come up, the panel is hidden, the host is told to reset its form
    // references and false is returned; none of the page setup below runs.
    if (!editor_.FormInitialise()) {
        panel_->hide();
        main_.ResetFormReferences();
        return false;
    }
    const TRegistryData& r = *editor_.Registry();
    // One entry for each device kind, in the order of kGatewayDeviceKinds. The first and the last,
    // gateway devices and voice mail, are always shown. The fourth is reversed: other devices are
    // listed only when no device list is available from the TSP.
    const bool shown[7] = {true,
                           r.CTTrunkConfigRequired,
                           r.AdditionalPreQLocations,
                           !r.TSPDeviceListAvailable,
                           r.ServiceQueueDevices,
                           r.CallParkDevices,
                           true};
    for (int i = 0; i < 7; ++i)
        ResourcesPageControl->setPageVisible(i, shown[i]);
    GeneralPageControl->setPageVisible(2, r.ServiceQueueDevices);
    HuntGroupBox->setVisible(r.ShowHuntGroupHeadNo);
    CallParkGroupBox->setVisible(r.CallParkDevices);
    HuntGroupLabel->setText(editor_.DeviceNumbers() ? "Hunt Group Head Number:" : "Hunt Group Head Device:");
    // Only the exact text NO switches the FAC and CMC box off. An empty value or a lower-case no
    // leaves it enabled.
    FACGroupBox->setEnabled(r.SuffixHashForExternalOut != "NO");
    // Fields 9 to 11 are the fourth row of the recall timers, the call park recall: 3 * 3 + 0 up
    // to 3 * 3 + 2.
    for (int i = 9; i < 12; ++i) {
        RecallEdits[size_t(i)]->setVisible(r.CallParkDevices);
        RecallUpDowns[size_t(i)]->setVisible(r.CallParkDevices);
    }
    // Setting the active pages can call the change handlers, which would reload pages in the
    // middle of opening. With loading_ set they return at once.
    loading_ = true;
    PageControl1->setActivePage(kGeneralPage);
    GeneralPageControl->setActivePage(0);
    loading_ = false;
    main_.SetHelpContext(helpContext());
    return opened();
}

// Copies the widgets into the editor's fields, so that its methods work on what is on the screen.
// It must cover the same fields as showFields: one missing here would lose the user's input at the
// next redraw. Before a graph is loaded it does nothing.
void TCTGatewayForm::readFields() {
    if (editor_.Graph() == nullptr)
        return;
    TGatewayGeneralFields& g = editor_.General;
    // The order is that of TimeUpDowns, three values to a row, so number 5 is WrapSeconds. The
    // values come from the up-downs and not from the typed text, which keeps them within the
    // ranges set in buildGeneral.
    int* times[9] = {&g.AnswerHours, &g.AnswerMinutes, &g.AnswerSeconds, &g.WrapHours,  &g.WrapMinutes,
                     &g.WrapSeconds, &g.DataHours,     &g.DataMinutes,   &g.DataSeconds};
    for (int i = 0; i < 9; ++i)
        *times[i] = TimeUpDowns[size_t(i)]->value();
    g.ExternalAccess = TypedText(*ExternalAccessNoEdit);
    g.MinDigits = TypedText(*MinInternalDeviceDigitLengthEdit);
    g.MaxDigits = TypedText(*MaxInternalDeviceDigitLengthEdit);
    g.FAC = TypedText(*txtFACEdit);
    g.CMC = TypedText(*txtCMCEdit);
    g.TopicURL = TypedText(*TopicURLEdit);
    const int q = DefaultQueueComboBox->currentIndex();
    // The index is tested against the choices because the combo can hold an item that is no queue.
    // With no choices it shows None at index 0, and 0 < 0 fails, so the result is null. No
    // selection, index -1, gives null as well.
    editor_.DefaultQueue = q >= 0 && q < static_cast<int>(editor_.DefaultQueueChoices.size())
                               ? editor_.DefaultQueueChoices[size_t(q)]
                               : nullptr;
    const int dq = DefaultDataQueueComboBox->currentIndex();
    editor_.DefaultDataQueue = dq >= 0 && dq < static_cast<int>(editor_.DefaultDataQueueChoices.size())
                                   ? editor_.DefaultDataQueueChoices[size_t(dq)]
                                   : nullptr;
    const int d = DefResourceComboBox->currentIndex();
    // None is added after the last group, so with three groups it sits at index 3, fails the test
    // against the size and is read as no group.
    editor_.DefaultGroupChoice = d >= 0 && d < static_cast<int>(editor_.DefaultGroupChoices.size())
                                     ? editor_.DefaultGroupChoices[size_t(d)]
                                     : nullptr;
    editor_.HuntGroupHead = TypedText(*MainDeviceGroupEdit);
    editor_.BHDestType = TypedText(*DefaultForwardDestTypeCombo);
    editor_.BHDest = TypedText(*DefaultForwardDestCombo);
    editor_.ParkLocation[0] = TypedText(*txtLocalCallPark);
    editor_.ParkLocation[1] = TypedText(*txtRemoteCallPark);
    // The group pointer is stored with the combo item in showFields, so unlike the queues it is
    // fetched from the item and not through an index into a list.
    editor_.ParkGroup[0] =
        static_cast<TResourceGroup*>(GetSelectedComboObject(cmbLocalCallParkResourceGroup));
    editor_.ParkGroup[1] =
        static_cast<TResourceGroup*>(GetSelectedComboObject(cmbRemoteCallParkResourceGroup));
    for (int i = 0; i < 12; ++i)
        editor_.RecallTimers[i / 3][i % 3] = RecallUpDowns[size_t(i)]->value();
    editor_.GroupName = TypedText(*ResourceDescriptionEdit);
    editor_.CLINumber = TypedText(*CLINumberEdit);
    editor_.CLITag = TypedText(*CLITagEdit);
    editor_.CLIRefData = TypedText(*CLIRefDataEdit);
    editor_.DDINumber = TypedText(*DDINumberEdit);
    editor_.DDITag = TypedText(*DDITagEdit);
    editor_.PriorityOn = QPriorityCheck->isChecked();
    editor_.Priority = TypedText(*OrderPriorityFilterAlignEdit);
    for (int i = 0; i < 5; ++i)
        editor_.HostServers[i] = TypedText(*HostEdits[size_t(i)]);
    editor_.Keyword = TypedText(*txtNotesKeyword);
    editor_.KeywordDescription = TypedText(*txtNotesDescription);
}

// Draws the editor's fields into the widgets and sets which of them are enabled. Everything is
// derived from editor_, so a refused or failed action is undone on the screen by drawing again.
// Unapplied input must have been taken by readFields first, or it is overwritten.
void TCTGatewayForm::showFields() {
    if (editor_.Graph() == nullptr)
        return;
    // The old value is kept and put back at the end. If the caller already had loading_ set, a
    // plain reset to false would let the caller's later widget changes count as edits.
    const bool was = loading_;
    loading_ = true;
    const TGatewayGeneralFields& g = editor_.General;
    const int times[9] = {g.AnswerHours, g.AnswerMinutes, g.AnswerSeconds, g.WrapHours,  g.WrapMinutes,
                          g.WrapSeconds, g.DataHours,     g.DataMinutes,   g.DataSeconds};
    for (int i = 0; i < 9; ++i) {
        // While a time field is being typed in, neither its up-down nor its text is set, so the
        // cursor and the half-typed number stay as they are.
        if (typing_)
            continue;
        TimeUpDowns[size_t(i)]->setValue(times[i]);
        // Times are shown with at least two digits: 5 becomes 05, and 12 stays as it is.
        TimeEdits[size_t(i)]->setText(qt(PadLeft(std::to_string(times[i]), 2, '0')));
    }
    setText(*ExternalAccessNoEdit, g.ExternalAccess);
    setText(*MinInternalDeviceDigitLengthEdit, g.MinDigits);
    setText(*MaxInternalDeviceDigitLengthEdit, g.MaxDigits);
    setText(*txtFACEdit, g.FAC);
    setText(*txtCMCEdit, g.CMC);
    setText(*TopicURLEdit, g.TopicURL);
    GeneralUpDateButton->setEnabled(editor_.GeneralPending);
    DefaultQueueComboBox->clear();
    for (const TQDXQueueDetails* q : editor_.DefaultQueueChoices)
        DefaultQueueComboBox->addItem(qt(q->QueueName));
    if (editor_.DefaultQueueChoices.empty())
        DefaultQueueComboBox->addItem("None");
    // Searches for the same object, not for an equal name, so DefaultQueue has to point at one of
    // the queues in DefaultQueueChoices to be shown as selected.
    const auto queueAt = std::find(editor_.DefaultQueueChoices.begin(), editor_.DefaultQueueChoices.end(),
                                   editor_.DefaultQueue);
    // Three cases: without choices the single item None is selected; a default that is not among
    // the choices leaves the combo blank with -1; otherwise the queue's position is used.
    // readFields turns the first two back into null.
    DefaultQueueComboBox->setCurrentIndex(
        editor_.DefaultQueueChoices.empty() ? 0
        : queueAt == editor_.DefaultQueueChoices.end()
            ? -1
            : static_cast<int>(queueAt - editor_.DefaultQueueChoices.begin()));
    DefaultDataQueueComboBox->clear();
    for (const TQDXQueueDetails* q : editor_.DefaultDataQueueChoices)
        DefaultDataQueueComboBox->addItem(qt(q->QueueName));
    if (editor_.DefaultDataQueueChoices.empty())
        DefaultDataQueueComboBox->addItem("None");
    const auto dataAt = std::find(editor_.DefaultDataQueueChoices.begin(),
                                  editor_.DefaultDataQueueChoices.end(), editor_.DefaultDataQueue);
    DefaultDataQueueComboBox->setCurrentIndex(
        editor_.DefaultDataQueueChoices.empty() ? 0
        : dataAt == editor_.DefaultDataQueueChoices.end()
            ? -1
            : static_cast<int>(dataAt - editor_.DefaultDataQueueChoices.begin()));
    // There is no pending flag for the queues, so the button is available as soon as either of the
    // two is chosen, changed or not.
    UpdateDefaultQueueButton->setEnabled(editor_.DefaultQueue != nullptr ||
                                         editor_.DefaultDataQueue != nullptr);
    DefResourceComboBox->clear();
    for (const TResourceGroup* r : editor_.DefaultGroupChoices)
        DefResourceComboBox->addItem(qt(r->Description));
    const auto groupAt = std::find(editor_.DefaultGroupChoices.begin(), editor_.DefaultGroupChoices.end(),
                                   editor_.DefaultGroupChoice);
    // None is offered only while no group in the list is the current choice. Once a group has been
    // picked, the next redraw no longer adds the item.
    if (groupAt == editor_.DefaultGroupChoices.end()) {
        DefResourceComboBox->addItem("None");
        DefResourceComboBox->setCurrentIndex(DefResourceComboBox->count() - 1);
    } else {
        DefResourceComboBox->setCurrentIndex(static_cast<int>(groupAt - editor_.DefaultGroupChoices.begin()));
    }
    UpdateDefResourceButton->setEnabled(editor_.DefaultGroupPending);
    setText(*MainDeviceGroupEdit, editor_.HuntGroupHead);
    UpdateHuntHeaderButton->setEnabled(editor_.HuntGroupPending);
    // Refilled only when they show something else, so typing a device keeps its cursor.
    if (TypedText(*DefaultForwardDestTypeCombo) != editor_.BHDestType ||
        TypedText(*DefaultForwardDestCombo) != editor_.BHDest)
        SetDestinationCombos(*DefaultForwardDestTypeCombo, *DefaultForwardDestCombo, editor_.BHDestType,
                             editor_.Registry(), *editor_.Graph(), "", editor_.BHDest);
    UpdateDefaultForwardButton->setEnabled(editor_.BHPending);
    setText(*txtLocalCallPark, editor_.ParkLocation[0]);
    cmdCallParkLocationUpdate->setEnabled(editor_.ParkPending[0]);
    setText(*txtRemoteCallPark, editor_.ParkLocation[1]);
    cmdRemoteCallParkLocations->setEnabled(editor_.ParkPending[1]);
    // "None" (no group: the list's default group takes the device), then every group.
    const TResourceGroupList& parkGroups = editor_.Graph()->ResourceGroups;
    // Side 0 is local and side 1 remote, matching the editor's ParkGroup. The combos are rebuilt
    // at each redraw, so groups that were added or renamed show up here too.
    QComboBox* parkCombos[2] = {cmbLocalCallParkResourceGroup, cmbRemoteCallParkResourceGroup};
    for (int side = 0; side < 2; ++side) {
        QComboBox& combo = *parkCombos[side];
        combo.clear();
        combo.addItem("None");
        for (int i = 0; i < parkGroups.Count(); ++i)
            combo.addItem(qt(parkGroups.Items(i)->Description),
                          QVariant::fromValue<void*>(parkGroups.Items(i)));
        // Looks the group up by the pointer stored with the items. Since None comes first, the
        // first group stands at index 1.
        const int at = editor_.ParkGroup[side] == nullptr
                           ? 0
                           : combo.findData(QVariant::fromValue<void*>(editor_.ParkGroup[side]));
        // findData gives -1 for a group that is no longer in the list. The combo then falls back
        // to None at index 0.
        combo.setCurrentIndex(std::max(at, 0));
    }
    for (int i = 0; i < 12; ++i) {
        // Three fields to a row: number 7 is RecallTimers[2][1], the minutes of the camp on
        // recall.
        const int value = editor_.RecallTimers[i / 3][i % 3];
        if (typing_)
            continue;
        RecallUpDowns[size_t(i)]->setValue(value);
        RecallEdits[size_t(i)]->setText(qt(PadLeft(std::to_string(value), 2, '0')));
    }
    UpdateSrvQButton2->setEnabled(editor_.RecallTimersPending);
    // Resource groups.
    TResourceGroup* group = editor_.CurrentGroup();
    // Selects the row of the editor's current group, not the row last clicked, so a row change the
    // editor did not take is reversed in the list.
    selectRow(*ResourceGroupsListView, group == nullptr ? -1 : editor_.GroupRows.RowOf(group));
    setText(*ResourceDescriptionEdit, editor_.GroupName);
    UpdateResourceButton->setEnabled(editor_.GroupPending);
    DeleteResourceButton->setEnabled(group != nullptr);
    if (TDevicePageControls* p = devicePage()) {
        // Only the active device tab is filled, because DeviceEntries holds the devices of that
        // tab alone.
        p->List->clear();
        for (const std::string& entry : editor_.DeviceEntries)
            p->List->addItem(qt(entry));
        p->Update->setEnabled(editor_.DevicesPending);
        // The refilled list has no selection, so there is nothing to delete until the user marks a
        // row.
        p->Delete->setEnabled(false);
        p->Clear->setEnabled(!editor_.DeviceEntries.empty());
        p->Sort->setEnabled(editor_.DeviceEntries.size() > 1);
        p->Add->setEnabled(false);
    }
    // CLI tags.
    selectRow(*CLITagListView,
              editor_.ShownCLI() == nullptr ? -1 : editor_.CLIRows.RowOf(editor_.ShownCLI()));
    setText(*CLINumberEdit, editor_.CLINumber);
    setText(*CLITagEdit, editor_.CLITag);
    setText(*CLIRefDataEdit, editor_.CLIRefData);
    // The edits are open when a tag is shown or a new one is being entered; with neither there is
    // nothing the text could belong to.
    const bool cliDetails = editor_.ShownCLI() != nullptr || editor_.NewCLI;
    for (QLineEdit* e : {CLINumberEdit, CLITagEdit, CLIRefDataEdit})
        e->setEnabled(cliDetails);
    // Off while a new tag is being entered, so that a second new one cannot be started over it.
    // The DDI tags and the keywords follow the same rule.
    NewCLITagButton->setEnabled(!editor_.NewCLI);
    UpdateCLIButton->setEnabled(editor_.CLIEdited);
    DeleteCLIButton->setEnabled(cliDetails);
    // DDI tags.
    selectRow(*DDITagListView,
              editor_.ShownDDI() == nullptr ? -1 : editor_.DDIRows.RowOf(editor_.ShownDDI()));
    setText(*DDINumberEdit, editor_.DDINumber);
    setText(*DDITagEdit, editor_.DDITag);
    const bool ddiDetails = editor_.ShownDDI() != nullptr || editor_.NewDDI;
    DDINumberEdit->setEnabled(ddiDetails);
    DDITagEdit->setEnabled(ddiDetails);
    NewDDITagButton->setEnabled(!editor_.NewDDI);
    UpdateDDIButton->setEnabled(editor_.DDIEdited);
    DDIDeleteButton->setEnabled(ddiDetails);
    // Queue priority.
    QPriorityCheck->setEnabled(editor_.PriorityEnabled());
    QPriorityCheck->setChecked(editor_.PriorityOn);
    // A queue can be picked only when prioritization is both allowed and switched on. The check
    // box itself needs just the first, since it is the way to switch it on.
    QPriorityLV->setEnabled(editor_.PriorityOn && editor_.PriorityEnabled());
    selectRow(*QPriorityLV,
              editor_.PriorityQueue == nullptr ? -1 : editor_.PriorityRows.RowOf(editor_.PriorityQueue));
    setText(*OrderPriorityFilterAlignEdit, editor_.Priority);
    // A priority belongs to a queue, so the edit also waits until one is selected.
    OrderPriorityFilterAlignEdit->setEnabled(editor_.PriorityOn && editor_.PriorityQueue != nullptr);
    QPriorUpdateButton->setEnabled(editor_.PriorityPending);
    // Host servers.
    for (int i = 0; i < 5; ++i)
        setText(*HostEdits[size_t(i)], editor_.HostServers[i]);
    UpdateHostingServersButton->setEnabled(editor_.HostServersPending);
    // Notes keywords.
    selectRow(*NotesKeywordListView,
              editor_.ShownKeyword() == nullptr ? -1 : editor_.KeywordRows.RowOf(editor_.ShownKeyword()));
    setText(*txtNotesKeyword, editor_.Keyword);
    setText(*txtNotesDescription, editor_.KeywordDescription);
    const bool keywordDetails = editor_.ShownKeyword() != nullptr || editor_.NewKeyword;
    txtNotesKeyword->setEnabled(keywordDetails);
    txtNotesDescription->setEnabled(keywordDetails);
    cmdNotesKeywordNew->setEnabled(!editor_.NewKeyword);
    cmdNotesKeywordUpdate->setEnabled(editor_.KeywordEdited);
    // Stricter than for the CLI and DDI tags, whose Delete is also enabled while a new tag is
    // being entered: here a keyword must be shown and no new one begun.
    cmdNotesKeywordDelete->setEnabled(editor_.ShownKeyword() != nullptr && !editor_.NewKeyword);
    loading_ = was;
}

// Gives the help number for the active page. FormInitialise and pageEntered pass it to the main
// window after a change of page.
int TCTGatewayForm::helpContext() const {
    switch (PageControl1->activePage()) {
    case kGeneralPage: {
        static constexpr int general[3] = {318, 319, 75};
        const int sub = GeneralPageControl->activePage();
        // The General page has one number for each of its three tabs and 11 when no such tab is
        // active. The test also keeps -1 from being used as an index.
        return sub >= 0 && sub < 3 ? general[sub] : 11;
    }
    case kGroupsPage:
        return 21;
    case kDevicesPage:
        return 90;
    case kKeywordsPage:
        return 88;
    case kCLIPage:
        return 15;
    case kDDIPage:
        return 16;
    case kPriorityPage:
        return 18;
    // Covers the host servers and the directory pages after them, which share one number.
    default:
        return 20;
    }
}

// Registers a factory, so no view is created here; each call of the factory makes a new one for
// the host it is given. The context is captured by reference and must outlive the registry entry
// and the views made from it.
void AddGatewayEditorView(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::Gateway, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TCTGatewayForm>(context, form);
    });
}

} // namespace admin
