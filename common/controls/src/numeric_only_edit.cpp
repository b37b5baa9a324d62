#include "common/controls/numeric_only_edit.h"

#include "platform/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace console {

using platform::ui::fromQt;
using platform::ui::toQt;

TNumericOnlyEdit::TNumericOnlyEdit(const std::string& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(toQt(name));
}

bool TNumericOnlyEdit::isValid(unsigned char c) const {
    return c < 32 || c > 125 || (c >= '0' && c <= '9') || (c == ' ' && allowSpace_) ||
           (c == '.' && allowDot_);
}

std::string TNumericOnlyEdit::filtered(const std::string& text) const {
    std::string out;
    for (char c : text)
        if (isValid(static_cast<unsigned char>(c)))
            out.push_back(c);
    return out;
}

void TNumericOnlyEdit::setText(const QString& text) {
    if (charSet_ != TCharSets::csNumeric || text.trimmed().isEmpty()) {
        QLineEdit::setText(text);
        return;
    }
    QLineEdit::setText(toQt(filtered(fromQt(text))));
}

void TNumericOnlyEdit::setTextValue(const std::string& text) {
    setText(toQt(text));
}
std::string TNumericOnlyEdit::textValue() const {
    return fromQt(text());
}

void TNumericOnlyEdit::pasteText() {
    if (charSet_ == TCharSets::csNumeric) {
        QClipboard* clip = QApplication::clipboard();
        clip->setText(toQt(filtered(fromQt(clip->text()))));
    }
    QLineEdit::paste();
}

void TNumericOnlyEdit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        pasteText();
        e->accept();
        return;
    }
    if (charSet_ == TCharSets::csNumeric && e->text().size() == 1) {
        char key = 0;
        const bool mapped = platform::ui::fromQt(e->text().at(0), key);
        if (!mapped || !isValid(static_cast<unsigned char>(key))) {
            if (beepOnInvalid_) {
                ++beeps_;
                QApplication::beep();
            }
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumericOnlyEdit::contextMenuEvent(QContextMenuEvent* e) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) {
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, this, [this] { pasteText(); });
        }
    menu->exec(e->globalPos());
}

} // namespace console
