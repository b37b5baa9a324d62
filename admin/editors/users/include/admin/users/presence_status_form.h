// The presence status editor's view ("&Presence Management..."), over its controller
// (presence_status.h): the General page with the date style, the Status page with the list, its
// order buttons and the status details. A row dragged onto another swaps the two. See
// docs/admin.md "The editors". Main thread only.
#pragma once

#include <array>

#include "admin/editors/editor_view.h"
#include "admin/users/presence_status.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;

namespace admin {

class TPresenceStatusForm final : public TEditorView {
public:
    TPresenceStatusForm(TAdminContext& context, TViewHost& main);
    ~TPresenceStatusForm() override;
    bool FormInitialise() override;
    TPresenceStatusEditor& Editor() { return editor_; }

    platform::ui::PageControl *PMPageControl, *PresenceStatusSubPageControl;
    // General page.
    QRadioButton *EUStyleRadioButton, *USStyleRadioButton;
    QPushButton* DateFormatUpdateButton;
    // Status page.
    platform::ui::TableView* PresenceStatusListView;
    QToolButton *StatusMoveUpSpeedBtn, *StatusMoveDownSpeedBtn;
    QPushButton *PresenceStatusDeleteButton, *PresenceStatusUpdateButton, *StatusDeailsNewButton,
        *StatusDeailsUpdateButton;
    QGroupBox* StatusDetailsGroupBox;
    QLineEdit* StatusEdit;
    QCheckBox* DNDCheckBox;
    QComboBox *ExpiryDateComboBox, *ExpiryTimeComboBox, *AltNumberComboBox, *FreeFormatComboBox;

private:
    QWidget* buildGeneralPage();
    QWidget* buildStatusPage();
    void readFields() override;
    void showFields() override;
    int helpContext() const override;
    void edited();
    TPresenceStatusEditor editor_;
    bool newEntry_ = false;
};

} // namespace admin
