// The paging dialog: composes a page message from the predefined messages, the caller's name
// and company, an urgent flag and a free-format text, and sends it to a colleague or a page
// group (Page) or parks the call on the service queue with the message attached (Park/Page).
// Made, filled and shown modally by the main window for one page, then freed; its size is kept
// in the settings across showings. GUI (main) thread only.
#pragma once

#include <QDialog>

#include <memory>

#include "console/model/window_services.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace console {

class TCallDisplayObject;
class TCallObject;
class TDirectoryDialogHost;
class TXMLMsgPage;

class TPagingForm : public QDialog {
public:
    // FormCreate: the minimum size, and the size last stored.
    explicit TPagingForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);
    ~TPagingForm() override;

    // `line`: the selected current-call line or none; `target`: a directory entry
    // (TCustomDisplayObject) or a TPageGroup.
    void SetEnvironment(TCallDisplayObject* line, TObject* target, bool groupPage);
    // The message the node's item makes (owned by the caller); none for a node without an item.
    std::unique_ptr<TXMLMsgPage> GetPageMessage(QTreeWidgetItem* node) const;

    void PageButtonClick();
    void ParkButtonClick();
    void SelectGroupButtonClick();
    void SetButtonStates();

    TCallObject* Call() const { return call_; }
    // The target the dialog was opened for, and the one ToEdit shows (its Tag): the group
    // chosen through "Select Group" replaces the latter.
    TObject* Target() const { return target_; }
    TObject* ToEditTag() const { return toTag_; }
    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }

    QLineEdit* const ToEdit;
    QPushButton* const SelectGroupButton;
    QGroupBox* const PageMessageGroupBox;
    QLineEdit* const NameEdit;
    QLineEdit* const CompanyEdit;
    QCheckBox* const UrgentCheckBox;
    QTreeWidget* const MessagesTreeView;
    QPlainTextEdit* const FreeFormatMsgMemo;
    QPushButton* const ParkButton;
    QPushButton* const PageButton;
    QPushButton* const CancelButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void treeChanged(QTreeWidgetItem* node);
    void treeDoubleClick();
    // The tree keeps Tab and Shift+Tab while there is another message item to go to.
    bool treeTab(bool back);
    void memoChanged();

    TDirectoryDialogHost& host_;
    TObject* target_ = nullptr;
    bool creating_ = false;
    int minimumHeight_ = 350, minimumWidth_ = 0;
    TCallObject* call_ = nullptr;
    TObject* toTag_ = nullptr;
};

} // namespace console
