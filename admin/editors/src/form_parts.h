// The widget helpers the ACD editor's page files share. Internal to the library.
#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/editor_rows.h"
#include "admin/form_helpers.h"
#include "admin/gen_proc.h"
#include "admin/queue_editor_routines.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::form_detail {

inline QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// A two-digit edit with its up-down, as the time and value fields are laid out.
inline QSpinBox* upDown(QGridLayout& grid, int row, int column, QLineEdit*& edit, const char* editName,
                        const char* upDownName, int maximum, const char* caption) {
    edit = new QLineEdit;
    edit->setObjectName(editName);
    edit->setMaxLength(2);
    edit->setFixedWidth(32);
    edit->setText("00");
    auto* spin = new QSpinBox;
    spin->setObjectName(upDownName);
    spin->setRange(0, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(20);
    spin->setStyleSheet("QSpinBox { color: transparent; }");
    grid.addWidget(edit, row, column);
    grid.addWidget(spin, row, column + 1);
    if (caption != nullptr)
        grid.addWidget(new QLabel(caption), row, column + 2);
    // The edit shows the up-down's position, but not while its own text is being typed: the
    // typed number moves the up-down (clamped), and the edit shows the position when left.
    const auto show = [edit, spin] { edit->setText(qt(PadLeft(std::to_string(spin->value()), 2, '0'))); };
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit, show] {
        if (!edit->property("typing").toBool())
            show();
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, show);
    return spin;
}

// The typed text of a two-digit edit moves its up-down.
inline void clampTyped(QLineEdit& edit, QSpinBox& spin) {
    edit.setProperty("typing", true);
    bool changed = false;
    ClampMaskEditToUpDown(edit, spin, changed);
    edit.setProperty("typing", false);
}

inline QPushButton* namedButton(const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// An edit of at most maxLength characters (0: the default limit).
inline QLineEdit* namedEdit(const char* name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

using RowsModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

// A read-only list of whole rows over the editor's rows, its model kept in `models`; the
// columns but the last at the widths given.
inline platform::ui::TableView* rowsList(const char* name, TEditorRows& rows,
                                         std::vector<std::unique_ptr<platform::ui::TableModelBase>>& models,
                                         const std::vector<int>& widths = {}) {
    auto* view = new platform::ui::TableView;
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    models.push_back(std::make_unique<RowsModel>(rows));
    view->setTableModel(models.back().get());
    for (size_t i = 0; i < widths.size(); ++i)
        view->setColumnWidth(static_cast<int>(i), widths[i]);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The row alone selected and current; none (-1) clears the current row as well.
inline void selectOnly(platform::ui::TableView& view, int row) {
    view.selectionModel()->clearSelection();
    if (row >= 0)
        view.selectRow(row);
    else
        view.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

inline QSpinBox* spinBox(const char* name, int minimum, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

inline int32_t millisecondsOf(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s) {
    return GetMillisecondsFromUpDowns(h, m, s);
}

// Typed characters other than these are dropped from a device destination; a paste is left to
// the check at Update.
class DeviceKeyFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1 || static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        const QChar c = text.at(0);
        if (c.unicode() < 32)
            return false;
        return !(c.isDigit() || QString(" #()*+.").contains(c));
    }
};

// The Delete key released on a list runs the list's Delete button.
class DeleteKeyFilter final : public QObject {
public:
    DeleteKeyFilter(QObject* parent, std::function<void()> onDelete)
        : QObject(parent), onDelete_(std::move(onDelete)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            onDelete_();
        return false;
    }

private:
    std::function<void()> onDelete_;
};

} // namespace admin::form_detail
