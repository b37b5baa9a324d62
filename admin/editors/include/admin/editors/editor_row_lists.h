// The list routines the editors' controllers share on their rows (TEditorRows) and the lists
// behind them (the messaging editor and the LDAP set-up): the record of a row, the rows filled in
// an order, reordered, and the rows chosen for removal. Header only, Qt-free; main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/editors/editor_rows.h"

namespace admin::row_lists {

// The record of `row` as its type; nullptr past the rows.
template <class T> T* ObjectAt(const TEditorRows& rows, int row) {
    return row >= 0 && row < rows.Count() ? static_cast<T*>(rows.Object(row)) : nullptr;
}

// The row to choose once `removed` is gone from a list that now holds `count`: the same place,
// or the last row; -1 when none is left.
inline int RowAfterRemoval(int removed, int count) {
    return count > 0 ? std::min(removed, count - 1) : -1;
}

// The records of a keyed list (Count and Items), in its order.
template <class List> auto ItemsOf(const List& list) {
    std::vector<decltype(list.Items(0))> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i));
    return out;
}

// The rows again: `records` ordered by `key` (records of one key as they stood), each with its
// cells.
template <class T, class Key, class Cells>
void FillSorted(TEditorRows& rows, std::vector<T*> records, Key key, Cells cells) {
    std::stable_sort(records.begin(), records.end(), [&key](T* a, T* b) { return key(a) < key(b); });
    rows.Clear();
    for (T* record : records)
        rows.Add(cells(record), record);
}

// Every cell of a row, in column order.
inline void SetCells(TEditorRows& rows, int row, const std::vector<std::string>& cells) {
    for (size_t c = 0; c < cells.size(); ++c)
        rows.SetCell(row, static_cast<int>(c), cells[c]);
}

// The rows' texts with their records, as `reorder` leaves them; the rows are filled again from
// them.
using RowCopies = std::vector<std::pair<std::vector<std::string>, void*>>;
inline void ReorderRows(TEditorRows& rows, const std::function<void(RowCopies&)>& reorder) {
    RowCopies all;
    for (int i = 0; i < rows.Count(); ++i) {
        std::vector<std::string> cells;
        for (int c = 0; c < rows.ColumnCount(); ++c)
            cells.push_back(rows.CellText(i, c));
        all.emplace_back(std::move(cells), rows.Object(i));
    }
    reorder(all);
    rows.Clear();
    for (auto& [cells, object] : all)
        rows.Add(std::move(cells), object);
}

// Exchanges the row of `object` with the one above or below it, texts and record together; false
// when it has no row there.
inline bool ExchangeRows(TEditorRows& rows, const void* object, bool up) {
    const int row = rows.RowOf(object);
    const int other = up ? row - 1 : row + 1;
    if (row < 0 || other < 0 || other >= rows.Count())
        return false;
    ReorderRows(rows, [&](RowCopies& all) {
        std::swap(all[static_cast<size_t>(row)], all[static_cast<size_t>(other)]);
    });
    return true;
}

// The chosen rows, each once, last first: removed in this order, every row still stands where it
// was chosen.
inline std::vector<int> RemovalOrder(std::vector<int> rows) {
    std::sort(rows.rbegin(), rows.rend());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace admin::row_lists
