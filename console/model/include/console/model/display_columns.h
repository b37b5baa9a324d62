// Display columns of the directory lists: the program-wide column lists (contact fields and
// number types), the columns each directory shows, and the secondary sort of each column.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/object.h"

namespace console {

// The width a column has in each of the lists that size their columns.
enum ColumnWidthSet : int { cwInternal = 0, cwExternal = 1, cwAlternateNumbers = 2 };

class TDisplayColumn : public TObject {
public:
    TDisplayColumn(int columnNumber, bool visible, bool shown, std::string secondaryName,
                   std::string fieldName, std::string name);

    bool Visible = false;
    std::string SecondaryName; // the configured secondary sort column's name
    std::string FieldName;
    std::string Name; // the column's fixed name
    uint8_t ColumnNumber = 0;
    bool Shown = false; // the column is in the visible list
    TDisplayColumn* SecondaryColumn = nullptr;
    std::string DisplayName; // the operator's name for the column; Name at creation
    // The downloaded contact property of the column's field, by reference (the property list
    // can be made again while the columns stay).
    std::string PropertyRef;
    std::array<int32_t, 3> Widths{};
};

// A list of columns. It owns them only when created owning (the program-wide lists); the
// settings' lists refer to columns of those.
class TCustomDisplayColumnList {
public:
    explicit TCustomDisplayColumnList(bool ownsColumns = false) : owns_(ownsColumns) {}
    virtual ~TCustomDisplayColumnList();
    TCustomDisplayColumnList(const TCustomDisplayColumnList&) = delete;
    TCustomDisplayColumnList& operator=(const TCustomDisplayColumnList&) = delete;

    int Count() const { return static_cast<int>(columns_.size()); }
    TDisplayColumn* Items(int index) const { return columns_.at(static_cast<size_t>(index)); }
    void Add(TDisplayColumn* column);
    int IndexOf(const TDisplayColumn* column) const;
    void Clear();

    // (contact panel width - 20) / count; 0 for an empty list. The width is the console
    // window's contact base panel (0 without a window).
    int DefaultColumnWidth() const;
    // The first column whose Name (DisplayName, FieldName), trimmed, equals `name` trimmed,
    // compared as directory texts; -1 or nullptr when none.
    int IndexOfName(std::string_view name) const;
    int IndexOfDisplayName(std::string_view name) const;
    int IndexOfFieldName(std::string_view fieldName) const;
    TDisplayColumn* FindByName(std::string_view name) const;
    TDisplayColumn* FindByDisplayName(std::string_view name) const;
    // "Name->DisplayName" (or a bare name, then both): the column named Name gets the display
    // name and its three widths reset to DefaultColumnWidth. False when no column has the name.
    bool SetColumnDisplayName(std::string_view text);
    // Sets the column's secondary sort column; an unknown secondary name gives "Last Name"
    // ("Company" for the "Last Name" column itself). False when the column or that fallback is missing.
    bool SetSortColumn(std::string_view name, std::string_view secondaryName);
    void RestoreSortColumns();

protected:
    std::vector<TDisplayColumn*> columns_;

private:
    bool owns_;
};

class TDisplayColumnList : public TCustomDisplayColumnList {
public:
    using TCustomDisplayColumnList::TCustomDisplayColumnList;
    // Appends; a Shown column also joins the visible columns.
    void AddColumn(TDisplayColumn* column);
    void RemoveVisibleColumn(int index);
    void ClearColumns();
    std::vector<TDisplayColumn*> VisibleColumns;
};

class TSecondarySortList : public TCustomDisplayColumnList {
public:
    using TCustomDisplayColumnList::TCustomDisplayColumnList;
    // The column number of the secondary column of the column with that number; 1 (last
    // name) when there is none.
    int GetSecondaryColumnNumber(int columnNumber) const;
};

} // namespace console
