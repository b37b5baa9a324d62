// The group choice of a page: the page groups offered, sorted by name; OK returns the one
// selected. Made, filled and shown modally by its opener for one choice. GUI (main) thread only.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace console {

class TCustomSearchList;
class TDirectoryDialogHost;
class TPageGroup;

class TSelectPageGroupForm : public QDialog {
public:
    explicit TSelectPageGroupForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    // One line per page group of the list (none: no lines); the first line is selected.
    void SetEnvironment(const TCustomSearchList* groups);
    // The group of the selected line, or nullptr.
    TPageGroup* SelectedGroup() const;

    void PageButtonClick();
    // The OK button follows the selection.
    void PageListViewClick();

    QTreeWidget* const PageListView;
    QPushButton* const PageButton;
    QPushButton* const CancelButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDirectoryDialogHost& host_;
};

} // namespace console
