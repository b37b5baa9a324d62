// The Preferences dialog: the server shown, the alarm-message settings (alarm log, alarm bar
// display, style, colours, scroll speed, automatic clearing) and the template settings (default
// folder, the default looks of the statistic items). Apply and OK validate, copy into the main
// settings, have the main window show the bar again and write the settings store. Main (GUI)
// thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wallboard/settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace wallboard {

class TWallboardContext;

class TConfigForm : public QDialog {
public:
    explicit TConfigForm(TWallboardContext& context, QWidget* parent = nullptr);
    void SetEnvironment();
    // Validates and applies; true when applied or nothing needed applying.
    bool ApplyAndOKCode();
    void ApplyButtonClick();
    void OKButtonClick();
    // Minutes and seconds texts as seconds; 0 when either is no number.
    int32_t GetDelayAsSecs() const;
    // The folder chosen in the directory selection dialog; empty on Cancel. Tests replace it.
    std::function<std::string(const std::string& start)> LaunchDirectorySelectionForm;
    // Runs after applying: the main window shows the alarm bar as the settings now say.
    std::function<void()> OnSetAlarmState;

    QTabWidget* PageControl;
    QLineEdit* QDXServerName;
    QLineEdit* QDXServerPort;
    QGroupBox* AlarmLogGroupBox;
    QCheckBox* LogAlarmCheckBox;
    QLineEdit* AlarmLogEdit;
    QPushButton* AlarmBrowseButton;
    QCheckBox* DisplayAlarmCheckBox;
    QGroupBox* AlarmScrollSpeedGroupBox;
    QLabel* ScrollSpeedLED;
    QCheckBox* AutoClearCheckBox;
    QLineEdit* MinutesEdit;
    QLineEdit* SecondsEdit;
    QRadioButton* LEDRadio;
    QRadioButton* PlainRadio;
    QSpinBox* ScrollSpeedUpDown;
    QPushButton* BackColButton;
    QPushButton* FontColButton;
    QPushButton* DefaultButton;
    QLineEdit* DefaultDirEdit;
    QPushButton* BrowseButton;
    QComboBox* ItemComboBox;
    QLabel* BackgroundColourPanel;
    QPushButton* BackGroundColourButton;
    QComboBox* FontsComboBox;
    QLabel* FontColourPanel;
    QPushButton* FontColourButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;
    QPushButton* HelpButton;

private:
    void enabling();
    void showPreview();
    void showItem();
    void loadStyle(bool led);
    void minutesSecondsChanged();
    TQStatSettings* currentItem();
    TWallboardContext& context_;
    // The preview's colours (0x00BBGGRR).
    int32_t previewBack_ = 0, previewFont_ = 0;
    // The item names in the list's order with the copies of their looks.
    std::vector<std::pair<std::string, TQStatSettings>> items_;
    bool filling_ = false;
};

} // namespace wallboard
