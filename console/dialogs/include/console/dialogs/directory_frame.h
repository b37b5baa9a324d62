// The directory frame: a list of one contact's directory entries (its numbers, its assistant and
// its alternates) with sortable columns, its first column of pictures fixed; and the drawing of
// one entry line that the frame and the alternate numbers window share. GUI (main) thread only.
#pragma once

#include <QFrame>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/search_list.h"
#include "console/dialogs/directory_dialog_host.h"
#include "platform/ui_views.h"

class QPainter;

namespace console {

class TContactDetails;
class TCustomDisplayObject;
class TDisplayColumn;
class TDisplayColumnList;

// The pictures an entry line shows beside its state picture.
enum TEntryPictureFlags : uint8_t {
    epAlternates = 1,
    epMeeting = 2,
    epSecondary = 4,
    // An entry that is not internal shows its device picture in place of its state picture.
    epDeviceForExternal = 8,
};

// Which stored width the frame's columns take; the presence warning's use (3) takes none and
// puts the presence redirection and the internal number first.
enum class TDirectoryFrameMode : uint8_t {
    Internal = 0,
    External = 1,
    AlternateNumbers = 2,
    PresenceWarning = 3
};

// The number kind of an order-list entry by its fixed name ("Business 1" 4, "Business 2" 5,
// "Home" 2, "Mobile" 3, "Pager" 7, "Fax" 6); -1 for any other name.
int OrderEntryNumberKind(std::string_view name);

// The lines of a contact in the order of the setting "Alternate Numbers Display\Alternate Numbers
// Order": its assistant and alternates that have an internal entry, and its entries of the listed
// number kinds. `text` of each is the number a dial takes (the internal number as received for a
// link, the digits for a number of the contact).
struct TOrderedEntry {
    TCustomDisplayObject* entry;
    std::string text;
};
std::vector<TOrderedEntry> OrderedEntries(const TContactDetails& contact, const TDisplayColumnList& order);

// Drawing one entry line: its colours, its pictures from `x` at `top` (returns the x after the
// last), and a text cut with "..." inside a cell (6 pixels in from the left).
struct TEntryColours {
    QColor back, text;
};
TEntryColours EntryColours(const QWidget& list, bool selected, bool focused);
int DrawEntryPictures(QPainter& painter, const TDirectoryDialogHost& host, const TCustomDisplayObject& entry,
                      int x, int top, uint8_t flags);
void DrawEntryText(QPainter& painter, const QRect& cell, const std::string& text);
// A single-line text, vertically centred in `area`, cut with "..." at its end.
void DrawCutText(QPainter& painter, const QRect& area, const std::string& text);

class TDirectoryFrame : public QFrame {
public:
    explicit TDirectoryFrame(TDirectoryDialogHost& host, QWidget* parent = nullptr);
    ~TDirectoryFrame() override;

    // Builds the columns and, for a contact, the lines.
    void SetEnvironment(TContactDetails* contact, TDirectoryFrameMode mode, const TDisplayColumnList* columns,
                        uint8_t flags);
    // Rebuilds the lines of the contact, keeping the selected line's position.
    void UpdateScreen(TContactDetails* contact);

    // The text of a line's cell (column 0, the pictures, has none).
    std::string DirectoryListViewData(int row, int column) const;
    void DirectoryListViewColumnClick(int column);
    // The tip of a line: the hint of its entry (state, forwarding, presence, meetings).
    std::string DirectoryListViewInfoTip(int row) const;
    // Sorts the entries from low to high by their texts of the field.
    void QuickSort(const std::string& field, int low, int high, bool ascending);

    const std::vector<TCustomDisplayObject*>& Entries() const { return entries_; }
    // The entry of the selected line, or nullptr.
    TCustomDisplayObject* SelectedEntry() const;
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }
    uint8_t Flags() const { return flags_; }

    platform::ui::ReportView* const DirectoryListView;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Delegate;
    void headerColours();
    TDirectoryDialogHost& host_;
    std::vector<TCustomDisplayObject*> entries_; // not owned: the model's
    std::vector<const TDisplayColumn*> columns_; // the display column of list column i + 1
    bool sortAscending_ = true;
    int sortColumn_ = -1;
    TDirectoryFrameMode mode_ = TDirectoryFrameMode::Internal;
    uint8_t flags_ = 0;
    TCompareFunction compare_ = AnsiCompareText;
    std::minstd_rand random_;
};

} // namespace console
