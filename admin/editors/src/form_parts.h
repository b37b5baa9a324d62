// The widget helpers the ACD editor's page files share. Internal to the library.
#pragma once

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>

#include "admin/form_helpers.h"
#include "admin/gen_proc.h"
#include "admin/queue_editor_routines.h"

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
