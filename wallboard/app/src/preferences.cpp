/*
 * Builds the Preferences dialog and moves values between its controls and the shared MainSettings.
 * SetEnvironment must run after construction: it fills the controls from the settings, and from
 * then on edits live in the controls, in the two preview colours and in items_, the dialog's own
 * copies of the item looks. A change by the user enables Apply, and that button's state doubles as
 * the "something changed" flag. ApplyAndOKCode checks the entries, writes them back and disables
 * the button again. While filling_ is set, signals raised by the code's own filling do not count
 * as changes.
 */
#include "wallboard/app/preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "admin/dirtree/dir_tree.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "wallboard/app/main_form.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/context.h"
#include "wallboard/controls/led_bar.h"
#include "wallboard/controls/up_down.h"

namespace wallboard {

namespace {

constexpr int32_t kClBlack = 0;

// Makes a small framed label that serves as a colour sample. The automatic background fill
// matters: without it a label does not draw its palette's Window colour, which is the role paint()
// sets.
QLabel* swatch(const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setAutoFillBackground(true);
    l->setMinimumSize(60, 24);
    return l;
}

// Recolours a sample by changing two roles in a copy of its palette, so the label's other colours
// stay as they were. The colours are kept signed in the settings and cast to unsigned just for the
// conversion.
void paint(QLabel* label, int32_t background, int32_t text) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, platform::ui::toQColor(static_cast<uint32_t>(background)));
    p.setColor(QPalette::WindowText, platform::ui::toQColor(static_cast<uint32_t>(text)));
    label->setPalette(p);
}

// Asks for a colour, starting from `initial`, and returns nothing when none was chosen, so callers
// can leave their value alone. The custom colours travel both ways: the request gets a copy and
// the list is copied back whatever the outcome, so the next colour dialog opened from any button
// here starts with them.
std::optional<int32_t> pick(int32_t initial, std::vector<uint32_t>& custom, QWidget* parent) {
    platform::ui::ColourRequest request;
    request.initial = static_cast<uint32_t>(initial);
    request.customColours = custom;
    request.parent = parent;
    const std::optional<uint32_t> chosen = platform::ui::chooseColour(request);
    custom = request.customColours;
    return chosen ? std::optional<int32_t>(static_cast<int32_t>(*chosen)) : std::nullopt;
}

// The items whose default looks the Templates page edits, in the order they are listed.
constexpr std::string_view kItems[] = {"Calls Waiting",
                                       "Longest Ringing Time",
                                       "Calls In Progress",
                                       "Number of Users",
                                       "Free Users",
                                       "Answered Calls",
                                       "Abandoned Calls",
                                       "Longest Wait Time",
                                       "Average Wait Time",
                                       "Average Talk Time",
                                       "Longest Talk Time",
                                       "Outbound Calls",
                                       "Transferred Out Calls",
                                       "Current Alerting Time",
                                       "Transferred In Calls",
                                       "Non Vel Inbound Calls",
                                       "Outbound Talk Time",
                                       "Non Vel Inbound Talk Time",
                                       "Queue Calls",
                                       "Queue Talk Time",
                                       "Total Talk Time",
                                       "Wrapup Time",
                                       "No Activity Time",
                                       "Call Offering Time",
                                       "Not Ready Time"};

} // namespace

// Creates the widgets and connects them but loads no values. Until SetEnvironment runs, items_ is
// empty and currentItem() returns null, which the handlers of the Templates page allow for.
TConfigForm::TConfigForm(TWallboardContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TConfigForm");
    setWindowTitle("Preferences");
    setProperty("helpContext", 6);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    // General: the server, for display only.
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    auto* server = new QGroupBox("Vel CT Server Connection", general);
    auto* serverGrid = new QGridLayout(server);
    QDXServerName = new QLineEdit(server);
    QDXServerPort = new QLineEdit(server);
    QDXServerPort->setReadOnly(true);
    serverGrid->addWidget(new QLabel("Server:", server), 0, 0);
    serverGrid->addWidget(QDXServerName, 0, 1);
    serverGrid->addWidget(new QLabel("Port:", server), 1, 0);
    serverGrid->addWidget(QDXServerPort, 1, 1);
    // Disabling the group box disables the controls inside it too, so the server name cannot be
    // edited although its field is not read-only.
    server->setEnabled(false);
    generalLayout->addWidget(server);
    generalLayout->addStretch(1);
    // The order of the addTab calls is relied on elsewhere: this page is 0, the alarm messages 1
    // and the templates 2. ApplyAndOKCode uses 1 and 2 to bring up the page with a bad entry, and
    // SetEnvironment uses 0, so a page inserted between them means changing those numbers.
    PageControl->addTab(general, "General");

    // Alarm messages.
    auto* alarms = new QWidget;
    auto* alarmsLayout = new QVBoxLayout(alarms);
    LogAlarmCheckBox = new QCheckBox("Log Alarm Messages", alarms);
    alarmsLayout->addWidget(LogAlarmCheckBox);
    AlarmLogGroupBox = new QGroupBox(alarms);
    auto* logGrid = new QGridLayout(AlarmLogGroupBox);
    AlarmLogEdit = new QLineEdit(AlarmLogGroupBox);
    AlarmLogEdit->setObjectName("AlarmLogEdit");
    AlarmLogEdit->setReadOnly(true);
    AlarmBrowseButton = new QPushButton("&Browse", AlarmLogGroupBox);
    logGrid->addWidget(new QLabel("Alarm Log Path And Filename: ", AlarmLogGroupBox), 0, 0, 1, 2);
    logGrid->addWidget(AlarmLogEdit, 1, 0);
    logGrid->addWidget(AlarmBrowseButton, 1, 1);
    alarmsLayout->addWidget(AlarmLogGroupBox);
    DisplayAlarmCheckBox = new QCheckBox("Display Messages", alarms);
    alarmsLayout->addWidget(DisplayAlarmCheckBox);
    AlarmScrollSpeedGroupBox = new QGroupBox(alarms);
    auto* barGrid = new QGridLayout(AlarmScrollSpeedGroupBox);
    ScrollSpeedLED = new TLEDBar(AlarmScrollSpeedGroupBox);
    ScrollSpeedLED->setObjectName("ScrollSpeedLED");
    ScrollSpeedLED->setFixedHeight(41);
    ScrollSpeedLED->SetText("Scroll Speed        ");
    barGrid->addWidget(ScrollSpeedLED, 0, 0, 1, 3);
    auto* style = new QGroupBox(" Style ", AlarmScrollSpeedGroupBox);
    auto* styleLayout = new QHBoxLayout(style);
    // The two radio buttons share one parent, which makes Qt treat them as exclusive: checking one
    // clears the other. Code here can therefore ask LEDRadio alone which style is selected.
    LEDRadio = new QRadioButton("LED", style);
    PlainRadio = new QRadioButton("Plain", style);
    styleLayout->addWidget(LEDRadio);
    styleLayout->addWidget(PlainRadio);
    barGrid->addWidget(style, 1, 0);
    auto* speed = new QGroupBox(" Scroll Speed ", AlarmScrollSpeedGroupBox);
    auto* speedLayout = new QHBoxLayout(speed);
    ScrollSpeedUpDown = new QSpinBox(speed);
    ScrollSpeedUpDown->setRange(1, 20);
    // With wrapping, one step up from 20 gives 1 and one step down from 1 gives 20.
    ScrollSpeedUpDown->setWrapping(true);
    speedLayout->addWidget(ScrollSpeedUpDown);
    barGrid->addWidget(speed, 1, 1);
    auto* colours = new QGroupBox(" Colours ", AlarmScrollSpeedGroupBox);
    auto* coloursLayout = new QVBoxLayout(colours);
    BackColButton = new QPushButton("Back&ground", colours);
    FontColButton = new QPushButton("&Font", colours);
    DefaultButton = new QPushButton("&Restore Defaults", colours);
    for (QPushButton* b : {BackColButton, FontColButton, DefaultButton})
        coloursLayout->addWidget(b);
    barGrid->addWidget(colours, 1, 2);
    alarmsLayout->addWidget(AlarmScrollSpeedGroupBox);
    AutoClearCheckBox = new QCheckBox("Auto Clear Messages", alarms);
    alarmsLayout->addWidget(AutoClearCheckBox);
    auto* clear = new QHBoxLayout;
    MinutesEdit = new QLineEdit(alarms);
    SecondsEdit = new QLineEdit(alarms);
    for (QLineEdit* e : {MinutesEdit, SecondsEdit}) {
        // Digits only; two of them, 0 to 59.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-5]?[0-9]|"), e));
        e->setMaximumWidth(40);
    }
    // Arrows beside each, 0 to 59, wrapping round.
    MinutesUpDown = new TUpDown(alarms);
    SecondsUpDown = new TUpDown(alarms);
    for (auto [arrows, edit] :
         {std::pair{MinutesUpDown, MinutesEdit}, std::pair{SecondsUpDown, SecondsEdit}}) {
        arrows->SetRange(0, 59);
        arrows->SetWrap(true);
        arrows->SetAssociate(edit);
    }
    clear->setSpacing(2);
    clear->addWidget(new QLabel("After:", alarms));
    clear->addWidget(MinutesEdit);
    clear->addWidget(MinutesUpDown);
    clear->addWidget(new QLabel("Minutes", alarms));
    clear->addWidget(SecondsEdit);
    clear->addWidget(SecondsUpDown);
    clear->addWidget(new QLabel("Seconds", alarms));
    clear->addStretch(1);
    alarmsLayout->addLayout(clear);
    PageControl->addTab(alarms, "Alarm Messages");

    // Templates.
    auto* templates = new QWidget;
    auto* templatesLayout = new QVBoxLayout(templates);
    auto* folder = new QGroupBox(" Default Directory ", templates);
    auto* folderLayout = new QHBoxLayout(folder);
    DefaultDirEdit = new QLineEdit(folder);
    DefaultDirEdit->setObjectName("DefaultDirEdit");
    DefaultDirEdit->setReadOnly(true);
    BrowseButton = new QPushButton("&Browse", folder);
    folderLayout->addWidget(DefaultDirEdit);
    folderLayout->addWidget(BrowseButton);
    templatesLayout->addWidget(folder);
    auto* scheme = new QGroupBox(" When creating a new template use these colours: ", templates);
    auto* schemeGrid = new QGridLayout(scheme);
    ItemComboBox = new QComboBox(scheme);
    BackgroundColourPanel = swatch({}, scheme);
    BackGroundColourButton = new QPushButton("Change", scheme);
    FontsComboBox = new QComboBox(scheme);
    FontColourPanel = swatch("Font", scheme);
    FontColourButton = new QPushButton("Change", scheme);
    schemeGrid->addWidget(new QLabel("Statistical Information Item: ", scheme), 0, 0, 1, 3);
    schemeGrid->addWidget(ItemComboBox, 1, 0, 1, 3);
    schemeGrid->addWidget(new QLabel("Colour: ", scheme), 2, 0);
    schemeGrid->addWidget(BackgroundColourPanel, 2, 1);
    schemeGrid->addWidget(BackGroundColourButton, 2, 2);
    schemeGrid->addWidget(new QLabel("Font: ", scheme), 3, 0);
    schemeGrid->addWidget(FontsComboBox, 3, 1, 1, 2);
    schemeGrid->addWidget(new QLabel("Colour: ", scheme), 4, 0);
    schemeGrid->addWidget(FontColourPanel, 4, 1);
    schemeGrid->addWidget(FontColourButton, 4, 2);
    templatesLayout->addWidget(scheme);
    templatesLayout->addStretch(1);
    PageControl->addTab(templates, "Templates");

    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("&OK", this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    ApplyButton = new QPushButton("&Apply", this);
    HelpButton = new QPushButton("&Help", this);
    buttons->addStretch(1);
    for (QPushButton* b : {OKButton, CancelButton, ApplyButton, HelpButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Each page carries its own help number. The Help button hands over the page that is visible
    // at the moment of the click, together with 6, the number of the form itself.
    general->setProperty("helpContext", 10);
    alarms->setProperty("helpContext", 11);
    templates->setProperty("helpContext", 13);
    connect(HelpButton, &QPushButton::clicked, this,
            [this] { ShowHelp(platform::ui::helpContextOf(PageControl->currentWidget(), 6), this); });

    // Shared ending of the handlers that alter something. It reads filling_ when it is called, not
    // when it is captured, so the copies held by the lambdas all follow the current state.
    auto changed = [this] {
        if (!filling_)
            ApplyButton->setEnabled(true);
    };
    // The check boxes and radio buttons use clicked, which Qt does not emit for setChecked().
    // Filling the form therefore does not run these handlers, and SetEnvironment has to call
    // enabling() and loadStyle() itself.
    connect(LogAlarmCheckBox, &QCheckBox::clicked, this, [this, changed] {
        enabling();
        changed();
    });
    connect(DisplayAlarmCheckBox, &QCheckBox::clicked, this, [this, changed] {
        enabling();
        showPreview();
        changed();
    });
    connect(AutoClearCheckBox, &QCheckBox::clicked, this, [this, changed] {
        enabling();
        changed();
    });
    connect(AlarmBrowseButton, &QPushButton::clicked, this, [this, changed] {
        platform::ui::SaveFileRequest request;
        request.title = "Save Alarm Log File";
        request.filter = "Alarm Log Files|*.log";
        request.defaultExt = "log";
        const std::string current = context_.MainSettings().LogFile;
        // The path is split into the folder to open and the name to offer: "logs/a.log" gives
        // "logs" and "a.log". With no log file in the settings, both parts come from the fallback
        // path.
        const std::filesystem::path start =
            current.empty() ? platform::programFolder() / "Alarm.Log" : std::filesystem::path(current);
        request.initialDir = start.parent_path().string();
        request.fileName = start.filename().string();
        request.parent = this;
        if (const std::optional<std::string> chosen = platform::ui::chooseSaveFile(request)) {
            AlarmLogEdit->setText(platform::ui::toQt(*chosen));
            changed();
        }
    });
    connect(BrowseButton, &QPushButton::clicked, this, [this, changed] {
        // The search starts in the folder of the template now open. When that name has no folder
        // part, as with an empty name, it starts in the program folder.
        const std::filesystem::path open(context_.Template().TemplatePathAndFileName);
        const std::string start =
            open.has_parent_path() ? open.parent_path().string() : platform::programFolder().string();
        const std::string chosen =
            LaunchDirectorySelectionForm ? LaunchDirectorySelectionForm(start) : std::string();
        // An empty string means no folder was chosen, be it because the dialog was cancelled or
        // because no function is set; the field then keeps its text.
        if (!chosen.empty()) {
            DefaultDirEdit->setText(platform::ui::toQt(chosen));
            changed();
        }
    });
    // Switching the style reads that style's colours from the settings again, so colours picked
    // for the preview but not yet applied are dropped.
    connect(LEDRadio, &QRadioButton::clicked, this, [this, changed] {
        loadStyle(true);
        changed();
    });
    connect(PlainRadio, &QRadioButton::clicked, this, [this, changed] {
        loadStyle(false);
        changed();
    });
    // Unlike clicked, valueChanged also fires when SetEnvironment sets the value. The preview is
    // then refreshed early, which does no harm because loadStyle() refreshes it later, and
    // filling_ keeps Apply from being enabled.
    connect(ScrollSpeedUpDown, &QSpinBox::valueChanged, this, [this, changed] {
        showPreview();
        changed();
    });
    connect(BackColButton, &QPushButton::clicked, this, [this, changed] {
        if (auto c = pick(previewBack_, customColours_, this)) {
            previewBack_ = *c;
            showPreview();
            changed();
        }
    });
    connect(FontColButton, &QPushButton::clicked, this, [this, changed] {
        if (auto c = pick(previewFont_, customColours_, this)) {
            previewFont_ = *c;
            showPreview();
            changed();
        }
    });
    // Restores the default pair of the selected style, lime on black for LED or black on white for
    // plain. Just the preview changes here; the settings follow when the changes are applied.
    connect(DefaultButton, &QPushButton::clicked, this, [this, changed] {
        previewFont_ = LEDRadio->isChecked() ? kClLime : kClBlack;
        previewBack_ = LEDRadio->isChecked() ? kClBlack : kClWhite;
        showPreview();
        changed();
    });
    for (QLineEdit* e : {MinutesEdit, SecondsEdit})
        connect(e, &QLineEdit::textChanged, this, [this, changed] {
            minutesSecondsChanged();
            changed();
        });
    // Selecting another item is not an edit, so this handler shows the item without enabling
    // Apply.
    connect(ItemComboBox, &QComboBox::currentIndexChanged, this, [this] { showItem(); });
    connect(FontsComboBox, &QComboBox::currentTextChanged, this, [this, changed](const QString& family) {
        // Refilling the font list or moving it to an item's font also changes the current text.
        // Without this test, the first family added to the list would be stored as the font of the
        // selected item.
        if (filling_)
            return;
        if (TQStatSettings* item = currentItem()) {
            item->FontName = platform::ui::fromQt(family);
            showItem();
            changed();
        }
    });
    connect(BackGroundColourButton, &QPushButton::clicked, this, [this, changed] {
        // The pointer leads into items_, so the new colour is kept in the dialog's copy and
        // survives a switch to another item. Cancel leaves the settings' own looks untouched.
        if (TQStatSettings* item = currentItem())
            if (auto c = pick(item->Background, customColours_, this)) {
                item->Background = *c;
                showItem();
                changed();
            }
    });
    connect(FontColourButton, &QPushButton::clicked, this, [this, changed] {
        if (TQStatSettings* item = currentItem())
            if (auto c = pick(item->FontColour, customColours_, this)) {
                item->FontColour = *c;
                showItem();
                changed();
            }
    });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The folder dialog is held in a replaceable function, and BrowseButton's handler looks it up
    // at the time of the click. A replacement must keep the convention that an empty string means
    // nothing was chosen.
    LaunchDirectorySelectionForm = [this](const std::string& start) {
        admin::TDirectorySelectionForm dialog(start, this);
        return dialog.exec() == QDialog::Accepted ? dialog.SelectedDirectory : std::string();
    };
    resize(328, 422);
}

// Loads the settings into the controls and leaves the form as unchanged, on its first page. A
// failure part way is logged, and the steps after the catch still run, so filling_ cannot stay set
// and mute later edits.
void TConfigForm::SetEnvironment() {
    filling_ = true;
    try {
        const TApplicationSettings& s = context_.MainSettings();
        customColours_ = CustomColoursFromTexts(s.CustomColours);
        DisplayAlarmCheckBox->setChecked(s.DisplayMessages);
        LogAlarmCheckBox->setChecked(s.LogMessages);
        // The trimmed copy serves to tell whether a folder is stored at all: one made of blanks
        // counts as none and the program folder is shown. Otherwise the stored text is shown as it
        // is.
        const std::string folder(platform::trim(s.DefaultDirectory));
        DefaultDirEdit->setText(
            platform::ui::toQt(folder.empty() ? platform::programFolder().string() : s.DefaultDirectory));
        // A blank log file is offered in the data root, where everything the program writes lives,
        // rather than in whatever folder the program was started from.
        AlarmLogEdit->setText(platform::ui::toQt(platform::trim(s.LogFile).empty()
                                                     ? (platform::programFolder() / "alarm.log").string()
                                                     : s.LogFile));
        // Brings a stored speed into the range of the spin box: 0 becomes 1 and 35 becomes 20.
        ScrollSpeedUpDown->setValue(std::clamp(s.AlarmScrollSpeed, 1, 20));
        (s.AlarmScrollMessageLEDStyle ? LEDRadio : PlainRadio)->setChecked(true);
        // Comes after the radio button is checked, because showPreview() asks that button which
        // style to draw.
        loadStyle(s.AlarmScrollMessageLEDStyle);
        AutoClearCheckBox->setChecked(s.AutoClearMessages);
        // The delay is stored in seconds and shown in two fields: 125 becomes 2 minutes and 5
        // seconds.
        MinutesEdit->setText(QString::number(s.AutoClearTime / 60));
        SecondsEdit->setText(QString::number(s.AutoClearTime % 60));
        // The order of these steps keeps row n of the combo box equal to items_[n], which is how
        // currentItem() finds its entry. The list has to be complete and sorted before the first
        // row is added, since adding that row already selects it and calls showItem().
        items_.clear();
        ItemComboBox->clear();
        for (std::string_view name : kItems)
            items_.emplace_back(std::string(name), s.DefaultColours.GetColourObject(name));
        std::sort(items_.begin(), items_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, look] : items_)
            ItemComboBox->addItem(platform::ui::toQt(name));
        FontsComboBox->clear();
        FontsComboBox->addItems(QFontDatabase::families());
        ItemComboBox->setCurrentIndex(0);
        QDXServerName->setText(platform::ui::toQt(s.ServerName));
        QDXServerPort->setText(QString::number(s.ServerPort));
        enabling();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TConfigForm.SetEnvironment", e.what());
    }
    // Cleared before showItem(), which saves and restores the flag by itself.
    filling_ = false;
    showItem();
    PageControl->setCurrentIndex(0);
    // Comes last, so that whatever the filling set off, the form starts with no change to apply.
    ApplyButton->setEnabled(false);
}

// Makes each group of controls usable just while its check box is ticked. The controls keep their
// values when disabled, so ticking the box again brings back what was there.
void TConfigForm::enabling() {
    const bool log = LogAlarmCheckBox->isChecked();
    AlarmLogGroupBox->setEnabled(log);
    const bool display = DisplayAlarmCheckBox->isChecked();
    AlarmScrollSpeedGroupBox->setEnabled(display);
    const bool clear = AutoClearCheckBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{MinutesEdit, SecondsEdit, MinutesUpDown, SecondsUpDown})
        w->setEnabled(clear);
}

// Loads the preview pair from the settings fields of the given style. LED and plain have a pair
// each, so changing one style's colours leaves the other's alone.
void TConfigForm::loadStyle(bool led) {
    const TApplicationSettings& s = context_.MainSettings();
    previewBack_ = led ? s.AlarmScrollBackPanelColour : s.AlarmScrollPlainBackPanelColour;
    previewFont_ = led ? s.AlarmScrollFontColour : s.AlarmScrollPlainFontColour;
    showPreview();
}

// Draws the sample bar from the unsaved state: selected style, preview colours and speed. The one
// speed value sets both the step and, through AlarmScrollInterval, the interval. The bar is told
// to scroll while the display of messages is ticked.
void TConfigForm::showPreview() {
    ApplyLEDStyle(*ScrollSpeedLED, LEDRadio->isChecked(), previewBack_, previewFont_);
    const int speed = ScrollSpeedUpDown->value();
    ScrollSpeedLED->SetStep(speed);
    ScrollSpeedLED->SetInterval(AlarmScrollInterval(speed));
    ScrollSpeedLED->SetScrolling(DisplayAlarmCheckBox->isChecked());
}

// Returns the dialog's copy of the selected look, or null when nothing is selected or the list is
// empty. The pointer leads into a vector that SetEnvironment rebuilds, so use it at once and do
// not store it.
TQStatSettings* TConfigForm::currentItem() {
    const int at = ItemComboBox->currentIndex();
    return at >= 0 && at < static_cast<int>(items_.size()) ? &items_[static_cast<size_t>(at)].second
                                                           : nullptr;
}

// Shows the selected look. Both samples get the same background and text colour, so the one with
// the caption shows how the font reads on its background.
void TConfigForm::showItem() {
    const TQStatSettings* item = currentItem();
    if (!item)
        return;
    paint(BackgroundColourPanel, item->Background, item->FontColour);
    paint(FontColourPanel, item->Background, item->FontColour);
    QFont f = FontColourPanel->font();
    f.setFamily(platform::ui::toQt(item->FontName));
    FontColourPanel->setFont(f);
    // The old value is put back rather than false, because this also runs inside SetEnvironment
    // through the combo box's signal. Clearing the flag there would let the rest of the filling
    // count as edits.
    const bool wasFilling = filling_;
    filling_ = true;
    // A font that is not in the list gives -1. The list then stays where it is, and the item keeps
    // its stored FontName.
    const int at = FontsComboBox->findText(platform::ui::toQt(item->FontName));
    if (at >= 0)
        FontsComboBox->setCurrentIndex(at);
    filling_ = wasFilling;
}

// Runs on each change of either field. At 0 minutes the seconds arrows start at 1 and a typed "0"
// becomes "1"; from 1 minute on, 0 seconds is allowed again, so that 1:00 can be set.
void TConfigForm::minutesSecondsChanged() {
    // Automatic clearing never takes less than a second.
    const bool noMinutes = MinutesUpDown->Position() == 0;
    SecondsUpDown->SetRange(noMinutes ? 1 : 0, 59);
    if (noMinutes && platform::trim(platform::ui::fromQt(SecondsEdit->text())) == "0")
        SecondsEdit->setText("1");
}

// Joins the two fields into seconds: 2 and 5 give 2 * 60 + 5 = 125. If either text is not a
// number, as when a field is blank, the result is 0.
int32_t TConfigForm::GetDelayAsSecs() const {
    bool minutesOk = false, secondsOk = false;
    const int minutes = MinutesEdit->text().trimmed().toInt(&minutesOk);
    const int seconds = SecondsEdit->text().trimmed().toInt(&secondsOk);
    return minutesOk && secondsOk ? minutes * 60 + seconds : 0;
}

// Checks the entries, stores them and returns whether the form may close. Both checks come before
// the first assignment, so a refused entry leaves the settings as they were and takes the user to
// the field concerned.
bool TConfigForm::ApplyAndOKCode() {
    // Apply is disabled when there is nothing to store, so OK can close the form without checking
    // or writing.
    if (!ApplyButton->isEnabled())
        return true;
    try {
        if (LogAlarmCheckBox->isChecked()) {
            const std::filesystem::path file(
                std::string(platform::trim(platform::ui::fromQt(AlarmLogEdit->text()))));
            std::error_code ec;
            // The folder must exist already, but the file need not. A path ending in a slash has
            // no file name and is refused, and so is a bare "alarm.log", whose parent path is
            // empty. The error_code form makes a failed lookup count as "not a directory" instead
            // of throwing.
            if (file.empty() || file.filename().empty() ||
                !std::filesystem::is_directory(file.parent_path(), ec)) {
                platform::ui::showInformation("If alarm messages are to be logged\n\rthen you must specify "
                                              "a\n\rvalid pathname and filename.",
                                              {}, this);
                PageControl->setCurrentIndex(1);
                AlarmLogEdit->setFocus();
                return false;
            }
        }
        if (platform::trim(platform::ui::fromQt(DefaultDirEdit->text())).empty()) {
            platform::ui::showInformation("A valid template pathname must be specified.", {}, this);
            PageControl->setCurrentIndex(2);
            DefaultDirEdit->setFocus();
            return false;
        }
        TApplicationSettings& s = context_.MainSettings();
        s.DefaultDirectory = platform::ui::fromQt(DefaultDirEdit->text());
        s.LogFile = platform::ui::fromQt(AlarmLogEdit->text());
        s.DisplayMessages = DisplayAlarmCheckBox->isChecked();
        s.AlarmScrollSpeed = ScrollSpeedUpDown->value();
        // Style and colours are taken over just when messages are displayed, since their controls
        // are disabled otherwise. Of the two colour pairs, the one for the selected style is
        // written.
        if (s.DisplayMessages) {
            s.AlarmScrollMessageLEDStyle = LEDRadio->isChecked();
            if (s.AlarmScrollMessageLEDStyle) {
                s.AlarmScrollBackPanelColour = previewBack_;
                s.AlarmScrollFontColour = previewFont_;
            } else {
                s.AlarmScrollPlainFontColour = previewFont_;
                s.AlarmScrollPlainBackPanelColour = previewBack_;
            }
        }
        s.LogMessages = LogAlarmCheckBox->isChecked();
        s.AutoClearMessages = AutoClearCheckBox->isChecked();
        s.AutoClearTime = GetDelayAsSecs();
        s.CustomColours = CustomColourTexts(customColours_);
        // Passes on every look, changed or not, under the same name it was read with in
        // SetEnvironment.
        for (const auto& [name, look] : items_)
            s.DefaultColours.UpdateColours(name, look);
        // Called once the new values are in the settings, so the receiver can read them from
        // there.
        if (OnSetAlarmState)
            OnSetAlarmState();
        s.RegistryManager(TApplicationSettings::kWrite);
        ApplyButton->setEnabled(false);
        return true;
    } catch (const std::exception& e) {
        // Returning false keeps the form open after OK, and Apply stays enabled if the failure
        // came before it was disabled, so the user can try again.
        context_.Exceptions().LogException("TConfigForm.ApplyAndOKCode", e.what());
        return false;
    }
}

// With automatic clearing ticked and messages present, asks before they are deleted; any answer
// but Yes ends here with nothing stored. With no messages, or with the box unticked, it goes
// straight to storing.
void TConfigForm::ApplyButtonClick() {
    TApplicationSettings& s = context_.MainSettings();
    if (!s.UserMessages.empty() && AutoClearCheckBox->isChecked()) {
        if (platform::ui::askYesNo("All the previous messages will be deleted",
                                   platform::ui::ModalResult::Yes, {},
                                   this) != platform::ui::ModalResult::Yes)
            return;
        // A set handler takes over the clearing completely; the list in the settings is emptied
        // directly just when there is none.
        if (OnClearUserMessages)
            OnClearUserMessages();
        else
            s.UserMessages.clear();
        if (OnSetAlarmState)
            OnSetAlarmState();
    }
    ApplyAndOKCode();
}

// Closes the form when storing succeeded or there was nothing to store. After a refused entry it
// stays open at the field to correct.
void TConfigForm::OKButtonClick() {
    if (ApplyAndOKCode())
        accept();
}

} // namespace wallboard
