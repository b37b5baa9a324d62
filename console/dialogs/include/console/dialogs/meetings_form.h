// The meetings dialog: a contact's meetings in a tree, one branch per day, with the details of
// the selected meeting; kept current by the calendar downloads and record changes while it is
// open. GUI (main) thread only.
#pragma once

#include <QDialog>

#include "console/dialogs/directory_dialog_host.h"
#include "console/model/window_services.h"
#include "platform/ui_views.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace console {

class TContactDetails;
class TMeeting;
class TProfile;
class TProfileMeeting;

class TMeetingsForm : public QDialog {
public:
    explicit TMeetingsForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    void SetEnvironment(TContactDetails* contact);
    void SetHelpJumps();
    // Rebuilds the tree from the shown contact's profile and selects the first meeting that has
    // not ended (the last when all have).
    void UpdateTreeView();
    void RemoveProfile(TProfile* profile);
    void RemoveMeeting(TMeeting* meeting);
    void UpdateMeeting(TMeeting* meeting);
    void AddProfileMeeting(TProfileMeeting* profileMeeting);
    TProfileMeeting* GetProfileMeeting(TMeeting* meeting) const;
    QTreeWidgetItem* GetNodeFromProfileMeeting(const TProfileMeeting* profileMeeting) const;
    // Shows the details of a line (none for a day line or no line).
    void MeetingsTreeViewChange(QTreeWidgetItem* node);
    // Arrow-key navigation from meeting to meeting across days; true when the key was handled.
    bool NewTreeViewWndProc(int key);
    void HelpButtonClick();

    // The model's hooks.
    void ClearProfileMeetings(TProfile* profile) { RemoveProfile(profile); }
    void UpdateProfileMeeting(TProfileMeeting* profileMeeting) { AddProfileMeeting(profileMeeting); }
    void RefreshMeetings() { UpdateTreeView(); }

    TContactDetails* Contact() const { return contact_; }
    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }
    void reject() override { CloseWith(ModalResult::mrCancel); }

    QGroupBox* const MeetingDetailsGroupBox;
    QLabel* const MeetingsLabel;
    platform::ui::TreeView* const MeetingsTreeView;
    QLineEdit* const SubjectEdit;
    QLineEdit* const LocationEdit;
    QLineEdit* const AttendanceEdit;
    QLineEdit* const StatusEdit;
    QCheckBox* const RecurringCheckBox;
    QGroupBox* const RecurringGroupBox;
    QLineEdit* const RecurrencePatternEdit;
    QPushButton* const CloseButton;
    QPushButton* const HelpButton;

private:
    TDirectoryDialogHost& host_;
    TContactDetails* contact_ = nullptr;
};

} // namespace console
