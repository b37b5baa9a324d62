#include "console/model/display_columns.h"

#include <algorithm>

#include "common/lists/search_list.h"
#include "console/model/console_context.h"
#include "console/model/window_services.h"

namespace console {

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

template <class Field>
int indexOfBy(const std::vector<TDisplayColumn*>& columns, std::string_view text, Field f) {
    const std::string_view wanted = trimmed(text);
    for (size_t i = 0; i < columns.size(); ++i)
        if (AnsiCompareText(trimmed(columns[i]->*f), wanted) == 0)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TDisplayColumn::TDisplayColumn(int columnNumber, bool visible, bool shown, std::string secondaryName,
                               std::string fieldName, std::string name)
    : Visible(visible), SecondaryName(std::move(secondaryName)), FieldName(std::move(fieldName)),
      Name(std::move(name)), ColumnNumber(static_cast<uint8_t>(columnNumber)), Shown(shown),
      DisplayName(Name) {}

TCustomDisplayColumnList::~TCustomDisplayColumnList() {
    Clear();
}

void TCustomDisplayColumnList::Add(TDisplayColumn* column) {
    columns_.push_back(column);
}

int TCustomDisplayColumnList::IndexOf(const TDisplayColumn* column) const {
    auto it = std::find(columns_.begin(), columns_.end(), column);
    return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

void TCustomDisplayColumnList::Clear() {
    if (owns_)
        while (!columns_.empty()) {
            delete columns_.back();
            columns_.pop_back();
        }
    columns_.clear();
}

int TCustomDisplayColumnList::DefaultColumnWidth() const {
    if (columns_.empty())
        return 0;
    ConsoleWindow* w = consoleServices().window;
    const int panel = w ? w->PanelWidth(WindowPanel::ContactBasePanel) : 0;
    return (panel - 20) / Count();
}

int TCustomDisplayColumnList::IndexOfName(std::string_view name) const {
    return indexOfBy(columns_, name, &TDisplayColumn::Name);
}

int TCustomDisplayColumnList::IndexOfDisplayName(std::string_view name) const {
    return indexOfBy(columns_, name, &TDisplayColumn::DisplayName);
}

int TCustomDisplayColumnList::IndexOfFieldName(std::string_view fieldName) const {
    return indexOfBy(columns_, fieldName, &TDisplayColumn::FieldName);
}

TDisplayColumn* TCustomDisplayColumnList::FindByName(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : columns_[static_cast<size_t>(i)];
}

TDisplayColumn* TCustomDisplayColumnList::FindByDisplayName(std::string_view name) const {
    const int i = IndexOfDisplayName(name);
    return i < 0 ? nullptr : columns_[static_cast<size_t>(i)];
}

bool TCustomDisplayColumnList::SetColumnDisplayName(std::string_view text) {
    std::string_view name = text, displayName = text;
    if (const size_t arrow = text.find("->"); arrow != std::string_view::npos) {
        name = text.substr(0, arrow);
        displayName = text.substr(arrow + 2);
    }
    TDisplayColumn* column = FindByName(name);
    if (column == nullptr)
        return false;
    column->DisplayName = std::string(trimmed(displayName));
    column->Widths.fill(DefaultColumnWidth());
    return true;
}

bool TCustomDisplayColumnList::SetSortColumn(std::string_view name, std::string_view secondaryName) {
    if (trimmed(name).empty())
        return false;
    TDisplayColumn* column = FindByName(name);
    if (column == nullptr)
        return false;
    TDisplayColumn* secondary = FindByName(secondaryName);
    if (secondary == nullptr)
        secondary =
            FindByName(AnsiCompareText(trimmed(column->Name), "Last Name") == 0 ? "Company" : "Last Name");
    if (secondary == nullptr)
        return false;
    column->SecondaryColumn = secondary;
    return true;
}

void TCustomDisplayColumnList::RestoreSortColumns() {
    for (TDisplayColumn* c : columns_) {
        if (!trimmed(c->SecondaryName).empty())
            SetSortColumn(c->Name, c->SecondaryName);
        else
            SetSortColumn(c->Name,
                          AnsiCompareText(trimmed(c->Name), "Last Name") == 0 ? "Company" : "Last Name");
    }
}

void TDisplayColumnList::AddColumn(TDisplayColumn* column) {
    Add(column);
    if (column->Shown)
        VisibleColumns.push_back(column);
}

void TDisplayColumnList::RemoveVisibleColumn(int index) {
    const TDisplayColumn* column = Items(index);
    auto it = std::find(VisibleColumns.begin(), VisibleColumns.end(), column);
    if (it != VisibleColumns.end())
        VisibleColumns.erase(it);
}

void TDisplayColumnList::ClearColumns() {
    VisibleColumns.clear();
    Clear();
}

int TSecondarySortList::GetSecondaryColumnNumber(int columnNumber) const {
    for (const TDisplayColumn* c : columns_)
        if (c->ColumnNumber == columnNumber)
            return c->SecondaryColumn ? c->SecondaryColumn->ColumnNumber : 1;
    return 1;
}

} // namespace console
