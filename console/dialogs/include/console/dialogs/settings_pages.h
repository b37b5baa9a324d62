// The own controls of the settings dialog's pages: the list boxes that drag their items to one
// another, and the two grids' models and delegates (queue colours, secondary sorts). The
// models hold no data of their own: each cell is asked of the dialog's lists when shown.
// Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

#include "platform/ui_list_box.h"

namespace console {

class TOperatorSettingsForm;

// A list box of the settings pages: its items carry columns (not owned); it starts a drag of
// its items by itself and offers the drops it gets to the dialog.
class TSettingsListBox : public platform::ui::ListBox {
public:
    TSettingsListBox(const std::string& name, bool multiSelect, bool sorted, QWidget* parent = nullptr);

    bool sorted() const { return sorted_; }
    // Appends, or in a sorted list inserts by the text; returns the index.
    int addColumnItem(const std::string& text, void* column);

    // Whether the list takes a drag from `source` at a point of its viewport, and the drop.
    std::function<bool(platform::ui::ListBox* source, QPoint pos)> onDragOver;
    std::function<void(platform::ui::ListBox* source, QPoint pos)> onDragDrop;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    platform::ui::ListBox* dragSource() const;
    bool sorted_;
    QPoint pressPos_;
    bool pressed_ = false;
};

// Queued Calls: one row per queue of the queue list, the queue's name and its pending colour.
class TQueueColourModel : public QAbstractTableModel {
public:
    explicit TQueueColourModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // No cell is edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The rows follow the queue list again.
    void refresh();
};

// Paints the colour column in the colour the dialog gives for the row, with a button at its
// right end that picks another.
class TQueueColourDelegate : public QStyledItemDelegate {
public:
    TQueueColourDelegate(TOperatorSettingsForm& form, QObject* parent)
        : QStyledItemDelegate(parent), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TOperatorSettingsForm& form_;
};

// Secondary Sort: one row per working entry, its display text and that of its secondary sort
// column; the second column is picked from a drop-down.
class TSecondarySortModel : public QAbstractTableModel {
public:
    TSecondarySortModel(TOperatorSettingsForm& form, QObject* parent)
        : QAbstractTableModel(parent), form_(form) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A picked display text goes to the dialog.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void refresh();

private:
    TOperatorSettingsForm& form_;
};

// The drop-down of the secondary sort column: the other entries in list order, six rows shown,
// completing what the user types.
class TSecondarySortDelegate : public QStyledItemDelegate {
public:
    TSecondarySortDelegate(TOperatorSettingsForm& form, QObject* parent)
        : QStyledItemDelegate(parent), form_(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TOperatorSettingsForm& form_;
};

} // namespace console
