// The multi-valued parts of a contact as the contact dialog edits them: keyword and
// alternate-name lines (each with its own copy of the keyword), the removed entries that exist
// on the server, and the rows of the assistant and alternates lists (each with its own copy of
// the link). Qt-free: the dialogs show these lists and change them only through these types.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"

namespace console {
class TDisplayColumn;
class TCustomDisplayObject;
} // namespace console

namespace console::dialogs {

// A line of a keyword or alternate-name list: its text and its keyword (owned).
struct KeywordLine {
    std::string Text;
    std::unique_ptr<TKeyword> Keyword;
};
using KeywordLines = std::vector<KeywordLine>;
// Removed keywords that the server holds, to be deleted on saving (owned).
using KeywordBin = std::vector<std::unique_ptr<TKeyword>>;

// Inserts a line where a list sorted by text, ignoring case, keeps its order (after equal
// texts); returns its position.
int InsertSorted(KeywordLines& lines, KeywordLine line);
// The position of the first line other than `skip` whose text equals `text` ignoring case;
// -1 when there is none.
int FindLine(const KeywordLines& lines, std::string_view text, int skip = -1);
// A copy of a keyword for editing: same owner, property, sequence and item reference; the
// text (and so the item's value) set from it.
std::unique_ptr<TKeyword> CopyKeyword(const TKeyword& keyword, TContactDetails* owner);
// A keyword made in a dialog: no reference and no value, so that saving sends it.
std::unique_ptr<TKeyword> NewKeyword(TContactDetails* owner, TContactProperty* property,
                                     const std::string& text);
// Keeps a removed keyword for deletion when the server holds it; frees it otherwise.
void DiscardKeyword(std::unique_ptr<TKeyword> keyword, KeywordBin& deleted);

// A row of the assistant or alternates list: its cell texts and its link (owned).
struct AlternateRow {
    std::vector<std::string> Cells;
    std::unique_ptr<TAlternateContactDetails> Link;
};

// The rows of one list, the display column of each list column, the selected row and the item
// whose read-only test the list follows. `Changed` tells the list's view to redraw.
class AlternateRows {
public:
    std::vector<AlternateRow> Rows;
    std::vector<TDisplayColumn*> Columns;
    int Selected = -1;
    TContactItemDetails* Item = nullptr; // none for a new contact
    std::function<void()> Changed;

    int Count() const { return static_cast<int>(Rows.size()); }
    bool HasSelection() const { return Selected >= 0 && Selected < Count(); }
    bool LinksTo(const TContactDetails* contact) const;
    bool IsReadOnly() const { return Item && Item->IsReadOnly(); }
    // The cell texts of `source` for the list's columns (by each column's fixed name).
    std::vector<std::string> CellsOf(const TCustomDisplayObject& source) const;
    // Appends a row and selects it.
    void Append(std::unique_ptr<TAlternateContactDetails> link, std::vector<std::string> cells);
    // Takes the row out; the selection goes to the row now at that place, else the last row.
    std::unique_ptr<TAlternateContactDetails> Remove(int index);
    // Takes the row at `from` out and puts it in at `at` of the rows left (the end when `at`
    // is past them), selected: a drop puts it before the row then under the point.
    void Move(int from, int at);
    void NotifyChanged() const {
        if (Changed)
            Changed();
    }
};

// A copy of a link for editing: same kind, property, sequence, reference, value and linked
// contact.
std::unique_ptr<TAlternateContactDetails> CopyLink(const TAlternateContactDetails& link,
                                                   TContactDetails* owner, AlternateKind kind);

} // namespace console::dialogs
