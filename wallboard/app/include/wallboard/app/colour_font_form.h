// The panel menu's "&Fonts, Colours && Thresholds..." dialog: one panel's normal background,
// font and font colour and its alarm settings. Applying writes into the panel's item and runs
// its alarm check at once. Main (GUI) thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace wallboard {

class TQStatItem;
class TWindowProperties;

class TColourFontForm : public QDialog {
public:
    explicit TColourFontForm(QWidget* parent = nullptr);
    // The panel in `slot` of `model`; `name` is the queue's name or the user's login name.
    void SetEnvironment(TWindowProperties& model, int slot, const std::string& name);
    void BackgroundButtonClick();
    void FontColourButtonClick();
    void AlarmBackGroundColourButtonClick();
    void AlarmFontColourButtonClick();
    void OKButtonClick();
    void ApplyButtonClick();
    // Runs after a successful apply: the main window marks the template changed.
    std::function<void()> OnApplied;

    QTabWidget* PageControl;
    QLabel* CurrentColoursPanel;
    QPushButton* BackgroundButton;
    QComboBox* FontsComboBox;
    QPushButton* FontColourButton;
    QLabel* FontPanel;
    QLabel* AlarmBackgroundColourPanel;
    QPushButton* AlarmBackGroundColourButton;
    QLabel* AlarmFontColourPanel;
    QPushButton* AlarmFontColourButton;
    QLineEdit* ThresholdEdit;
    QSpinBox* ThresHours;
    QSpinBox* ThresMins;
    QSpinBox* ThresSec;
    QCheckBox* RaiseWarningCheckBox;
    QCheckBox* FlashCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;
    QPushButton* HelpButton;

private:
    bool apply();
    bool timeStatistic() const;
    void showLooks();
    bool pickColour(int32_t& colour);
    TWindowProperties* model_ = nullptr;
    int slot_ = -1;
    int32_t background_ = 0, fontColour_ = 0, alarmBackground_ = 0, alarmFontColour_ = 0;
    std::string fontName_;
};

} // namespace wallboard
