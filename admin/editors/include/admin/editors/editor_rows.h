// The rows an editor lists: texts by column and the record behind each row, Qt-free, told to
// their observers as the console's line lists are (console::TLineObserver), so that
// platform::ui::TableModel shows them. See docs/admin.md. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "common/lists/owning_line_list.h"

namespace admin {

class TEditorRows {
public:
    explicit TEditorRows(std::vector<std::string> headings) : headings_(std::move(headings)) {}
    ~TEditorRows();
    TEditorRows(const TEditorRows&) = delete;
    TEditorRows& operator=(const TEditorRows&) = delete;

    int Count() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return static_cast<int>(headings_.size()); }
    std::string Heading(int column) const { return headings_.at(static_cast<size_t>(column)); }
    std::string CellText(int row, int column) const;
    // The rows are edited by their editor only.
    bool SetCellText(int, int, const std::string&) { return false; }
    void* Object(int row) const { return rows_.at(static_cast<size_t>(row)).object; }
    // The row of the record; -1.
    int RowOf(const void* object) const;

    int Add(std::vector<std::string> cells, void* object);
    void SetCell(int row, int column, const std::string& text);
    void Remove(int row);
    void Clear();
    // Orders the rows by their first column's text, rows of one text as they stood.
    void SortByFirstColumn();
    // Orders the rows by the column's text, letter case ignored, ascending (1) or descending (-1);
    // rows that compare equal keep their order, and so does every row for direction 0 or a
    // column the rows do not have.
    void SortByColumn(int column, int direction);

    void AddObserver(console::TLineObserver* observer) { observers_.push_back(observer); }
    void RemoveObserver(console::TLineObserver* observer);

private:
    struct Row {
        std::vector<std::string> cells;
        void* object = nullptr;
    };
    template <class F> void notify(F f) {
        for (console::TLineObserver* o : observers_)
            f(o);
    }
    std::vector<std::string> headings_;
    std::vector<Row> rows_;
    std::vector<console::TLineObserver*> observers_;
};

} // namespace admin
