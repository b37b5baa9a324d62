// The widget makers the administration program's views share (the editors, the messaging and
// the LDAP set-up): named controls and read-only lists. Header only; main thread only.
#pragma once

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <string>

#include "admin/frame/form_helpers.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin::view_parts {

inline QString qt(const std::string& text) {
    return platform::ui::toQt(text);
}

inline std::string text(const QLineEdit* edit) {
    return TypedText(*edit);
}

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

inline QPushButton* namedButton(const char* caption, const char* name) {
    return named(new QPushButton(caption), name);
}

// An edit of at most maxLength characters (0: the default limit).
inline QLineEdit* namedEdit(const char* name, int maxLength = 0) {
    auto* e = named(new QLineEdit, name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A read-only list of whole rows, one row chosen (or several, `multi`), its last column stretched.
inline platform::ui::TableView* plainTable(const char* name, bool multi = false) {
    auto* t = named(new platform::ui::TableView, name);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

inline QGroupBox* titledGroup(const char* caption, QLayout* layout, const char* name = "") {
    auto* g = named(new QGroupBox(caption), name);
    g->setLayout(layout);
    return g;
}

} // namespace admin::view_parts
