/*
 * Builds the widgets of the voice configuration form and hands the user's actions to editor_, with
 * which the form registers itself as the view. The constructor builds eight pages, the button row
 * and two dialogs up front; FormInitialise then fills them, and only if the editor's own
 * initialisation succeeds. After that, button handlers copy typed text into the editor and call
 * it, while the Show methods turn the editor's state back into labels, enabled buttons and
 * dialogs. OK and Cancel close the form only when the editor agrees, by hiding the panel and
 * resetting the references held by main_.
 */
#include "admin/voice/sqr_config_form.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// Object name and caption of each page. The row index is the page number: the builder chain in the
// constructor, the page tests in onChange and the help topics all count on this order, so a new or
// moved row needs the same change in each of them.
constexpr const char* kPages[][2] = {
    {"GeneralPage", "General"},
    {"PhrasesPage", "Phrases"},
    {"MessagePage", "Messages"},
    {"InQueueMessagePage", "In Queue Messages"},
    {"VoiceScriptsTabSheet", "Voice Scripts"},
    {"VoiceSessionTabSheet", "Voice Session"},
    {"VoiceCallFiltersTabSheet", "Voice Call Filters"},
    {"NightServiceTab", "Break Hours"},
};
// Page 0 gives topic 46 and page 3 gives 49, so moving a page also moves its help topic.
constexpr int kHelpTopic = 46; // General; the pages follow in order
// Indexed by the voice state number. ShowVoiceStatus accepts 0 to 7, which is exactly this table's
// range; a longer or shorter table needs that bound changed too.
constexpr const char* kStates[] = {"Unavailable", "Ready",    "Connecting", "Connected",
                                   "Playing",     "Stopping", "Recording",  "Loading"};

QPushButton* button(const char* name, const char* caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

QComboBox* combo(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    return c;
}

QGroupBox* group(const char* name, const char* caption) {
    auto* g = new QGroupBox(caption);
    g->setObjectName(name);
    return g;
}

} // namespace

TSQRConfigForm::TSQRConfigForm(TAdminContext& context, TViewHost& main) : main_(main), editor_(context) {
    editor_.SetView(this);
    ConfigPanel = new QWidget;
    ConfigPanel->setObjectName("ConfigPanel");
    // An explicit hide makes Qt keep the panel hidden even when a parent it is placed in becomes
    // visible.
    ConfigPanel->hide();
    auto* layout = new QVBoxLayout(ConfigPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    InQueueMessagePageControl = new platform::ui::PageControl("InQueueMessagePageControl");
    // The bound equals the number of rows in kPages. Pages are built in order, and some handlers
    // name widgets of a later page, such as MessagesLocalDevices in the phrase page's Connect;
    // that works because a click can only come once all pages exist.
    for (int i = 0; i < 8; ++i)
        InQueueMessagePageControl->addPage(i == 0   ? buildGeneral()
                                           : i == 1 ? buildPhrases()
                                           : i == 2 ? buildMessages()
                                           : i == 3 ? buildInQueueMessages()
                                           : i == 4 ? buildScripts()
                                           : i == 5 ? buildSessions()
                                           : i == 6 ? buildCallFilters()
                                           : i == 7 ? buildBreakHours()
                                                    : new QWidget,
                                           kPages[i][0], kPages[i][1]);
    layout->addWidget(InQueueMessagePageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseButton = button("CloseButton", "&OK");
    CancelButton = button("CancelButton", "&Cancel");
    HelpButton = button("HelpButton", "&Help");
    // The panel is a plain QWidget, which lacks the Escape handling a QDialog brings, so the key
    // is bound to the button here.
    CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QPushButton* b : {CloseButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // ConfigPanel is the context object of these connections, so they end with the panel and
    // cannot run on deleted buttons.
    QObject::connect(CloseButton, &QPushButton::clicked, ConfigPanel, [this] { CloseButtonClick(); });
    QObject::connect(CancelButton, &QPushButton::clicked, ConfigPanel, [this] { CancelButtonClick(); });
    QObject::connect(HelpButton, &QPushButton::clicked, ConfigPanel,
                     [this] { ShowHelp(kHelpTopic + InQueueMessagePageControl->activePage()); });
    // Both page numbers are ignored: the answer depends on the editor alone, and is true for a
    // return value of 6 and false for any other.
    InQueueMessagePageControl->onChanging = [this](int, int) { return editor_.ConfirmAbandonChanges() == 6; };
    // Change marks are cleared before the new page's contents are shown. Phrases, Messages and
    // Voice Scripts have no branch here, so arriving on them refreshes nothing in this handler.
    // The help context is moved last, for whichever page was chosen.
    InQueueMessagePageControl->onChange = [this](int page) {
        editor_.ClearChangeMarks();
        if (page == TSQRConfigEditor::GeneralPage)
            ShowGeneralSettings();
        if (page == TSQRConfigEditor::BreakHoursPage)
            ShowBreakHours();
        if (page == TSQRConfigEditor::VoiceCallFiltersPage)
            ShowCallFilters();
        if (page == TSQRConfigEditor::VoiceSessionPage)
            ShowSessions();
        if (page == TSQRConfigEditor::InQueueMessagePage)
            ShowInQueueMessages();
        main_.SetHelpContext(kHelpTopic + page);
    };

    // These window hints give the dialog a title bar without a close button. It is a child of
    // ConfigPanel, so it is deleted with it.
    OutGoingCallForm = new QDialog(ConfigPanel, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    OutGoingCallForm->setObjectName("OutGoingCallForm");
    OutGoingCallForm->setWindowTitle("Connect");
    auto* dialog = new QVBoxLayout(OutGoingCallForm);
    dialog->addWidget(new QLabel("Please pickup your handset."));
    OutGoingCancelButton = button("CancelButton", "&Cancel");
    OutGoingCancelButton->setDefault(true);
    dialog->addWidget(OutGoingCancelButton, 0, Qt::AlignHCenter);
    // Unlike the call dialog, this one has a close button; using it rejects the dialog, which the
    // handler below reports to the editor. Hiding it through ShowLoginConfirmation(false) emits no
    // rejected signal, so the editor is not told of a closing it asked for itself.
    HaldenForm = new QDialog(ConfigPanel, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    HaldenForm->setObjectName("HaldenForm");
    HaldenForm->setWindowTitle("Login Confirmation");
    auto* halden = new QVBoxLayout(HaldenForm);
    for (const char* text : {"Please lift and replace your handset", "to confirm login."}) {
        auto* line = new QLabel(text);
        QFont font = line->font();
        // Multiplying before dividing matters in integer arithmetic: 9 points become 27 / 2 = 13,
        // whereas 3 / 2 on its own would be 1 and leave the size unchanged.
        font.setPointSize(font.pointSize() * 3 / 2);
        line->setFont(font);
        halden->addWidget(line, 0, Qt::AlignHCenter);
    }
    // Closing the window ends the confirmation unconfirmed.
    QObject::connect(HaldenForm, &QDialog::rejected, HaldenForm,
                     [this] { editor_.LoginConfirmationClosed(); });

    // ShowOutgoingCall(true) disabled the panel, so cancelling must enable it again or the form
    // would stay unusable.
    QObject::connect(OutGoingCancelButton, &QPushButton::clicked, OutGoingCallForm, [this] {
        editor_.OutgoingCallCancel();
        ConfigPanel->setEnabled(true);
    });
}

// The order matters. The view is detached first, so that releasing the voice resources cannot call
// back into a form being destroyed. BreakHoursPage goes before the panel because it still refers
// to models the panel owns. Deleting the panel last takes the pages and both dialogs with it.
TSQRConfigForm::~TSQRConfigForm() {
    editor_.SetView(nullptr);
    editor_.ReleaseVoiceResources();
    BreakHoursPage.reset(); // it lets go of its lists' models, which the panel owns
    delete ConfigPanel;
}

// State passes between the steps through members: the combos and group boxes exist before
// buildGeneralSettings runs, and GeneralUpdateBtn exists before connectGeneralSettings runs. Keep
// that order when adding controls.
QWidget* TSQRConfigForm::buildGeneral() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    VoiceQLocGroupBox = group("VoiceQLocGroupBox", "Voice Queue Location");
    VoiceQueueLocationList = combo("VoiceQueueLocationList");
    (new QHBoxLayout(VoiceQLocGroupBox))->addWidget(VoiceQueueLocationList);
    GroupBox8 = group("GroupBox8", "In Queue Position Threshold");
    IQP_ThresholdOverideMessageList = combo("IQP_ThresholdOverideMessageList");
    GroupBox9 = group("GroupBox9", "Estimated Answer Time Thresholds");
    EAT_MinOverideMessageList = combo("EAT_MinOverideMessageList");
    EAT_MaxOverideMessageList = combo("EAT_MaxOverideMessageList");
    buildGeneralSettings();
    GeneralUpdateBtn = button("GeneralUpdateBtn", "&Update");
    GeneralUpdateBtn->setEnabled(false);
    v->addWidget(VoiceQLocGroupBox);
    v->addWidget(GroupBox8);
    v->addWidget(GroupBox9);
    v->addStretch(1);
    v->addWidget(GeneralUpdateBtn, 0, Qt::AlignRight);
    connectGeneralSettings();
    return page;
}

QWidget* TSQRConfigForm::buildPhrases() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* g = group("GroupBox1", "Phrases");
    auto* gv = new QVBoxLayout(g);
    PhraseTypeComboBox = combo("PhraseTypeComboBox");
    PhraseTypeComboBox->addItems({"User Phrases", "System Phrases"});
    gv->addWidget(PhraseTypeComboBox);
    buildPhraseList(*gv);
    auto* voice = group("GroupBox4", "Voice Control");
    auto* vv = new QHBoxLayout(voice);
    PhrasesLocalDevices = combo("PhrasesLocalDevices");
    // The same text as state 0 in kStates, shown until ShowVoiceStatus first runs.
    Phrase_Status_Label = new QLabel("Unavailable");
    Phrase_Status_Label->setObjectName("Phrase_Status_Label");
    ConnectPhraseBtn = button("ConnectPhraseBtn", "Connect");
    PlayPhraseBtn = button("PlayPhraseBtn", "Play");
    StopPhraseBtn = button("StopPhraseBtn", "Stop");
    RecordPhraseBtn = button("RecordPhraseBtn", "Record");
    NewPhraseBtn = button("NewPhraseBtn", "&New");
    vv->addWidget(new QLabel("Local Device"));
    vv->addWidget(PhrasesLocalDevices, 1);
    for (QPushButton* b : {ConnectPhraseBtn, PlayPhraseBtn, StopPhraseBtn, RecordPhraseBtn, NewPhraseBtn})
        vv->addWidget(b);
    vv->addWidget(Phrase_Status_Label);
    v->addWidget(g, 1);
    v->addWidget(voice);
    // The chosen telephone must be in the editor before it connects. Afterwards the Messages page
    // takes over the editor's device, so both pages show what the editor holds. Changing that
    // combo also raises its currentTextChanged, and so MessagesLocalDevicesChange.
    QObject::connect(ConnectPhraseBtn, &QPushButton::clicked, page, [this] {
        editor_.PhrasesLocalDevice = TypedText(*PhrasesLocalDevices);
        editor_.ConnectPhraseBtnClick();
        MessagesLocalDevices->setCurrentText(platform::ui::toQt(editor_.MessagesLocalDevice));
    });
    QObject::connect(NewPhraseBtn, &QPushButton::clicked, page, [this] { NewPhraseBtnClick(); });
    QObject::connect(RecordPhraseBtn, &QPushButton::clicked, page, [this] { RecordPhraseBtnClick(); });
    QObject::connect(PlayPhraseBtn, &QPushButton::clicked, page, [this] { PlayPhraseBtnClick(); });
    QObject::connect(StopPhraseBtn, &QPushButton::clicked, page, [this] { StopPhraseBtnClick(); });
    return page;
}

QWidget* TSQRConfigForm::buildMessages() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* g = group("GroupBox2", "Messages");
    // The layout belongs to the group box it is constructed with, so handing out a reference to it
    // leaks nothing.
    buildMessageList(*new QVBoxLayout(g));
    auto* voice = group("GroupBox5", "Voice Control");
    auto* vv = new QHBoxLayout(voice);
    MessagesLocalDevices = combo("MessagesLocalDevices");
    Message_Status_Label = new QLabel("Unavailable");
    Message_Status_Label->setObjectName("Message_Status_Label");
    ConnectMessageBtn = button("ConnectMessageBtn", "Connect");
    PlayMessageBtn = button("PlayMessageBtn", "Play");
    StopMessageBtn = button("StopMessageBtn", "Stop");
    NewMessageBtn = button("NewMessageBtn", "&New");
    vv->addWidget(new QLabel("Local Device"));
    vv->addWidget(MessagesLocalDevices, 1);
    for (QPushButton* b : {ConnectMessageBtn, PlayMessageBtn, StopMessageBtn, NewMessageBtn})
        vv->addWidget(b);
    vv->addWidget(Message_Status_Label);
    v->addWidget(g, 1);
    v->addWidget(voice);
    // Mirror image of the phrase page's Connect: the device goes into the editor first, then the
    // Phrases combo follows the editor.
    QObject::connect(ConnectMessageBtn, &QPushButton::clicked, page, [this] {
        editor_.MessagesLocalDevice = TypedText(*MessagesLocalDevices);
        editor_.ConnectMessageBtnClick();
        PhrasesLocalDevices->setCurrentText(platform::ui::toQt(editor_.PhrasesLocalDevice));
    });
    // Qt emits this signal for changes made by code as well as by the user, so filling the combo
    // in FormInitialise can already reach the editor.
    QObject::connect(MessagesLocalDevices, &QComboBox::currentTextChanged, page,
                     [this] { editor_.MessagesLocalDevicesChange(); });
    QObject::connect(NewMessageBtn, &QPushButton::clicked, page, [this] { NewMessageBtnClick(); });
    QObject::connect(PlayMessageBtn, &QPushButton::clicked, page, [this] { PlayMessageBtnClick(); });
    QObject::connect(StopMessageBtn, &QPushButton::clicked, page, [this] { StopMessageBtnClick(); });
    return page;
}

// When the editor cannot initialise, no list is filled, the panel is hidden and main_ drops its
// references; the caller sees false.
bool TSQRConfigForm::FormInitialise() {
    if (!editor_.FormInitialise()) {
        ConfigPanel->hide();
        main_.ResetFormReferences();
        return false;
    }
    VoiceQLocGroupBox->setVisible(editor_.QueueLocationShown());
    for (QComboBox* c : {VoiceQueueLocationList, PhrasesLocalDevices, MessagesLocalDevices}) {
        // The queue location can be typed only when free entry is on and the location is shown.
        // With free entry on and the location hidden, just the two device lists become editable.
        // Items are appended, so the lists are expected to be empty at this point.
        c->setEditable(editor_.FreeFormatEntry() &&
                       (c != VoiceQueueLocationList || editor_.QueueLocationShown()));
        for (const std::string& d : editor_.LocalDevices())
            c->addItem(platform::ui::toQt(d));
    }
    // The sort compares text, not numbers: "1001" comes before "201". The queue location list
    // keeps the editor's order.
    PhrasesLocalDevices->model()->sort(0);
    MessagesLocalDevices->model()->sort(0);
    fillScriptList();
    fillPhrasesAndMessages();
    InQueueMessagePageControl->setActivePage(TSQRConfigEditor::GeneralPage);
    // Called directly, so the first page is filled even if setActivePage finds that page already
    // active and reports no change.
    ShowGeneralSettings();
    ShowVoiceStatus(editor_.VoiceState());
    main_.SetHelpContext(kHelpTopic);
    return true;
}

// Derives every voice button from the state and the current phrase and message. In state 3, with a
// user phrase whose Flag1 is set and Flag2 is not, Play, Record and New are enabled while Connect
// and Stop are disabled.
void TSQRConfigForm::ShowVoiceStatus(int state) {
    // A number outside kStates is ignored and leaves labels and buttons as they were.
    if (state < 0 || state > 7)
        return;
    const QString text = kStates[state];
    Phrase_Status_Label->setText(text);
    // State 6, "Recording", concerns the phrase page only: the message label keeps its text here,
    // and the early return below keeps the message buttons as they were.
    if (state != 6)
        Message_Status_Label->setText(text);
    const TPhrase& phrase = editor_.CurrentPhrase();
    const TMessage& message = editor_.CurrentMessage();
    const bool connected = state == 3, ready = state == 1, playing = state == 4;
    // The telephone that holds a call is not changed under it.
    PhrasesLocalDevices->setEnabled(!editor_.PhraseHoldsCall());
    MessagesLocalDevices->setEnabled(!editor_.MessageHoldsCall());
    ConnectPhraseBtn->setEnabled(ready);
    PlayPhraseBtn->setEnabled(connected && phrase.Flag1);
    StopPhraseBtn->setEnabled(playing);
    RecordPhraseBtn->setEnabled(connected && (phrase.Flag1 || phrase.Flag2));
    // The type is recognised by its caption, so this text must stay equal to the item added in
    // buildPhrases.
    NewPhraseBtn->setEnabled(connected && !phrase.Flag2 &&
                             PhraseTypeComboBox->currentText() != "System Phrases");
    if (state == 6)
        return;
    ConnectMessageBtn->setEnabled(ready);
    PlayMessageBtn->setEnabled(connected && message.Flag1);
    StopMessageBtn->setEnabled(playing);
    NewMessageBtn->setEnabled(connected && !message.Flag2);
}

// The control is looked up by object name anywhere below the panel; when none matches, only the
// page changes. It is enabled before it gets the focus, since a disabled widget cannot take it.
void TSQRConfigForm::ShowPage(int page, const std::string& control) {
    InQueueMessagePageControl->setActivePage(page);
    if (QWidget* w = ConfigPanel->findChild<QWidget*>(platform::ui::toQt(control))) {
        w->setEnabled(true);
        w->setFocus();
    }
}

void TSQRConfigForm::ShowOutgoingCall(bool shown) {
    ConfigPanel->setEnabled(!shown);
    // Disabling the panel also disables its child dialogs. A child that is a window may be enabled
    // on its own while its parent stays disabled, so this must follow the line above, or Cancel
    // could not be clicked.
    OutGoingCallForm->setEnabled(true);
    if (shown) {
        OutGoingCallForm->show();
        // Paints at once instead of waiting for the event loop, so the prompt is readable even if
        // the caller keeps the thread busy next.
        OutGoingCallForm->repaint();
    } else {
        OutGoingCallForm->hide();
    }
}

void TSQRConfigForm::ShowLoginConfirmation(bool shown) {
    ConfigPanel->setEnabled(!shown);
    // Enabled after the panel for the same reason as in ShowOutgoingCall.
    HaldenForm->setEnabled(true);
    if (shown)
        HaldenForm->show();
    else
        HaldenForm->hide();
}

// Shared by OK and Cancel. Resetting the references comes last, and neither handler touches the
// form after this returns; keep it so.
void TSQRConfigForm::close() {
    ConfigPanel->hide();
    main_.ResetFormReferences();
}

// Typed texts must reach the editor before OK runs, or it would work on older values. When OK
// returns false the form stays open.
void TSQRConfigForm::CloseButtonClick() {
    TellTypedTexts();
    if (editor_.OK())
        close();
}

// Typed texts are not passed on here, as they are for OK. A false result keeps the form open.
void TSQRConfigForm::CancelButtonClick() {
    if (editor_.Cancel())
        close();
}

// The factory keeps a reference to the context, so the context must outlive the registry's use of
// it. Each call builds a new form, owned by the caller.
void AddVoiceView(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::Voice, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TSQRConfigForm>(context, form);
    });
}

} // namespace admin
