// The hold dialog: the held notes and the person a call is held for, picked from the internal
// directory or typed. It edits the three texts its caller hands in and reads back; it sends
// nothing itself. Made once and reused for every hold. Main thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "platform/ui_header.h"
#include "platform/ui_list_box.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace console {

class TCustomSearchList;
class TDisplayObject;
class TFilterAlignEdit;

class THoldForm : public QDialog {
public:
    explicit THoldForm(QWidget* parent = nullptr);

    static constexpr int kHelpTopic = 75;
    // The outcomes in HoldResult.
    static constexpr int32_t kCancelled = -1, kConfirmed = 0, kCallGone = -2;
    // SortColumn: the directory's sort index of each order.
    static constexpr uint8_t kByFirstName = 0, kByLastName = 1, kByNumber = 5;

    uint8_t SortColumn = kByNumber;
    bool IsShowing = false;
    std::string HeldForName;
    std::string HeldForNumber;
    int32_t HoldResult = kCancelled;
    std::string HeldNotesText;

    void FormActivate();
    void FormClose();
    void PopulateInternalDirectoryList();
    void SetupMaximumColumnSizes();
    void OkBtnClick();
    void CancelBtnClick();
    void helpbtnClick();
    void IntFindEditBoxKeyUp(int key);
    void SortByClick(uint8_t column);
    void InternalExtensionsListClick();
    void InternalDirectoryHeaderControlSectionClick(int section);
    void InternalDirectoryHeaderControlSectionTrack(int section, int width, platform::ui::TrackState state);
    // Closes with `result` as the console does (kCallGone when the held call was cleared).
    void CloseWith(int32_t result);

    // The entry of the selected row, or none.
    TDisplayObject* SelectedEntry() const;

    QPlainTextEdit* HeldNotes = nullptr;
    TFilterAlignEdit* IntFindEditBox = nullptr;
    QRadioButton* IntSortByLastName = nullptr;
    QRadioButton* IntSortByFirstName = nullptr;
    QRadioButton* IntSortByNumber = nullptr;
    QWidget* DirectoryPanel = nullptr;
    platform::ui::HeaderControl* InternalDirectoryHeaderControl = nullptr;
    platform::ui::ListBox* InternalExtensionsList = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* helpbtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The sorted list of the internal directory's shown view for SortColumn (none without one).
    TCustomSearchList* sortedList() const;
    // The key of an entry for SortColumn.
    std::string keyOf(const TDisplayObject& entry) const;
    void drawRow(QPainter& painter, int index, const QRect& rect, platform::ui::ListItemState state);
};

} // namespace console
