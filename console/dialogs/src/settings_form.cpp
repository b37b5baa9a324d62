// The settings dialog's controls and their bindings. What the handlers do is in
// settings_pages.cpp, settings_validate.cpp and settings_servers.cpp.
#include "console/dialogs/settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "console/dialogs/settings_pages.h"
#include "console/model/display_columns.h"
#include "platform/ui_controls.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace console {

using platform::ui::toQt;

namespace {

// The dialog that OperatorSettingsForm() hands out. It does not own the form: the constructor sets
// it as its last step and the destructor clears it, so it is null while no settings dialog exists.
TOperatorSettingsForm* gForm = nullptr;

// Like the helpers below, this gives the new control to its parent, which deletes it. Name and
// caption are copied into Qt strings, so callers may pass the c_str() of a temporary.
QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QGroupBox* groupBox(const char* name, const char* caption, QWidget* parent) {
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// Auto-default is switched off so that a focused button does not take over Enter from OkBtn, which
// buildPages makes the dialog's default.
QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The object name is optional; plain caption texts that no one looks up go without one.
QLabel* label(const char* caption, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QToolButton* speedButton(const std::string& name, Qt::ArrowType arrow, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(toQt(name));
    b->setArrowType(arrow);
    return b;
}

// A traffic light: a filled circle of the colour.
QLabel* light(const std::string& name, Qt::GlobalColor colour, QWidget* parent) {
    QPixmap picture(18, 18);
    // A new pixmap has undefined contents, so it is cleared first; the corners outside the circle
    // then let the panel show through.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is used. A pixmap must not be copied
        // into the label while a painter is still active on it.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(colour));
        p.setPen(QColor(Qt::darkGray));
        // The outline runs from 1 to 17 and the one-unit pen adds half a unit on either side, so
        // the circle covers 0.5 to 17.5 and fits the 18 pixel picture uncut.
        p.drawEllipse(1, 1, 16, 16);
    }
    auto* l = new QLabel(parent);
    l->setObjectName(toQt(name));
    l->setPixmap(picture);
    return l;
}

} // namespace

// Returns null when no settings dialog exists, so callers have to check before using it.
TOperatorSettingsForm* OperatorSettingsForm() {
    return gForm;
}

// Both references are kept for the life of the dialog, so console and agent must outlive it. The
// form is published in gForm after buildPages, so code running during construction does not get a
// half-built dialog from OperatorSettingsForm().
TOperatorSettingsForm::TOperatorSettingsForm(TSettingsConsole& console, TSettingsAgent& agent,
                                             QWidget* parent)
    : QDialog(parent), console_(console), agent_(agent) {
    setObjectName(QStringLiteral("OperatorSettingsForm"));
    setWindowTitle(QStringLiteral("Zarazeri Settings"));
    // setWindowFlags replaces the whole set of flags, so the title, system menu, close and help
    // button hints have to be named again beside the fixed-size one.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setModal(true);
    buildPages();
    gForm = this;
}

// The pointer is cleared only if it still names this form, since a form made later may have
// replaced it. Deleting the grids by hand takes them out of their parents' child lists, so Qt does
// not delete them a second time. Left to Qt, they would go in the base class destructor, after the
// models held by this class's members had already been destroyed.
TOperatorSettingsForm::~TOperatorSettingsForm() {
    if (gForm == this)
        gForm = nullptr;
    // The grids go before the lists their models read.
    delete QueueCallColoursGrid;
    delete SecondarySortGrid;
    QueueCallColoursGrid = nullptr;
    SecondarySortGrid = nullptr;
}

// Builds every page, then the button row. The order of the addPage calls is the order of the tabs.
// Each builder returns a page without a parent, names its controls and connects their signals to
// the handlers; the page control then takes the page in. The builders put no settings values into
// the controls, so a form fresh from here still has to be loaded.
void TOperatorSettingsForm::buildPages() {
    auto* top = new QVBoxLayout(this);
    PageControl1 = new platform::ui::PageControl("PageControl1", this);
    // Qt's tab bar has one row: the tabs scroll instead of wrapping.
    PageControl1->setUsesScrollButtons(true);
    // Tabs keep their natural width instead of being stretched to fill the bar.
    PageControl1->tabBar()->setExpanding(false);
    top->addWidget(PageControl1);

    PageControl1->addPage(GeneralTabSheet = buildGeneralPage(), "GeneralTabSheet", "General");
    PageControl1->addPage(TonesTabSheet = buildTonesPage(), "TonesTabSheet", "Tones");
    PageControl1->addPage(QueuedCallsTabSheet = buildQueuedCallsPage(), "QueuedCallsTabSheet",
                          "Queued Calls");
    PageControl1->addPage(DisplayTabSheet = buildDisplayPage(), "DisplayTabSheet", "Display");
    PageControl1->addPage(SecondarySortTabSheet = buildSecondarySortPage(), "SecondarySortTabSheet",
                          "Secondary Sort");
    PageControl1->addPage(CallParkTabSheet = buildCallParkPage(), "CallParkTabSheet", "Call Park");
    // Busy lamp, internal and external directory share one builder. The prefix keeps their object
    // names apart: the first search box is BLFSearch1ComboBox here and IntSearch1ComboBox on the
    // internal page.
    PageControl1->addPage(BusyLampTabSheet = buildSearchPage(BusyLamp, "BLF", "BusyLampTabSheet"),
                          "BusyLampTabSheet", "Busy Lamp");
    PageControl1->addPage(InternalDirectoryTabSheet =
                              buildSearchPage(Internal, "Int", "InternalDirectoryTabSheet"),
                          "InternalDirectoryTabSheet", "Internal Directory");
    PageControl1->addPage(ExternalDirectoryTabSheet =
                              buildSearchPage(External, "Ext", "ExternalDirectoryTabSheet"),
                          "ExternalDirectoryTabSheet", "External Directory");
    // The flag chooses captions and object names and is stored in the page structure, so both
    // servers can use the same builder and handlers.
    PageControl1->addPage(PrimaryServerTabSheet = buildServerPage(PrimaryServer, true),
                          "PrimaryServerTabSheet", "Primary Server       ");
    PageControl1->addPage(AlternateServerTabSheet = buildServerPage(AlternateServer, false),
                          "AlternateServerTabSheet", "Alternate Server");
    PageControl1->addPage(FieldHeadersTabSheet = buildFieldHeadersPage(), "FieldHeadersTabSheet",
                          "Field Headers");
    PageControl1->addPage(AlternateNumbersTabSheet = buildAlternateNumbersPage(), "AlternateNumbersTabSheet",
                          "Alternate Numbers");
    // Both page handlers are attached after the last addPage. A tab widget reports a change when
    // its first page is added, and attached earlier they would run while the other pages were
    // still missing.
    PageControl1->onChanging = [this](int from, int) { return PageControl1Changing(from); };
    // Every change of the page, by the user or by code, as the page control reports it.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkBtn = button("OkBtn", "&OK", this);
    CancelBtn = button("CancelBtn", "&Cancel", this);
    ApplyBtn = button("ApplyBtn", "&Apply", this);
    helpbtn = button("helpbtn", "&Help", this);
    for (QPushButton* b : {OkBtn, CancelBtn, ApplyBtn, helpbtn})
        buttons->addWidget(b);
    top->addLayout(buttons);
    QObject::connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    QObject::connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    QObject::connect(helpbtn, &QPushButton::clicked, this, [this] { helpbtnClick(); });
    // The only default button, so Enter presses OK unless the focused control uses the key itself,
    // as the field headers grid does.
    OkBtn->setDefault(true);
    setFixedSize(700, 560);
}

// Each handler is connected at the end, once the controls it may touch on this page exist. The
// same order holds for anything added here: create first, connect last.
QWidget* TOperatorSettingsForm::buildGeneralPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* popup = groupBox("PopupGroupBox", " Popup Application When ", page);
    auto* pv = new QVBoxLayout(popup);
    PopupOnQueuedCallsCheckBox =
        checkBox("PopupOnQueuedCallsCheckBox", "Queued calls are waiting to be answered", popup);
    PopupOnMyCallsCheckBox = checkBox("PopupOnMyCallsCheckBox", "My local device rings", popup);
    pv->addWidget(PopupOnQueuedCallsCheckBox);
    pv->addWidget(PopupOnMyCallsCheckBox);
    v->addWidget(popup);
    AutoMinimizeCheckBox = checkBox("AutoMinimizeCheckBox", "Minimize when not in use", page);
    v->addWidget(AutoMinimizeCheckBox);

    // The two check boxes head their groups without being inside them: a disabled group
    // leaves its check box alone.
    auto* row = new QHBoxLayout;
    auto* dial = new QVBoxLayout;
    AutoDialCheckBox = checkBox("AutoDialCheckBox", "Auto Dial", page);
    AutoDialGroupBox = groupBox("AutoDialGroupBox", "", page);
    dial->addWidget(AutoDialCheckBox);
    dial->addWidget(AutoDialGroupBox, 1);
    auto* dg = new QGridLayout(AutoDialGroupBox);
    // The grid has three columns: Slow, slider and Fast. This heading and the value label in row 2
    // span all of them.
    dg->addWidget(label("Auto Dial Delay", AutoDialGroupBox, "AutoDialDelayLabel"), 0, 0, 1, 3);
    DialDelayBar = new QSlider(Qt::Horizontal, AutoDialGroupBox);
    DialDelayBar->setObjectName(QStringLiteral("DialDelayBar"));
    // The arrow keys move by 250, a click beside the handle by 500, and a tick stands at every
    // 1000, which gives 11 ticks from 0 to 10000. Value 0 lies at the Slow end and 10000 at the
    // Fast end, so a higher value means faster dialling. That is the reverse of a delay, so the
    // value cannot be taken as the delay directly.
    DialDelayBar->setRange(0, 10000);
    DialDelayBar->setSingleStep(250);
    DialDelayBar->setPageStep(500);
    DialDelayBar->setTickInterval(1000);
    DialDelayBar->setTickPosition(QSlider::TicksBelow);
    dg->addWidget(label("Slow", AutoDialGroupBox), 1, 0);
    dg->addWidget(DialDelayBar, 1, 1);
    dg->addWidget(label("Fast", AutoDialGroupBox), 1, 2);
    DialDelayLabel = label("", AutoDialGroupBox, "DialDelayLabel");
    DialDelayLabel->setAlignment(Qt::AlignCenter);
    dg->addWidget(DialDelayLabel, 2, 0, 1, 3);
    row->addLayout(dial, 1);

    auto* access = new QVBoxLayout;
    ExternalAccessCheckBox = checkBox("ExternalAccessCheckBox", "Use External Access Number", page);
    ExternalAccessGroupBox = groupBox("ExternalAccessGroupBox", "", page);
    access->addWidget(ExternalAccessCheckBox);
    access->addWidget(ExternalAccessGroupBox, 1);
    auto* eg = new QGridLayout(ExternalAccessGroupBox);
    eg->addWidget(label("Dial", ExternalAccessGroupBox), 0, 0);
    ExtAccessNumericOnlyEdit = new TNumericOnlyEdit("ExtAccessNumericOnlyEdit", ExternalAccessGroupBox);
    ExtAccessNumericOnlyEdit->setMaximumWidth(60);
    eg->addWidget(ExtAccessNumericOnlyEdit, 0, 1);
    eg->addWidget(label("to access an outside line.", ExternalAccessGroupBox), 0, 2);
    // Row 1 and column 3 are empty. They take up the spare space, so the sentence with the number
    // field in it stays together at the top left.
    eg->setRowStretch(1, 1);
    eg->setColumnStretch(3, 1);
    row->addLayout(access, 1);
    v->addLayout(row);

    auto* row2 = new QHBoxLayout;
    auto* blind = groupBox("BlindTransferGroupBox", " When Blind Transferring ", page);
    AutoCamponCheckBox = checkBox("AutoCamponCheckBox", "Automatically Campon if busy", blind);
    (new QVBoxLayout(blind))->addWidget(AutoCamponCheckBox);
    // Kept in a member, unlike the blind transfer group beside it, so that the group as a whole
    // can be reached after the page is built.
    ReEstablishGroupBox = groupBox("ReEstablishGroupBox", " When Re-establishing a Call ", page);
    AutoCamponReEstCheckBox =
        checkBox("AutoCamponReEstCheckBox", "Automatically Campon if busy", ReEstablishGroupBox);
    (new QVBoxLayout(ReEstablishGroupBox))->addWidget(AutoCamponReEstCheckBox);
    row2->addWidget(blind);
    row2->addWidget(ReEstablishGroupBox);
    v->addLayout(row2);

    auto* voicemail = groupBox("VoicemailGroupBox", " Voicemail ", page);
    auto* vh = new QHBoxLayout(voicemail);
    vh->addWidget(label("Voicemail prefix:", voicemail));
    VoicemailPrefixFilterAlignEdit = new TFilterAlignEdit("VoicemailPrefixFilterAlignEdit", voicemail);
    VoicemailPrefixFilterAlignEdit->setValidChars("[#,*]");
    VoicemailPrefixFilterAlignEdit->setMaximumWidth(80);
    vh->addWidget(VoicemailPrefixFilterAlignEdit);
    vh->addStretch();
    v->addWidget(voicemail);
    v->addStretch();

    // One handler serves all of these boxes and is given the box that changed. The toggled signal
    // also fires when code changes a box, not just on a click, so loading settings into the
    // controls reaches CheckBoxClick as well.
    for (QCheckBox* box : {PopupOnQueuedCallsCheckBox, PopupOnMyCallsCheckBox, AutoMinimizeCheckBox,
                           AutoCamponCheckBox, AutoCamponReEstCheckBox})
        QObject::connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxClick(box); });
    // These two boxes have handlers of their own because each heads a group of further controls.
    QObject::connect(AutoDialCheckBox, &QCheckBox::toggled, this, [this] { AutoDialCheckBoxClick(); });
    QObject::connect(ExternalAccessCheckBox, &QCheckBox::toggled, this,
                     [this] { ExternalAccessCheckBoxClick(); });
    QObject::connect(DialDelayBar, &QSlider::valueChanged, this, [this] { DialDelayBarChange(); });
    // The text fields report to the same handler as the check boxes, passing themselves. As with
    // toggled, setting the text from code triggers it too.
    QObject::connect(ExtAccessNumericOnlyEdit, &QLineEdit::textChanged, this,
                     [this] { CheckBoxClick(ExtAccessNumericOnlyEdit); });
    QObject::connect(VoicemailPrefixFilterAlignEdit, &QLineEdit::textChanged, this,
                     [this] { CheckBoxClick(VoicemailPrefixFilterAlignEdit); });
    return page;
}

// The page holds two ring groups of the same shape with the "unavailable" group between them.
// Since ringGroup appends to the layout, the order of the calls below is the order on screen.
QWidget* TOperatorSettingsForm::buildTonesPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // Creates one ring group and stores its controls through the reference parameters, so the
    // caller's members are set when it returns. The lambda captures by reference and may only be
    // used inside this method.
    auto ringGroup = [&](QGroupBox*& group, const char* groupName, const char* caption, QCheckBox*& ring,
                         const char* ringName, QLineEdit*& edit, const char* editName, QPushButton*& browse,
                         const char* browseName) {
        group = groupBox(groupName, caption, page);
        auto* g = new QGridLayout(group);
        ring = checkBox(ringName, "Play a Ring Tone", group);
        g->addWidget(ring, 0, 0, 1, 2);
        edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(editName));
        g->addWidget(edit, 1, 0);
        browse = button(browseName, "...", group);
        browse->setMaximumWidth(30);
        g->addWidget(browse, 1, 1);
        v->addWidget(group);
        // Capturing ring copies the pointer behind the reference parameter. The connection
        // therefore stays valid after ringGroup has returned; capturing by reference here would
        // leave it dangling.
        QObject::connect(ring, &QCheckBox::toggled, this, [this, ring] { CheckBoxClick(ring); });
        // Both file name fields call this handler without saying which one changed, while the
        // browse handler below is given its button and can tell the two groups apart.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { WaveFileEditChange(); });
        QObject::connect(browse, &QPushButton::clicked, this, [this, browse] { BrowseButtonClick(browse); });
    };
    ringGroup(QueuedRingGroupBox, "QueuedRingGroupBox", " When a queued call is waiting to be answered ",
              RingCheckBox, "RingCheckBox", WaveFileEdit, "WaveFileEdit", BrowseButton, "BrowseButton");
    auto* unavailable = groupBox("UnavailableGroupBox", " When I have made myself unavailable ", page);
    NoTonesCheckBox = checkBox("NoTonesCheckBox", "Do not play any tones", unavailable);
    (new QVBoxLayout(unavailable))->addWidget(NoTonesCheckBox);
    v->addWidget(unavailable);
    QObject::connect(NoTonesCheckBox, &QCheckBox::toggled, this, [this] { CheckBoxClick(NoTonesCheckBox); });
    ringGroup(RevertedRingGroupBox, "RevertedRingGroupBox", " When a call has timed out ",
              RevertedRingCheckBox, "RevertedRingCheckBox", RevertedWaveFileEdit, "RevertedWaveFileEdit",
              RevertedBrowseButton, "RevertedBrowseButton");
    v->addStretch();
    return page;
}

// The grid shows queueColours_ but does not own it: setModel keeps a plain pointer. The member
// holds the model, and the destructor deletes the grid before that member goes.
QWidget* TOperatorSettingsForm::buildQueuedCallsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* group = groupBox("QueueCallColoursGroupBox", " Queue Call Colours ", page);
    auto* g = new QVBoxLayout(group);
    QueueCallColoursGrid = new QTableView(group);
    QueueCallColoursGrid->setObjectName(QStringLiteral("QueueCallColoursGrid"));
    queueColours_ = std::make_unique<TQueueColourModel>();
    QueueCallColoursGrid->setModel(queueColours_.get());
    // A view does not own its delegates either. Making the grid the delegate's parent is what gets
    // it deleted, together with the grid.
    QueueCallColoursGrid->setItemDelegateForColumn(1, new TQueueColourDelegate(*this, QueueCallColoursGrid));
    QueueCallColoursGrid->verticalHeader()->hide();
    // Cells cannot be selected or focused, and the view opens no editor by itself, so dealing with
    // the colour in column 1 is left to the delegate.
    QueueCallColoursGrid->setSelectionMode(QAbstractItemView::NoSelection);
    QueueCallColoursGrid->setFocusPolicy(Qt::NoFocus);
    QueueCallColoursGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QueueCallColoursGrid->horizontalHeader()->setStretchLastSection(true);
    // Setting the mode of a single section needs that section to exist, so this has to come after
    // setModel. Together with the stretched last section it makes the columns fill the width.
    QueueCallColoursGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    g->addWidget(QueueCallColoursGrid);
    RestoreDefColoursButton = button("RestoreDefColoursButton", "&Restore Defaults", group);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(RestoreDefColoursButton);
    g->addLayout(h);
    v->addWidget(group);
    QObject::connect(RestoreDefColoursButton, &QPushButton::clicked, this,
                     [this] { RestoreDefColoursButtonClick(); });
    return page;
}

// The first group is laid out by hand because its check box shares a row with the colour sample
// and the button. The remaining groups are plain columns of check boxes and go through the local
// helper.
QWidget* TOperatorSettingsForm::buildDisplayPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* selected = groupBox("SelectedSectionGroupBox", " When a section becomes selected ", page);
    auto* sg = new QHBoxLayout(selected);
    ChangeFontColourCheckBox = checkBox("ChangeFontColourCheckBox", "Change font Colour", selected);
    sg->addWidget(ChangeFontColourCheckBox);
    sg->addWidget(label("To this colour:", selected));
    FontColourShape = new QFrame(selected);
    FontColourShape->setObjectName(QStringLiteral("FontColourShape"));
    FontColourShape->setFixedSize(40, 20);
    FontColourShape->setFrameShape(QFrame::Box);
    // Makes the frame paint its background from its palette, so it can serve as a colour sample:
    // changing the palette changes the colour shown.
    FontColourShape->setAutoFillBackground(true);
    sg->addWidget(FontColourShape);
    ColourButton = button("ColourButton", "Co&lour", selected);
    sg->addWidget(ColourButton);
    sg->addStretch();
    v->addWidget(selected);

    // Each entry pairs the address of a member with an object name and a caption. For the first
    // entry below, b.first is &ShowRoutingTagCheckBox, b.second.first the name and b.second.second
    // "Show Routing Tag". The address is needed because the helper creates the box and has to
    // store it in the member.
    auto group =
        [&](const char* name, const char* caption,
            std::initializer_list<std::pair<QCheckBox**, std::pair<const char*, const char*>>> boxes) {
            auto* g = groupBox(name, caption, page);
            auto* gv = new QVBoxLayout(g);
            for (const auto& b : boxes) {
                *b.first = checkBox(b.second.first, b.second.second, g);
                gv->addWidget(*b.first);
                // The list of entries is gone once the call to group ends, so the connection
                // captures a copy of the box pointer and not the entry.
                QCheckBox* box = *b.first;
                QObject::connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxClick(box); });
            }
            v->addWidget(g);
        };
    group("CallInformationGroupBox", " Display Call Information ",
          {{&ShowRoutingTagCheckBox, {"ShowRoutingTagCheckBox", "Show Routing Tag"}},
           {&ShowRevertedReasonsCheckBox, {"ShowRevertedReasonsCheckBox", "Show Timeout Conditions"}}});
    group("CallSelectedGroupBox", " When a call is selected ",
          {{&CallFilterBusyLampCheckBox,
            {"CallFilterBusyLampCheckBox", "Display Busy Lamp Devices Relating To Call"}},
           {&DisplayRelatingParkDevicesCheckBox,
            {"DisplayRelatingParkDevicesCheckBox", "Display Park Devices Relating To Call"}}});
    group("MakingCallsGroupBox", " When making calls ",
          {{&PresenceStatusPromptCheckBox,
            {"PresenceStatusPromptCheckBox", "Prompt if Presence Status is set"}}});
    group("DragDropGroupBox", " When dragging and dropping ",
          {{&DisplayDragImageCheckBox, {"DisplayDragImageCheckBox", "Display a drag image"}}});
    v->addStretch();
    QObject::connect(ChangeFontColourCheckBox, &QCheckBox::toggled, this,
                     [this] { CheckBoxClick(ChangeFontColourCheckBox); });
    QObject::connect(ColourButton, &QPushButton::clicked, this, [this] { ColourButtonClick(); });
    return page;
}

// As on the queued calls page, the model belongs to a member and the grid merely points at it, so
// the grid has to be deleted first. The delegate is a child of the grid and goes with it.
QWidget* TOperatorSettingsForm::buildSecondarySortPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    SecondarySortLabels.push_back(label("NOTE: You can only change the secondary sort if you are logged out.",
                                        page, "SecondarySortNoteLabel"));
    // Adds whatever the list holds, so a further note needs just another push_back above. The
    // labels stay in the member and can be reached later as a set.
    for (QLabel* l : SecondarySortLabels)
        v->addWidget(l);
    SecondarySortGrid = new QTableView(page);
    SecondarySortGrid->setObjectName(QStringLiteral("SecondarySortGrid"));
    secondarySorts_ = std::make_unique<TSecondarySortModel>(*this, nullptr);
    SecondarySortGrid->setModel(secondarySorts_.get());
    SecondarySortGrid->setItemDelegateForColumn(1, new TSecondarySortDelegate(*this, SecondarySortGrid));
    SecondarySortGrid->verticalHeader()->hide();
    SecondarySortGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens the editor as soon as a cell becomes the current one, so a single click
    // or a move with the keyboard is enough. Switching off selection does not prevent this,
    // because the current cell is tracked separately.
    SecondarySortGrid->setEditTriggers(QAbstractItemView::CurrentChanged |
                                       QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    SecondarySortGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SecondarySortGrid->horizontalHeader()->setSectionsMovable(false);
    v->addWidget(SecondarySortGrid);
    RestoreDefSortButton = button("RestoreDefSortButton", "&Restore Defaults", page);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(RestoreDefSortButton);
    v->addLayout(h);
    QObject::connect(RestoreDefSortButton, &QPushButton::clicked, this,
                     [this] { RestoreDefSortButtonClick(); });
    return page;
}

// All three boxes on this page report through CheckBoxClick, each passing itself, so a new option
// needs its creation, its place in a layout and an entry in the loop at the end.
QWidget* TOperatorSettingsForm::buildCallParkPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* personal = groupBox("PersonalCallParkGroupBox", " Personal Call Park ", page);
    auto* pv = new QVBoxLayout(personal);
    OneKeyPersonalParkCheckBox =
        checkBox("OneKeyPersonalParkCheckBox", "One key personal call park", personal);
    AutoCallPersonalParkCheckBox = checkBox(
        "AutoCallPersonalParkCheckBox", "Automatically make a call to the park for destination", personal);
    pv->addWidget(OneKeyPersonalParkCheckBox);
    pv->addWidget(AutoCallPersonalParkCheckBox);
    v->addWidget(personal);
    auto* after = groupBox("AfterParkGroupBox", " After a call has been parked ", page);
    ShowAllParkDevicesCheckBox = checkBox("ShowAllParkDevicesCheckBox", "Show all park devices", after);
    (new QVBoxLayout(after))->addWidget(ShowAllParkDevicesCheckBox);
    v->addWidget(after);
    v->addStretch();
    for (QCheckBox* box :
         {OneKeyPersonalParkCheckBox, AutoCallPersonalParkCheckBox, ShowAllParkDevicesCheckBox})
        QObject::connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxClick(box); });
    return page;
}

// Builds an Available and a Displayed list with the buttons that move entries between them, stores
// the controls in pair and appends the whole to into. The grid columns are: available list, add
// and remove buttons, displayed list, order buttons. The prefix must differ for each pair, since
// the object names are made from it: "BLF" gives BLFAvailableListBox and BLFAddButton.
void TOperatorSettingsForm::buildListPair(TListPair& pair, const char* prefix, QWidget* parent,
                                          QBoxLayout* into) {
    const std::string p = prefix;
    auto* grid = new QGridLayout;
    grid->addWidget(label("Available:", parent), 0, 0);
    grid->addWidget(label("Displayed:", parent), 0, 2);
    pair.Available = new TSettingsListBox(p + "AvailableListBox", true, true, parent);
    pair.Displayed = new TSettingsListBox(p + "DisplayListBox", true, false, parent);
    grid->addWidget(pair.Available, 1, 0);
    auto* mid = new QVBoxLayout;
    mid->addStretch();
    // This array and names below are read in parallel, so their order must match. Index 2, for
    // example, joins pair.Remove, the caption "<" and the name part "RemoveButton".
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&pair.Add, ">"}, {&pair.AddAll, ">>"}, {&pair.Remove, "<"}, {&pair.RemoveAll, "<<"}};
    const char* names[] = {"AddButton", "AddAllButton", "RemoveButton", "RemoveAllButton"};
    // The limit is the length of both arrays and has to change with them.
    for (size_t i = 0; i < 4; ++i) {
        *buttons[i].first = button((p + names[i]).c_str(), buttons[i].second, parent);
        (*buttons[i].first)->setMaximumWidth(40);
        mid->addWidget(*buttons[i].first);
        // The array of addresses is local, so the connection keeps the button pointer itself. The
        // handler gets it to find out which of the four buttons, and of which pair, was clicked.
        QPushButton* b = *buttons[i].first;
        QObject::connect(b, &QPushButton::clicked, this, [this, b] { AddItemsButtonClick(b); });
    }
    mid->addStretch();
    grid->addLayout(mid, 1, 1);
    grid->addWidget(pair.Displayed, 1, 2);
    auto* order = new QVBoxLayout;
    order->addStretch();
    pair.Up = speedButton(p + "MoveUpButton", Qt::UpArrow, parent);
    pair.Down = speedButton(p + "MoveDownButton", Qt::DownArrow, parent);
    order->addWidget(pair.Up);
    order->addWidget(pair.Down);
    order->addStretch();
    grid->addLayout(order, 1, 3);
    into->addLayout(grid);
    // The handler receives the arrow button and derives both the list and the direction from it.
    for (QToolButton* b : {pair.Up, pair.Down})
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { ChangeOrderButtonClick(b); });
    // A click that changes both the selection and the current row raises both signals, so
    // ListBoxClick can run twice for one click and has to give the same outcome when repeated.
    for (TSettingsListBox* list : {pair.Available, pair.Displayed}) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, this,
                         [this, list] { ListBoxClick(list); });
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this, list] { ListBoxClick(list); });
        list->onDoubleClick = [this, list](int) { ListBoxDblClick(list); };
        // The list that registers the callback is the target, and source is the list where the
        // drag began. Passing both lets one pair of handlers serve drags in either direction
        // between the lists.
        list->onDragOver = [this, list](platform::ui::ListBox* source, QPoint pos) {
            return ListBoxDragOver(source, list, pos);
        };
        list->onDragDrop = [this, list](platform::ui::ListBox* source, QPoint pos) {
            ListBoxDragDrop(source, list, pos);
        };
    }
}

// Fills one search page structure: six search combo boxes, the number of fields to show, the list
// pair and the default order. It is called once for each directory, with a different structure and
// prefix each time; the structure is how the handlers later reach the controls of a page.
QWidget* TOperatorSettingsForm::buildSearchPage(TSearchPage& s, const char* prefix, const char* tabName) {
    const std::string p = prefix;
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(tabName));
    s.Page = page;
    auto* v = new QVBoxLayout(page);
    s.SearchGroup = groupBox((p + "SearchGroupBox").c_str(), " Search Based On ", page);
    auto* g = new QGridLayout(s.SearchGroup);
    // Two label and combo pairs stand in each row. For k = 3 the row is 3 / 2 = 1, the label goes
    // to column (3 % 2) * 2 = 2 and the combo to column 3; the number shown is k + 1, so this is
    // "Search 4:".
    for (int k = 0; k < 6; ++k) {
        const std::string n = std::to_string(k + 1);
        auto* box = new QComboBox(s.SearchGroup);
        box->setObjectName(toQt(p + "Search" + n + "ComboBox"));
        s.SearchLabels[static_cast<size_t>(k)] = label(("Search " + n + ":").c_str(), s.SearchGroup);
        s.Search[static_cast<size_t>(k)] = box;
        g->addWidget(s.SearchLabels[static_cast<size_t>(k)], k / 2, (k % 2) * 2);
        g->addWidget(box, k / 2, (k % 2) * 2 + 1);
        // The activated signal comes from the user's choice and not from setCurrentIndex. Code can
        // fill and preset these boxes without running the handler, unlike the check boxes with
        // their toggled signal.
        QObject::connect(box, &QComboBox::activated, this, [this] { SearchBasedOnComboBoxChange(); });
    }
    auto* fields = new QHBoxLayout;
    fields->addWidget(label("I only want to see", s.SearchGroup));
    s.NoOfFields = new QComboBox(s.SearchGroup);
    // Here the prefix stands in the middle of the name, as in NoOfBLFSearchFieldsComboBox, so a
    // lookup by prefix alone misses this box.
    s.NoOfFields->setObjectName(toQt("NoOf" + p + "SearchFieldsComboBox"));
    fields->addWidget(s.NoOfFields);
    fields->addWidget(label("search fields on the screen", s.SearchGroup));
    fields->addStretch();
    // Rows 0 to 2 are taken by the six search boxes, so this sentence goes into row 3, across all
    // four columns.
    g->addLayout(fields, 3, 0, 1, 4);
    v->addWidget(s.SearchGroup);
    // The connection holds the combo itself, which tells the handler which directory's number of
    // fields has changed.
    QComboBox* noOf = s.NoOfFields;
    QObject::connect(noOf, &QComboBox::activated, this,
                     [this, noOf] { NoOfSearchFieldsComboBoxChange(noOf); });

    auto* show = groupBox((p + "ShowGroupBox").c_str(), " Show the following information ", page);
    auto* sv = new QVBoxLayout(show);
    buildListPair(s.Lists, prefix, show, sv);
    v->addWidget(show, 1);

    auto* order = groupBox((p + "DefaultOrderGroupBox").c_str(), " Default Display Order ", page);
    s.DefaultOrder = new QComboBox(order);
    s.DefaultOrder->setObjectName(toQt(p + "DefaultOrderComboBox"));
    auto* oh = new QHBoxLayout(order);
    oh->addWidget(s.DefaultOrder);
    oh->addStretch();
    v->addWidget(order);
    // The default order shares the handler of the search boxes, which takes no argument and so
    // cannot tell which combo was used.
    QObject::connect(s.DefaultOrder, &QComboBox::activated, this, [this] { SearchBasedOnComboBoxChange(); });
    return page;
}

// Two prefixes are in use. Input controls and buttons have none on the primary page, giving
// ServerNameEdit and SecondaryServerNameEdit. The group, status panel, status text and lights
// carry one on both pages, as in PrimaryRedLightImage and SecondaryRedLightImage. Code that finds
// controls by name depends on this difference.
QWidget* TOperatorSettingsForm::buildServerPage(TServerPage& s, bool primary) {
    const std::string p = primary ? "" : "Secondary";
    const std::string lightPrefix = primary ? "Primary" : "Secondary";
    s.Primary = primary;
    auto* page = new QWidget;
    s.Page = page;
    auto* v = new QVBoxLayout(page);
    for (const char* text :
         {"In order to function correctly, a connection to the Vel Plexa Server needs to be made across the "
          "computer network.",
          "This can be achieved by either entering the name of the computer on which the Vel Plexa Server "
          "resides "
          "or the IP address of that same machine."}) {
        QLabel* l = label(text, page);
        l->setWordWrap(true);
        // The explanatory texts are kept with the page, so they can be treated together with its
        // other controls later.
        s.Labels.push_back(l);
        v->addWidget(l);
    }
    s.Group = groupBox((lightPrefix + "ServerGroupBox").c_str(),
                       primary ? " Primary Server " : " Alternate Server ", page);
    auto* g = new QGridLayout(s.Group);
    // Radio buttons with the same parent exclude each other, so name and address are alternatives
    // within this group, and the choice on one server page does not affect the other page.
    s.NameRadio = new QRadioButton(QStringLiteral("Server Name"), s.Group);
    s.NameRadio->setObjectName(toQt(p + "ServerNameRadioButton"));
    s.AddressRadio = new QRadioButton(QStringLiteral("Server IP Address"), s.Group);
    s.AddressRadio->setObjectName(toQt(p + "ServerAddressRadioButton"));
    s.NameEdit = new QLineEdit(s.Group);
    s.NameEdit->setObjectName(toQt(p + "ServerNameEdit"));
    s.AddressEdit = new QLineEdit(s.Group);
    s.AddressEdit->setObjectName(toQt(p + "ServerAddressEdit"));
    s.Connect = button((p + "ConnectButton").c_str(), "Connect", s.Group);
    g->addWidget(s.NameRadio, 0, 0);
    g->addWidget(s.NameEdit, 0, 1);
    g->addWidget(s.AddressRadio, 1, 0);
    g->addWidget(s.AddressEdit, 1, 1);
    g->addWidget(s.Connect, 2, 1, Qt::AlignRight);
    v->addWidget(s.Group);
    auto* row = new QHBoxLayout;
    s.Activate = button((p + "ActivateButton").c_str(), "Activate", page);
    row->addWidget(s.Activate);
    row->addStretch();
    s.StatusPanel = new QFrame(page);
    s.StatusPanel->setObjectName(toQt(lightPrefix + "ServerStatusPanel"));
    s.StatusPanel->setFrameShape(QFrame::StyledPanel);
    auto* sh = new QHBoxLayout(s.StatusPanel);
    sh->addWidget(label("Active Status: ", s.StatusPanel));
    s.StatusLabel = label("", s.StatusPanel, (lightPrefix + "StatusLabel").c_str());
    // Reserves room for the status text, which starts empty, so the lights beside it do not shift
    // as short texts come and go.
    s.StatusLabel->setMinimumWidth(110);
    sh->addWidget(s.StatusLabel);
    // The lights are three separate labels side by side, so each can be shown or hidden without
    // drawing a picture again. The amber one is drawn in Qt's yellow.
    s.RedLight = light(lightPrefix + "RedLightImage", Qt::red, s.StatusPanel);
    s.AmberLight = light(lightPrefix + "AmberLightImage", Qt::yellow, s.StatusPanel);
    s.GreenLight = light(lightPrefix + "GreenLightImage", Qt::green, s.StatusPanel);
    for (QLabel* l : {s.RedLight, s.AmberLight, s.GreenLight})
        sh->addWidget(l);
    row->addWidget(s.StatusPanel);
    v->addLayout(row);
    v->addStretch();

    // Changing the choice toggles both buttons, one off and one on. Acting just on the one that
    // went on gives a single call for each change, with the newly chosen button.
    for (QRadioButton* r : {s.NameRadio, s.AddressRadio})
        QObject::connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on)
                ServerRadioButtonClick(r);
        });
    // Also fires when code sets the text, so filling in the stored name or address reaches
    // ServerEditChange too.
    for (QLineEdit* e : {s.NameEdit, s.AddressEdit})
        QObject::connect(e, &QLineEdit::textChanged, this, [this, e] { ServerEditChange(e); });
    // The connections capture the button pointers and not the structure. From the button it is
    // given, the handler can tell which server is meant.
    QPushButton* connect = s.Connect;
    QPushButton* activate = s.Activate;
    QObject::connect(connect, &QPushButton::clicked, this, [this, connect] { ConnectButtonClick(connect); });
    QObject::connect(activate, &QPushButton::clicked, this,
                     [this, activate] { ActivateButtonClick(activate); });
    return page;
}

QWidget* TOperatorSettingsForm::buildFieldHeadersPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    ColHdrsStringGrid = new platform::ui::Grid("ColHdrsStringGrid", page);
    ColHdrsStringGrid->verticalHeader()->hide();
    v->addWidget(ColHdrsStringGrid);
    RestoreDefaultHdrsButton = button("RestoreDefaultHdrsButton", "&Restore Defaults", page);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(RestoreDefaultHdrsButton);
    v->addLayout(h);
    // The handler's answer goes straight back to the grid, so ColHdrsStringGridSelectCell decides
    // about each cell that is to be selected.
    ColHdrsStringGrid->onSelectCell = [this](int row, int column) {
        return ColHdrsStringGridSelectCell(row, column);
    };
    // Column 1 alone accepts typing; the other columns are for reading.
    ColHdrsStringGrid->onCanEdit = [](int, int column) { return column == 1; };
    // The new text is not passed on. The handler learns just which cell was edited and has to read
    // the text from the grid if it needs it.
    ColHdrsStringGrid->onSetEditText = [this](int row, int column, const std::string&) {
        ColHdrsStringGridSetEditText(row, column);
    };
    // While the grid has the keyboard, these keys reach it before the dialog's own handling of
    // default button and Escape. They are passed to the OK and Cancel handlers here, so they work
    // as on the other pages; Key_Enter is the one on the keypad. Other keys return false and are
    // left to the grid.
    ColHdrsStringGrid->onKeyDown = [this](QKeyEvent& e) {
        if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
            OkBtnClick();
            return true;
        }
        if (e.key() == Qt::Key_Escape) {
            CancelBtnClick();
            return true;
        }
        return false;
    };
    QObject::connect(RestoreDefaultHdrsButton, &QPushButton::clicked, this,
                     [this] { RestoreDefaultHdrsButtonClick(); });
    return page;
}

// Holds two independent parts: the list pair that chooses the columns, built as on the search
// pages, and a single list that sets the order of the numbers.
QWidget* TOperatorSettingsForm::buildAlternateNumbersPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* show = groupBox("AltShowGroupBox", " Show the following information ", page);
    auto* sv = new QVBoxLayout(show);
    buildListPair(Alternate, "Alt", show, sv);
    v->addWidget(show, 1);
    auto* order = groupBox("AlternateOrderGroupBox", " Alternate Numbers Display Order ", page);
    auto* og = new QGridLayout(order);
    QLabel* text = label(
        "When displaying the alternate numbers for contacts display them in the following order:", order);
    text->setWordWrap(true);
    og->addWidget(text, 0, 0, 1, 2);
    AlternateOrderListBox = new TSettingsListBox("AlternateOrderListBox", false, false, order);
    og->addWidget(AlternateOrderListBox, 1, 0);
    auto* buttons = new QVBoxLayout;
    // Named AltOrder... because buildListPair has already used AltMoveUpButton and
    // AltMoveDownButton for the arrows of the pair above.
    AltOrderUpButton = speedButton("AltOrderMoveUpButton", Qt::UpArrow, order);
    AltOrderDownButton = speedButton("AltOrderMoveDownButton", Qt::DownArrow, order);
    buttons->addStretch();
    buttons->addWidget(AltOrderUpButton);
    buttons->addWidget(AltOrderDownButton);
    buttons->addStretch();
    og->addLayout(buttons, 1, 1);
    v->addWidget(order, 1);
    // The same handler serves the arrows of the list pairs, so it has to recognise these two
    // buttons and move entries in AlternateOrderListBox instead.
    for (QToolButton* b : {AltOrderUpButton, AltOrderDownButton})
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { ChangeOrderButtonClick(b); });
    // This list reports to its own click handler and not to ListBoxClick, and just when the
    // current row changes, so there is one call for each move.
    QObject::connect(AlternateOrderListBox, &QListWidget::currentRowChanged, this,
                     [this] { AlternateOrderListBoxClick(); });
    // Dragging goes through the handlers of the list pairs. They get the source as well, so they
    // can tell a reordering inside this list from a drag that began in another one.
    AlternateOrderListBox->onDragOver = [this](platform::ui::ListBox* source, QPoint pos) {
        return ListBoxDragOver(source, AlternateOrderListBox, pos);
    };
    AlternateOrderListBox->onDragDrop = [this](platform::ui::ListBox* source, QPoint pos) {
        ListBoxDragDrop(source, AlternateOrderListBox, pos);
    };
    return page;
}

} // namespace console
