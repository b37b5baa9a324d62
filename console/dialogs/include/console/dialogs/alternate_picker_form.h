// The choice of another internal contact as the edited contact's assistant or as one of its
// alternates: the internal directory with its search fields and sort. OK adds a row to the
// target list, or makes the selected row link to the chosen contact. Main thread only.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "console/dialogs/contact_keywords.h"

class QHeaderView;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace console {
class TCustomSearchList;
class TDisplayColumn;
class TDisplayObject;
class TObject;
class TFilterAlignEdit;
} // namespace console

namespace console::dialogs {

class TAlternatePickerForm : public QDialog {
public:
    explicit TAlternatePickerForm(QWidget* parent = nullptr);

    // The target group's display column, the kind of link made, the edited contact (none when
    // new), the list that gets the choice, both lists of the contact dialog, and add or replace.
    void SetEnvironment(TDisplayColumn* column, AlternateKind kind, TContactDetails* contact,
                        AlternateRows& target, AlternateRows& assistant, AlternateRows& alternates,
                        bool addMode);

    void SetupAlternateDirectorySort();
    void SetupAltSearchFields();
    void PopulateAlternateDirectoryList(const TCustomSearchList* list);
    void SearchEditChange(TFilterAlignEdit* edit);
    void AlternateDirectoryHeaderControlSectionClick(int section);
    void AlternateToggleContactsActionExecute();
    void AddButtonClick();
    TDisplayObject* SelectedEntry() const;
    // An entry taken out of the directory leaves the list.
    void RemoveDisplayObjectLine(const TObject* entry);

    QWidget* AltSearchBasePanel = nullptr;
    QWidget* ALTFilterActionToolBar = nullptr;
    QToolButton *AlternateToggleCallFilterAction = nullptr, *AlternateToggleContactsAction = nullptr;
    std::array<QLabel*, 6> SearchLabels{};
    std::array<TFilterAlignEdit*, 6> SearchEdits{};
    QTreeWidget* AlternateDirectoryListBox = nullptr;
    QPushButton *AddButton = nullptr, *CancelButton = nullptr;
    int CurrentSortIndex = 0; // First Name
    // The columns the list shows (the internal directory's).
    std::vector<TDisplayColumn*> Columns;
    std::vector<TDisplayObject*> Entries;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAddState();
    void markSortColumn();

    TDisplayColumn* column_ = nullptr;
    AlternateKind kind_ = AlternateKind::Alternate;
    TContactDetails* contact_ = nullptr;
    AlternateRows* target_ = nullptr;
    AlternateRows* assistant_ = nullptr;
    AlternateRows* alternates_ = nullptr;
    bool addMode_ = true;
    bool clearing_ = false;
};

} // namespace console::dialogs
