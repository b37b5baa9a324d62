// The box dialogs of the voice-script editor: TNewBoxForm asks the name and kind of a new box,
// TDecisionBoxForm edits a decision box (twelve key rows, the invalid-digit branch, the
// time-out), TMessageBoxForm a message box and its follow-on action. Nothing reaches the script
// before OK: the edits live in the controls, and the boxes made with a row's "New" live in the
// dialog until OK hands them to the script (Cancel destroys them). See docs/admin.md "The voice
// editor". Main thread only.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "admin/voice/voice_script.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

// What the dialogs read of the host: the program's version text and whether devices are
// telephone numbers ("Device Numbers").
struct TBoxDialogEnvironment {
    std::string Version;
    bool DeviceNumbers = false;
};

class TNewBoxForm final : public QDialog {
public:
    explicit TNewBoxForm(QWidget* parent = nullptr);
    void SetEnvironment(const TScript& script);
    void OKButtonClick();

    QGroupBox* GroupBox;
    QLineEdit* BoxNameEdit;
    QComboBox* TypeComboBox;
    QPushButton *OKButton, *CancelButton;

private:
    const TScript* script_ = nullptr;
};

// One row of a box dialog: its action, details and "New" controls.
struct TActionRowControls {
    QComboBox* Action = nullptr;
    QComboBox* Details = nullptr;
    QPushButton* New = nullptr;
    std::string Name; // "Tone 1", "Invalid Digits", "Time Out", "Follow on"
    // An agent transfer whose agent is not in the list is kept as read until the row is edited.
    bool KeepsUnknown = false;
    TAction Kept;
};

// What the two box dialogs share: the general group, the rows' choice handling, the created
// boxes.
class TBoxDialog : public QDialog {
public:
    // The warnings of the opening (an unknown agent kept), for the caller to show.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    QLineEdit *BoxNameEdit, *BoxTypeEdit, *BoxDescriptionEdit;
    QComboBox* SoundFileComboBox;
    QPushButton *OKButton, *CancelButton, *helpbtn;

protected:
    TBoxDialog(QWidget* parent, const TBoxDialogEnvironment& environment);
    QGroupBox* buildGeneral(const char* type);
    void setUp(TCustomBox& box, TScript& script);
    QComboBox* actionCombo(const std::string& name);
    TActionRowControls& addRow(const std::string& prefix, const std::string& rowName);
    void fillMessages(QComboBox& combo, const std::string& ref);
    // The row's choice changed (ActionsComboBoxChange, FollowOnActionComboBoxChange).
    void populateDetailItems(TActionRowControls& row, bool newEnabled);
    void showAction(TActionRowControls& row, const TAction& action, bool agentMissingIsNone);
    void refillGotoRow(TActionRowControls& row, const std::vector<std::string>& names);
    // False with the row's message shown; `has` tells whether the row has an action.
    bool validateRow(TActionRowControls& row, bool& has);
    void writeRow(const TActionRowControls& row, TAction& action) const;
    // A new target box through TNewBoxForm; its name, empty when cancelled.
    std::string newTarget();
    bool validateGeneral();
    void takeGeneral();
    void boxNameEntered();
    void handCreatedBoxes();

    TBoxDialogEnvironment environment_;
    TCustomBox* box_ = nullptr;
    TScript* script_ = nullptr;
    std::vector<std::string> boxNames_; // sorted
    std::string enteredName_;
    std::vector<std::unique_ptr<TDecisionBox>> newDecisionBoxes_;
    std::vector<std::unique_ptr<TMessageBox>> newMessageBoxes_;
    std::vector<std::unique_ptr<TActionRowControls>> rows_;
    std::vector<std::string> warnings_;
    bool filling_ = false;
    // The name edit's focus watch; the dialogs delete it first, so it never calls a part gone.
    QObject* focusWatch_ = nullptr;
};

class TDecisionBoxForm final : public TBoxDialog {
public:
    explicit TDecisionBoxForm(const TBoxDialogEnvironment& environment, QWidget* parent = nullptr);
    ~TDecisionBoxForm() override { delete focusWatch_; }
    void SetEnvironment(TDecisionBox& box, TScript& script);
    void OKButtonClick();
    bool ValidateForm();
    void UpdateObjects();
    // The row of a key "1"-"9", "0", "*", "#".
    TActionRowControls& Row(char key);
    TActionRowControls& InvalidDigitsRow() { return *invalid_; }
    TActionRowControls& TimeOutRow() { return *timeOut_; }
    int MaxRetriesPosition() const { return retries_; }
    int TimeOutSecondsPosition() const { return seconds_; }

    QLineEdit *MaxRetriesEdit, *TimeOutSecondsEdit;
    QComboBox* InvalidDigitMessageComboBox;
    QLabel *InvalidDigitsMessageLabel, *TimeOutActionLabel, *TimeOutDetailsLabel;
    QGroupBox *DigitOptionsGroup, *InvalidDigitsGroup, *TimeOutGroup;

private:
    void populateDetailComboBoxes();
    void MaxRetriesEditChange();
    void TimeOutSecondsEditChange();
    void enableTimeOut();
    void BoxNameEditExit();
    void GenericNewButtonClick(TActionRowControls& row);
    TDecisionBox* decision() const { return static_cast<TDecisionBox*>(box_); }

    std::vector<TActionRowControls*> keys_;
    TActionRowControls *invalid_ = nullptr, *timeOut_ = nullptr;
    int retries_ = 0, seconds_ = 10;
};

class TMessageBoxForm final : public TBoxDialog {
public:
    explicit TMessageBoxForm(const TBoxDialogEnvironment& environment, QWidget* parent = nullptr);
    ~TMessageBoxForm() override { delete focusWatch_; }
    void SetEnvironment(TMessageBox& box, TScript& script);
    void OKButtonClick();
    bool ValidateForm();
    void UpdateObjects();
    TActionRowControls& FollowOnRow() { return *followOn_; }

private:
    void BoxNameEditExit();
    void FollowOnNewButtonClick();
    TMessageBox* message() const { return static_cast<TMessageBox*>(box_); }
    TActionRowControls* followOn_ = nullptr;
};

} // namespace admin
