/*
 * Edits the colours, font and alarm threshold of one panel of a window model. SetEnvironment has
 * to come first: it copies the item's settings into members and controls, and the user's changes
 * touch only these copies and enable Apply. apply writes the whole set back, has the alarm judged
 * again and reports the changed line, which redraws the panel in its window. Cancel drops whatever
 * was not applied.
 */
#include "wallboard/app/colour_font_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "platform/text.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"
#include "wallboard/alarms.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/settings.h"
#include "wallboard/window_models.h"

namespace wallboard {

namespace {

QLabel* colourPanel(const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    // Without this the label would not fill itself with the palette's window colour, and paint
    // could not show a background.
    l->setAutoFillBackground(true);
    l->setMinimumHeight(40);
    return l;
}

// Shows a background, text colour and font on a sample label. An empty font name keeps the label's
// present family.
void paint(QLabel* label, int32_t background, int32_t text, const std::string& font) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, platform::ui::toQColor(static_cast<uint32_t>(background)));
    p.setColor(QPalette::WindowText, platform::ui::toQColor(static_cast<uint32_t>(text)));
    label->setPalette(p);
    QFont f = label->font();
    if (!font.empty())
        f.setFamily(platform::ui::toQt(font));
    label->setFont(f);
}

QSpinBox* timeBox(int most, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, most);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

TColourFontForm::TColourFontForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TColourFontForm");
    setWindowTitle("Fonts, Colours And Thresholds");
    setProperty("helpContext", 24);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    auto* fonts = new QWidget;
    auto* fontsLayout = new QVBoxLayout(fonts);
    auto* scheme = new QGroupBox(" Colour Scheme ", fonts);
    auto* schemeLayout = new QHBoxLayout(scheme);
    CurrentColoursPanel = colourPanel("Font", scheme);
    BackgroundButton = new QPushButton("Colour", scheme);
    schemeLayout->addWidget(CurrentColoursPanel, 1);
    schemeLayout->addWidget(BackgroundButton);
    fontsLayout->addWidget(scheme);
    auto* fontGroup = new QGroupBox(" Font ", fonts);
    auto* fontLayout = new QGridLayout(fontGroup);
    FontsComboBox = new QComboBox(fontGroup);
    FontsComboBox->setObjectName("FontsComboBox");
    FontColourButton = new QPushButton("Colour", fontGroup);
    FontPanel = colourPanel("AaBbCcDdEe1234567", fontGroup);
    fontLayout->addWidget(FontsComboBox, 0, 0);
    fontLayout->addWidget(FontColourButton, 0, 1);
    fontLayout->addWidget(FontPanel, 1, 0, 1, 2);
    fontsLayout->addWidget(fontGroup);
    PageControl->addTab(fonts, "Fonts And Colours");

    auto* alarms = new QWidget;
    auto* alarmsLayout = new QVBoxLayout(alarms);
    auto* settings = new QGroupBox(" Alarm Settings ", alarms);
    auto* grid = new QGridLayout(settings);
    AlarmBackgroundColourPanel = colourPanel("Background", settings);
    AlarmBackGroundColourButton = new QPushButton("Change", settings);
    AlarmFontColourPanel = colourPanel("Font Colour", settings);
    AlarmFontColourButton = new QPushButton("Change", settings);
    grid->addWidget(new QLabel("Background Colour: ", settings), 0, 0);
    grid->addWidget(AlarmBackgroundColourPanel, 0, 1, 1, 5);
    grid->addWidget(AlarmBackGroundColourButton, 0, 6);
    grid->addWidget(new QLabel("Font Colour: ", settings), 1, 0);
    grid->addWidget(AlarmFontColourPanel, 1, 1, 1, 5);
    grid->addWidget(AlarmFontColourButton, 1, 6);
    grid->addWidget(new QLabel("Threshold: ", settings), 2, 0);
    ThresholdEdit = new QLineEdit(settings);
    ThresholdEdit->setObjectName("ThresholdEdit");
    // Digits only (and backspace, which the validator leaves alone).
    ThresholdEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ThresholdEdit));
    grid->addWidget(ThresholdEdit, 2, 1, 1, 6);
    // The limits allow at most 24:59:59, which is 89999 seconds.
    ThresHours = timeBox(24, settings);
    ThresMins = timeBox(59, settings);
    ThresSec = timeBox(59, settings);
    // Boxes and captions alternate over columns 1 to 6, the same columns that the colour samples
    // with their buttons and the threshold field span above.
    int column = 1;
    for (auto [box, label] :
         {std::pair{ThresHours, "Hours"}, std::pair{ThresMins, "Minutes"}, std::pair{ThresSec, "Seconds"}}) {
        box->setObjectName(QString("Thres") + label);
        auto* caption = new QLabel(label, settings);
        // SetEnvironment finds the captions by these names to hide them together with the boxes.
        caption->setObjectName(QString(label) + "Label");
        grid->addWidget(box, 3, column++);
        grid->addWidget(caption, 3, column++);
    }
    RaiseWarningCheckBox = new QCheckBox("Raise Warning When Threshold Exceeded", settings);
    FlashCheckBox = new QCheckBox("Flash On Warning", settings);
    grid->addWidget(RaiseWarningCheckBox, 4, 0, 1, 7);
    grid->addWidget(FlashCheckBox, 5, 0, 1, 7);
    alarmsLayout->addWidget(settings);
    PageControl->addTab(alarms, "Alarm Thresholds");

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

    // The help of the controls (F1 reads the nearest one), and of the Help button by page.
    const std::pair<QObject*, int> contexts[] = {{fonts, 20},         {scheme, 33},
                                                 {fontGroup, 32},     {alarms, 29},
                                                 {ThresholdEdit, 37}, {RaiseWarningCheckBox, 38},
                                                 {FlashCheckBox, 39}};
    for (const auto& [object, context] : contexts)
        object->setProperty("helpContext", context);
    for (QWidget* w : {static_cast<QWidget*>(AlarmBackgroundColourPanel),
                       static_cast<QWidget*>(AlarmBackGroundColourButton)})
        w->setProperty("helpContext", 31);
    for (QWidget* w :
         {static_cast<QWidget*>(AlarmFontColourPanel), static_cast<QWidget*>(AlarmFontColourButton)})
        w->setProperty("helpContext", 34);
    connect(HelpButton, &QPushButton::clicked, this,
            [this, fonts] { ShowHelp(PageControl->currentWidget() == fonts ? 20 : 29, this); });

    // Shared by the controls' signals. SetEnvironment blocks these signals while it fills the
    // controls, so loading does not count as a change.
    auto changed = [this] { ApplyButton->setEnabled(true); };
    connect(BackgroundButton, &QPushButton::clicked, this, [this] { BackgroundButtonClick(); });
    connect(FontColourButton, &QPushButton::clicked, this, [this] { FontColourButtonClick(); });
    connect(AlarmBackGroundColourButton, &QPushButton::clicked, this,
            [this] { AlarmBackGroundColourButtonClick(); });
    connect(AlarmFontColourButton, &QPushButton::clicked, this, [this] { AlarmFontColourButtonClick(); });
    connect(FontsComboBox, &QComboBox::currentTextChanged, this, [this, changed](const QString& family) {
        fontName_ = platform::ui::fromQt(family);
        showLooks();
        changed();
    });
    // Flashing can be set only while warnings are on. Its tick is kept when the box is disabled,
    // and apply stores it as it stands.
    connect(RaiseWarningCheckBox, &QCheckBox::toggled, this, [this, changed](bool on) {
        FlashCheckBox->setEnabled(on);
        changed();
    });
    connect(FlashCheckBox, &QCheckBox::toggled, this, changed);
    connect(ThresholdEdit, &QLineEdit::textChanged, this, [this, changed](const QString& text) {
        // An emptied field becomes 0 at once, so there is always a number to read. setText fires
        // this signal again, but with 0 in the field the second call goes no deeper.
        if (text.trimmed().isEmpty())
            ThresholdEdit->setText("0");
        changed();
    });
    for (QSpinBox* box : {ThresHours, ThresMins, ThresSec})
        connect(box, &QSpinBox::valueChanged, this, changed);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(297, 255);
}

// Redraws the four samples from the working copies, so the user sees a choice before the model has
// it.
void TColourFontForm::showLooks() {
    paint(CurrentColoursPanel, background_, fontColour_, fontName_);
    // The font sample uses the dialog's own background and black text, so it shows the family
    // alone; the mask drops the alpha byte of the palette colour.
    paint(FontPanel, palette().color(QPalette::Window).rgb() & 0xFFFFFF, 0, fontName_);
    paint(AlarmBackgroundColourPanel, alarmBackground_, 0, {});
    paint(AlarmFontColourPanel, alarmBackground_, alarmFontColour_, fontName_);
}

// Takes a statistic for a time when its displayed value contains a colon: 00:01:30 is a time, 12
// is a count. The answer selects between the three boxes and the plain field, both when loading
// and when applying.
bool TColourFontForm::timeStatistic() const {
    return model_ && model_->Panel(slot_).ItemValue().find(':') != std::string::npos;
}

// Loads one slot of the model. The model is kept by pointer and must stay alive until the dialog
// is done with it.
void TColourFontForm::SetEnvironment(TWindowProperties& model, int slot, const std::string& name) {
    {
        // Set first, because timeStatistic reads both further down.
        model_ = &model;
        slot_ = slot;
        customColours_ = CustomColoursFromTexts(model.Engine().Settings().CustomColours);
        const TQStatItem& p = model.Panel(slot);
        setWindowTitle(platform::ui::toQt(name + " - [" + std::string(p.Title) + "]"));
        // The normal colours are read rather than the current ones, which on a panel in alarm can
        // be the alarm's.
        background_ = p.NormalBackgroundColour;
        fontColour_ = p.NormalFontColour;
        fontName_ = p.FontName;
        alarmBackground_ = p.PanelAlarmSettings.BackgroundColour;
        alarmFontColour_ = p.PanelAlarmSettings.AlarmFontColour;
        const std::string font = fontName_;
        // Filling the list changes its current text, and the handler of that signal would
        // overwrite fontName_ with the first family.
        const QSignalBlocker quiet(FontsComboBox);
        FontsComboBox->clear();
        FontsComboBox->addItems(QFontDatabase::families());
        // When the stored font is not installed, the list shows its first entry but fontName_
        // keeps the stored name until the user picks another.
        const int at = FontsComboBox->findText(platform::ui::toQt(font));
        if (at >= 0)
            FontsComboBox->setCurrentIndex(at);
        else if (!font.empty())
            FontsComboBox->setCurrentIndex(0);
        showLooks();
        {
            const QSignalBlocker a(RaiseWarningCheckBox), b(FlashCheckBox);
            RaiseWarningCheckBox->setChecked(p.PanelAlarmSettings.RaiseWarning);
            FlashCheckBox->setChecked(p.PanelAlarmSettings.FlashOnWarning);
            // Set by hand, since the blocked signal cannot do it here.
            FlashCheckBox->setEnabled(p.PanelAlarmSettings.RaiseWarning);
        }
        const int32_t threshold = p.PanelAlarmSettings.Threshold;
        const bool time = timeStatistic();
        ThresholdEdit->setVisible(!time);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ThresHours, ThresMins, ThresSec, findChild<QLabel*>("HoursLabel"),
                 findChild<QLabel*>("MinutesLabel"), findChild<QLabel*>("SecondsLabel")})
            if (w)
                w->setVisible(time);
        {
            const QSignalBlocker a(ThresholdEdit), b(ThresHours), c(ThresMins), d(ThresSec);
            if (time) {
                // A time is stored in seconds: 3725 is shown as 1 hour, 2 minutes (125 / 60) and 5
                // seconds.
                ThresHours->setValue(threshold / 3600);
                ThresMins->setValue(threshold % 3600 / 60);
                ThresSec->setValue(threshold % 60);
            } else {
                ThresholdEdit->setText(QString::number(threshold));
            }
        }
        PageControl->setCurrentIndex(0);
        // Comes last, so the dialog opens with nothing to apply.
        ApplyButton->setEnabled(false);
    }
}

// Lets the user choose a new value for one of the working colours, passed by reference. False
// means the choice was cancelled and the colour is unchanged.
bool TColourFontForm::pickColour(int32_t& colour) {
    platform::ui::ColourRequest request;
    request.initial = static_cast<uint32_t>(colour);
    request.customColours = customColours_;
    request.parent = this;
    const std::optional<uint32_t> chosen = platform::ui::chooseColour(request);
    // Taken over even when no colour was chosen, so custom colours mixed in one visit are offered
    // in the next.
    customColours_ = request.customColours;
    if (!chosen)
        return false;
    colour = static_cast<int32_t>(*chosen);
    showLooks();
    ApplyButton->setEnabled(true);
    return true;
}

// The four buttons differ only in the working colour they pass; pickColour redraws the samples and
// enables Apply.
void TColourFontForm::BackgroundButtonClick() {
    pickColour(background_);
}
void TColourFontForm::FontColourButtonClick() {
    pickColour(fontColour_);
}
void TColourFontForm::AlarmBackGroundColourButtonClick() {
    pickColour(alarmBackground_);
}
void TColourFontForm::AlarmFontColourButtonClick() {
    pickColour(alarmFontColour_);
}

// Writes every setting back, changed or not. False only when no model was ever set.
bool TColourFontForm::apply() {
    if (!model_)
        return false;
    TQStatItem& p = model_->Panel(slot_);
    // Both the current look and the Normal fields are set: the first changes the panel now, the
    // second is what SetEnvironment loads the next time.
    p.SetBackgroundColour(background_);
    p.NormalBackgroundColour = background_;
    p.SetFont(fontName_, fontColour_);
    p.NormalFontName = fontName_;
    p.NormalFontColour = fontColour_;
    TAlarmSettings& alarm = p.PanelAlarmSettings;
    alarm.AlarmFontColour = alarmFontColour_;
    alarm.AlarmFont = {fontName_, alarmFontColour_};
    alarm.BackgroundColour = alarmBackground_;
    // The reverse of the split made when loading: 1, 2 and 5 give 3600 + 120 + 5 = 3725. A plain
    // number is read as 64 bits and capped, so 3000000000 becomes 2147483647 instead of wrapping
    // in the cast.
    if (timeStatistic())
        alarm.Threshold = ThresHours->value() * 3600 + ThresMins->value() * 60 + ThresSec->value();
    else
        alarm.Threshold =
            static_cast<int32_t>(std::min<long long>(ThresholdEdit->text().toLongLong(), INT32_MAX));
    alarm.RaiseWarning = RaiseWarningCheckBox->isChecked();
    alarm.FlashOnWarning = FlashCheckBox->isChecked();
    // Has to follow the assignments above, because the alarm is judged by the threshold and
    // switches just stored.
    if (p.ValidateAlarm()) {
        p.AlarmChanged = true;
        model_->ProcessAlarmChange(p);
    } else if (p.AlarmRaised) {
        // SetFont above gave the panel its normal font colour. A panel that stays in alarm gets
        // the alarm's font colour back here.
        p.SetFont(fontName_, alarmFontColour_);
    }
    // Observers know lines, not slots, hence the translation. TDataWindow answers this call in
    // LineChanged by drawing the panel again.
    model_->StatList.Changed(model_->LineOf(slot_));
    if (OnApplied)
        OnApplied();
    return true;
}

// Applies even when Apply is disabled, which just writes the same values again, and closes only if
// that worked.
void TColourFontForm::OKButtonClick() {
    if (apply())
        accept();
}

void TColourFontForm::ApplyButtonClick() {
    if (!ApplyButton->isEnabled())
        return; // applied already: nothing changed since
    // Disabled until the next edit, which enables it again through the controls' signals or
    // pickColour.
    if (apply())
        ApplyButton->setEnabled(false);
}

} // namespace wallboard
