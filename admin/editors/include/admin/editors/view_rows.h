// What the views of the messaging editor and the LDAP set-up share for their lists: a list filled
// with captions, a row chosen in a list goes to the controller, and a button runs a controller's
// action between reading and showing the controls. Header only; main thread only.
#pragma once

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin::view_rows {

// The list (a combo box or a list widget) holding the entries' captions in their order, and
// nothing else; `caption` gives an entry's text.
template <class List, class Entries, class Caption = std::identity>
void FillList(List* list, const Entries& entries, Caption caption = {}) {
    list->clear();
    for (const auto& entry : entries)
        list->addItem(platform::ui::toQt(std::invoke(caption, entry)));
}

// Calls `chosen(row)` when the list's current row moves to one of its rows, unless `loading`
// (the view filling its controls) is set.
template <class F>
void OnRowChosen(platform::ui::TableView* list, QObject* context, const bool& loading, F chosen) {
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, context,
                     [&loading, chosen](const QModelIndex& now) {
                         if (loading || !now.isValid())
                             return;
                         chosen(now.row());
                     });
}

// The controller's actions behind a view's buttons and lists: the controls are read into the
// controller before each (unless `read` is empty) and shown again after it.
template <class Controller> struct Actions {
    Controller& controller;
    std::function<void()> read;
    std::function<void()> show;

    template <class R, class... Args>
    void operator()(R (Controller::*action)(Args...), std::type_identity_t<Args>... args) const {
        if (read)
            read();
        (controller.*action)(args...);
        show();
    }
    template <class R, class... Args>
    void OnClick(QAbstractButton* button, QObject* context, R (Controller::*action)(Args...),
                 std::type_identity_t<Args>... args) const {
        QObject::connect(button, &QAbstractButton::clicked, context,
                         [*this, action, args...] { (*this)(action, args...); });
    }
    // The row chosen in the list goes to `select` (see OnRowChosen above).
    template <class R>
    void OnRowChosen(platform::ui::TableView* list, QObject* context, const bool& loading,
                     R (Controller::*select)(int)) const {
        view_rows::OnRowChosen(list, context, loading, [*this, select](int row) { (*this)(select, row); });
    }
};

} // namespace admin::view_rows
