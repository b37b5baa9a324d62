#include "common/controls/filter_align_edit.h"

#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace console {

using platform::ui::fromQt;
using platform::ui::toQt;

TFilterAlignEdit::TFilterAlignEdit(const std::string& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(toQt(name));
}

namespace {
struct ItemChar {
    unsigned char c;
    bool escaped;
};

// Adds one item's character, or every character of its range, to the set.
void addItem(const std::vector<ItemChar>& item, std::bitset<256>& set) {
    if (item.empty())
        return;
    const size_t n = item.size();
    bool range = n >= 4;
    for (size_t i = 1; range && i + 1 < n; ++i)
        range = item[i].c == '.' && !item[i].escaped;
    if (range) {
        unsigned lo = item.front().c, hi = item.back().c;
        if (lo > hi)
            std::swap(lo, hi);
        for (unsigned c = lo; c <= hi; ++c)
            set.set(c);
        return;
    }
    set.set(item.back().c); // the current character when the item ends
}
} // namespace

void TFilterAlignEdit::setValidChars(const std::string& text) {
    if (text == validChars_)
        return;
    set_.reset();
    validChars_ = text;
    if (text.empty() || text == "[]")
        return;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        validChars_ = "Format is invalid" + text;
        return;
    }
    std::vector<ItemChar> item;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\'' && i + 2 < text.size()) {
            item.push_back({static_cast<unsigned char>(text[++i]), true});
            continue;
        }
        if (c == ',') {
            addItem(item, set_);
            item.clear();
            continue;
        }
        item.push_back({c, false});
    }
    addItem(item, set_); // the closing bracket ends the last item
}

void TFilterAlignEdit::setTextAlignment(TAlignment a) {
    alignment_ = a;
    setAlignment(a == TAlignment::taLeftJustify    ? Qt::AlignLeft | Qt::AlignVCenter
                 : a == TAlignment::taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignHCenter | Qt::AlignVCenter);
}

std::string TFilterAlignEdit::textValue() const {
    return fromQt(text());
}
void TFilterAlignEdit::setTextValue(const std::string& text) {
    setText(toQt(text));
}

void TFilterAlignEdit::pasteText() {
    if (isReadOnly())
        return;
    const std::string clip = fromQt(QApplication::clipboard()->text());
    size_t end = 0;
    while (end < clip.size() && static_cast<unsigned char>(clip[end]) >= 32)
        ++end;
    insert(toQt(clip.substr(0, end))); // replaces the selection
}

void TFilterAlignEdit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        pasteText();
        e->accept();
        return;
    }
    const QString t = e->text();
    // One character typed, as the 8-bit texts hold it: a character they cannot hold is typed as
    // its nearest letter, else '?' (an emoji comes as two UTF-16 units).
    const std::string typed = t.isEmpty() ? std::string() : fromQt(t);
    if (typed.size() != 1) {
        QLineEdit::keyPressEvent(e); // movement and editing keys that type nothing
        return;
    }
    char key = typed.front();
    const unsigned char k = static_cast<unsigned char>(key);
    const bool asTyped = t.size() == 1 && platform::ui::toQt(key) == t.at(0);
    if (set_.any() && !set_.test(k) && k != 8 && k != 3 && k != 22) {
        // Dropped from the field, but Enter still belongs to the dialog (its default button).
        if (key == '\r' || key == '\n')
            e->ignore();
        else
            e->accept();
        return;
    }
    if (onKeyPress)
        onKeyPress(key);
    if (key == 0) {
        e->accept();
        return;
    }
    if (key == '\r' || key == '\n') {
        e->ignore(); // Enter never reaches the edit (the dialog may still take it)
        return;
    }
    if (static_cast<unsigned char>(key) != k || !asTyped) {
        // The handler, or the conversion, typed another character instead.
        QKeyEvent changed(e->type(), 0, e->modifiers(), QString(platform::ui::toQt(key)));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TFilterAlignEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (autoSelect_ && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TFilterAlignEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (onExit)
        onExit();
    // Leaving for another window (a box, a menu) is not leaving the field.
    if (!requiredField_ || warning_ || !text().isEmpty() || e->reason() == Qt::ActiveWindowFocusReason ||
        e->reason() == Qt::PopupFocusReason)
        return;
    warning_ = true;
    platform::ui::MessageRequest r;
    r.kind = platform::ui::MessageKind::Warning;
    r.buttons = platform::ui::MessageButtons::Ok;
    r.text = "This is a required field";
    r.parent = window();
    platform::ui::showMessage(r);
    QPointer<TFilterAlignEdit> self(this);
    // After the focus change in progress has finished.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->setFocus(Qt::OtherFocusReason);
            self->warning_ = false;
        }
    });
}

void TFilterAlignEdit::contextMenuEvent(QContextMenuEvent* e) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) {
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, this, [this] { pasteText(); });
        }
    menu->exec(e->globalPos());
}

} // namespace console
