// The two presence frames: the read-only view of a contact's presence state, and the editing
// frame that checks the fields the chosen status requires and sends the change to the server.
// The status dialog shows both; the presence warning shows the read-only one.
// GUI (main) thread only.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "console/dialogs/directory_dialog_host.h"
#include "platform/clock.h"
#include "platform/ui_controls.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace console {

class TContactDetails;
class TDSKContactStatus;
class TDSKPresenceStatus;
class TFilterAlignEdit;

class TPresenceStatusROFrame : public QFrame {
public:
    explicit TPresenceStatusROFrame(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    // Shows a presence state; without one "AVAILABLE". A picture given goes into the image.
    void UpdateScreenDetails(const TSharedPicture* picture, TDSKContactStatus* state);
    void SetPicture(const TSharedPicture* picture);

    QLabel* const PresenceImage;
    QLabel* const PresenceRODNDLabel;
    QLabel* const PresenceROAvailableLabel;
    QLineEdit* const PresenceROStatusEdit;
    QLineEdit* const PresenceROCreatedEdit;
    QLineEdit* const PresenceROExpiryDateEdit;
    QLineEdit* const PresenceROExpiryTimeEdit;
    QLineEdit* const PresenceROAlternateNumberEdit;
    QPlainTextEdit* const PresenceRONotesMemo;
    // The row at the frame's bottom where its user puts buttons.
    QHBoxLayout* const ButtonRow;

private:
    TDirectoryDialogHost& host_;
};

class TPresenceStatusAmendFrame : public QFrame {
public:
    explicit TPresenceStatusAmendFrame(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    // Loads the contact's presence state for editing.
    void UpdateScreenDetails(const TSharedPicture* picture, TContactDetails* contact);
    void SetPicture(const TSharedPicture* picture);
    // A new status chosen: fresh fields, the status's rules applied.
    void PresenceAmendStatusComboBoxChange();
    void PresenceAmendExpiryDateDateTimePickerChange() { dateSet_ = true; }
    void PresenceAmendExpiryTimeDateTimePickerChange() { timeSet_ = true; }
    // Checks the fields the status requires; a failure is shown, its control gets the focus.
    bool ValidatePresenceStatus(const TDSKPresenceStatus* definition);
    // Validates and sends the change or the deletion; true when a request went to the server.
    bool UpdatePresenceChanges();

    // The chosen status, or nullptr for "Available".
    TDSKPresenceStatus* SelectedDefinition() const;
    TContactDetails* Contact() const { return contact_; }
    bool DateSet() const { return dateSet_; }
    bool TimeSet() const { return timeSet_; }
    // The expiry Apply would send: the date part when set plus the time part when set.
    platform::TDateTime ExpiryToSend() const;

    // Any change of the operator's to the status or a field, after the frame's own handling.
    std::function<void()> onChange;

    QLabel* const PresenceImage;
    QLabel* const PresenceRODNDLabel;
    QComboBox* const PresenceAmendStatusComboBox;
    platform::ui::DateTimePicker* const PresenceAmendExpiryDateDateTimePicker;
    platform::ui::DateTimePicker* const PresenceAmendExpiryTimeDateTimePicker;
    TFilterAlignEdit* const PresenceAmendAlternateNumberFilterAlignEdit;
    QPlainTextEdit* const PresenceAmendNotesMemo;
    QLabel* const ExpiryDateLabel;
    QLabel* const ExpiryTimeLabel;
    QLabel* const AlternateNumberLabel;
    QLabel* const NotesLabel;
    QLabel* const PresenceAmendRequiredLabel;
    QHBoxLayout* const ButtonRow;

private:
    void applyRule(const std::string& rule, QLabel* caption, QWidget* control);
    void changed();
    TDirectoryDialogHost& host_;
    TContactDetails* contact_ = nullptr;
    bool dateSet_ = false, timeSet_ = false;
    // Set while the frame fills its controls: their change handlers do nothing.
    bool filling_ = false;
};

} // namespace console
