// Report-style list views, grids and tree views on Qt's model/view.
//
// ReportView holds rows of 8-bit cells with an object pointer each (not owned), or in owner-data
// mode asks a callback for the cells of the rows it shows. Columns may be hidden (zero width in
// the old windows). A selection change can be refused. GUI thread only.
#pragma once

#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <any>
#include <functional>
#include <string>
#include <vector>

class QKeyEvent;

namespace platform::ui {

struct ReportColumn {
    std::string caption;
    int width = 80;
    bool hidden = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int tag = 0;
};

class ReportView : public QTreeView {
public:
    explicit ReportView(const std::string& name, QWidget* parent = nullptr);
    ~ReportView() override;

    void setColumns(const std::vector<ReportColumn>& columns);
    int columnCount() const;
    const ReportColumn& column(int index) const;
    void setColumnCaption(int index, const std::string& caption);
    void setColumnHiddenState(int index, bool hidden);

    // Item mode.
    int addRow(const std::vector<std::string>& cells, void* object = nullptr);
    void insertRow(int row, const std::vector<std::string>& cells, void* object = nullptr);
    void removeRow(int row);
    void clearRows();
    void setCell(int row, int column, const std::string& text);
    void* rowObject(int row) const;
    int rowOfObject(const void* object) const;

    // Owner-data mode: the view holds only a row count and asks `cell` (and `object`) per row.
    void setOwnerData(std::function<std::string(int row, int column)> cell,
                      std::function<void*(int row)> object = {});
    void setRowCount(int rows); // owner-data mode; repaints everything
    void refreshRows();

    int rowCount() const;
    std::string cell(int row, int column) const;

    int selectedRow() const; // -1: none
    std::vector<int> selectedRows() const;
    void setSelectedRow(int row);

    // Refuse a change of the selected row by returning false.
    std::function<bool(int fromRow, int toRow)> onSelectionChanging;
    std::function<void(int row)> onSelectionChanged;
    std::function<void(int column)> onColumnClick;
    std::function<void(int row)> onDoubleClick;
    // Text of the tip for a row ("" for none).
    std::function<std::string(int row)> onInfoTip;
    // Colours of a row (Windows colour values $00BBGGRR, -1 for the default).
    std::function<void(int row, int64_t& textColour, int64_t& backColour)> onRowColours;
    std::function<bool(QKeyEvent&)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Model;
    class Selection;
    Model* model_;
};

// A grid of text cells. Columns may carry a drop-down list of choices or act as buttons.
class Grid : public QTableWidget {
public:
    explicit Grid(const std::string& name, QWidget* parent = nullptr);

    void setSize(int rows, int columns);
    void setCell(int row, int column, const std::string& text);
    std::string cell(int row, int column) const;
    void setCellColours(int row, int column, int64_t textColour, int64_t backColour);
    void setColumnCaption(int column, const std::string& caption);
    // Cells of `column` are edited with a drop-down of `choices`.
    void setComboColumn(int column, const std::vector<std::string>& choices);
    // Clicking a cell of `column` calls onButtonClick instead of editing it.
    void setButtonColumn(int column);

    std::function<bool(int row, int column)> onCanEdit;    // false refuses the edit
    std::function<bool(int row, int column)> onSelectCell; // false refuses the move
    std::function<void(int row, int column, const std::string& text)> onSetEditText;
    std::function<void(int row, int column)> onButtonClick;
    std::function<bool(QKeyEvent&)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    class ComboDelegate;
    std::vector<int> buttonColumns_;
    bool filling_ = false;
};

// A tree whose nodes carry an object pointer (not owned) and a picture.
class TreeView : public QTreeWidget {
public:
    explicit TreeView(const std::string& name, QWidget* parent = nullptr);

    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const std::string& text, void* data = nullptr,
                             int imageIndex = -1);
    static void* nodeData(const QTreeWidgetItem* node);
    template <class T> static T* nodeDataAs(const QTreeWidgetItem* node) {
        return static_cast<T*>(nodeData(node));
    }
    static std::string nodeText(const QTreeWidgetItem* node);
    QTreeWidgetItem* selectedNode() const { return currentItem(); }
    void setSelectedNode(QTreeWidgetItem* node);
    // Pictures by index for addNode.
    void setImages(const std::vector<QIcon>& images) { images_ = images; }

    std::function<void(QTreeWidgetItem* node)> onChange;
    std::function<bool(QKeyEvent&)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<QIcon> images_;
};

} // namespace platform::ui
