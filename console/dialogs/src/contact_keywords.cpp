/*
 * Keeps the working copies behind the contact dialog: keyword lines in text order, and rows of
 * linked contacts with their selection. A copy carries the reference, sequence and value of the
 * item it came from, so that saving can tell what the operator changed. Entries taken out are
 * handed back to the caller or put in a bin if they have an item reference, from which saving
 * deletes them. AlternateRows moves Selected along with its rows.
 */
#include "console/dialogs/contact_keywords.h"

#include <algorithm>

#include "common/lists/search_list.h"
#include "console/model/display_columns.h"
#include "platform/text.h"

namespace console::dialogs {

// A text equal to lines already present goes after them. The result is the row of the new line,
// for the caller to select.
int InsertSorted(KeywordLines& lines, KeywordLine line) {
    auto at = std::upper_bound(
        lines.begin(), lines.end(), line.Text,
        [](const std::string& text, const KeywordLine& l) { return AnsiCompareText(text, l.Text) < 0; });
    // Taken before the insert, which can move the vector's storage and leave the iterator invalid.
    const int position = static_cast<int>(at - lines.begin());
    lines.insert(at, std::move(line));
    return position;
}

// A skip of -1 leaves no line out, as rows start at 0.
int FindLine(const KeywordLines& lines, std::string_view text, int skip) {
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (i != skip && platform::equalsIgnoreCase(lines[static_cast<size_t>(i)].Text, text))
            return i;
    return -1;
}

std::unique_ptr<TKeyword> CopyKeyword(const TKeyword& keyword, TContactDetails* owner) {
    auto copy = std::make_unique<TKeyword>(owner);
    copy->Item.Property = keyword.Item.Property;
    copy->Item.Sequence = keyword.Item.Sequence;
    copy->Item.ItemRef = keyword.Item.ItemRef;
    copy->Item.Value = keyword.Item.Value;
    copy->SetEditedText(keyword.Text());
    return copy;
}

std::unique_ptr<TKeyword> NewKeyword(TContactDetails* owner, TContactProperty* property,
                                     const std::string& text) {
    auto keyword = std::make_unique<TKeyword>(owner);
    keyword->Item.Property = property;
    keyword->SetEditedText(text); // no server value yet
    return keyword;
}

// A keyword without a reference is freed on return.
void DiscardKeyword(std::unique_ptr<TKeyword> keyword, KeywordBin& deleted) {
    if (keyword && !keyword->Item.ItemRef.empty())
        deleted.push_back(std::move(keyword));
}

bool AlternateRows::LinksTo(const TContactDetails* contact) const {
    return std::any_of(Rows.begin(), Rows.end(), [contact](const AlternateRow& r) {
        return r.Link && r.Link->LinkedContact == contact;
    });
}

std::vector<std::string> AlternateRows::CellsOf(const TCustomDisplayObject& source) const {
    std::vector<std::string> cells;
    cells.reserve(Columns.size());
    // A null column still gives a blank cell, so that cells and Columns keep the same positions.
    for (const TDisplayColumn* column : Columns)
        cells.push_back(column ? source.GetFieldValue(column->Name) : std::string());
    return cells;
}

void AlternateRows::Append(std::unique_ptr<TAlternateContactDetails> link, std::vector<std::string> cells) {
    Rows.push_back(AlternateRow{std::move(cells), std::move(link)});
    Selected = Count() - 1;
}

std::unique_ptr<TAlternateContactDetails> AlternateRows::Remove(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    std::unique_ptr<TAlternateContactDetails> link = std::move(Rows[static_cast<size_t>(index)].Link);
    Rows.erase(Rows.begin() + index);
    // With three rows and row 2 selected, removing row 2 selects row 1. Removing the only row
    // gives -1.
    if (Selected == index)
        Selected = index < Count() ? index : Count() - 1;
    else if (Selected > index)
        --Selected;
    return link;
}

void AlternateRows::Move(int from, int before) {
    if (from < 0 || from >= Count() || before < 0 || before > Count())
        return;
    AlternateRow row = std::move(Rows[static_cast<size_t>(from)]);
    Rows.erase(Rows.begin() + from);
    // Counted after the row is out: Move(0, 3) on three rows ends at row 2.
    before = std::min(before, Count());
    Rows.insert(Rows.begin() + before, std::move(row));
    Selected = before;
}

std::unique_ptr<TAlternateContactDetails> CopyLink(const TAlternateContactDetails& link,
                                                   TContactDetails* owner, AlternateKind kind) {
    auto copy = std::make_unique<TAlternateContactDetails>(owner, kind);
    copy->Item->Property = link.Item->Property;
    copy->Item->Sequence = link.Item->Sequence;
    copy->Item->ItemRef = link.Item->ItemRef;
    copy->Item->Value = link.Item->Value;
    // Both links point to the same contact.
    copy->LinkedContact = link.LinkedContact;
    return copy;
}

} // namespace console::dialogs
