/*
 * Switches a label between normal, mouse-over and pressed looks by rewriting its palette and font.
 * applyLook sets both colours for the pressed state, while enterEvent and leaveEvent change the
 * text colour and font style. Two saved values cover different spans: saved_ lasts from enter to
 * leave, pressedSavedFontColor_ from press to release.
 */
#include "console/controls/web_style_label.h"

#include "platform/ui_text.h"

#include <QMouseEvent>

namespace console {

TWebStyleLabel::TWebStyleLabel(const std::string& name, QWidget* parent) : QLabel(parent) {
    setObjectName(platform::ui::toQt(name));
    // Without this the label would not fill itself with the Window colour that setColor and
    // applyLook set.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    pressedFontColor_ = palette().color(QPalette::HighlightedText);
    pressedColor_ = palette().color(QPalette::Highlight);
    normalColor_ = palette().color(QPalette::Button);
    setColor(normalColor_);
    // By default hovering keeps the initial text colour and adds bold and underline; a later
    // setFontColor does not change this copy.
    mouseOverFont_.Color = fontColor();
    mouseOverFont_.bold = true;
    mouseOverFont_.underline = true;
}

void TWebStyleLabel::setCaption(const std::string& caption) {
    setText(platform::ui::toQt(caption));
}
std::string TWebStyleLabel::caption() const {
    return platform::ui::fromQt(text());
}

QColor TWebStyleLabel::color() const {
    return palette().color(QPalette::Window);
}

void TWebStyleLabel::setColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    normalColor_ = c;
}

QColor TWebStyleLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TWebStyleLabel::setFontColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

TWebStyleFont TWebStyleLabel::fontStyle() const {
    TWebStyleFont f;
    f.Color = fontColor();
    f.bold = font().bold();
    f.italic = font().italic();
    f.underline = font().underline();
    f.strikeOut = font().strikeOut();
    return f;
}

void TWebStyleLabel::applyStyle(const TWebStyleFont& f) {
    QFont font = this->font();
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    setFont(font);
}

void TWebStyleLabel::applyLook() {
    QPalette p = palette();
    if (pressed_) {
        // Read before setPalette, since fontColor() would return the pressed colour after it.
        pressedSavedFontColor_ = fontColor();
        p.setColor(QPalette::Window, pressedColor_);
        p.setColor(QPalette::WindowText, pressedFontColor_);
    } else {
        p.setColor(QPalette::Window, normalColor_);
        p.setColor(QPalette::WindowText, pressedSavedFontColor_);
    }
    setPalette(p);
}

void TWebStyleLabel::setPressed(bool on) {
    pressed_ = on;
    applyLook();
}

void TWebStyleLabel::setPressedFontColor(const QColor& c) {
    pressedFontColor_ = c;
    // Also takes effect when not pressed: the text then gets pressedSavedFontColor_, which is
    // black until the first press.
    applyLook();
}

void TWebStyleLabel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    saved_ = fontStyle();
    setFontColor(pressed_ ? pressedFontColor_ : mouseOverFont_.Color);
    applyStyle(mouseOverFont_);
}

void TWebStyleLabel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    // While pressed, the saved colour is passed over so that the label keeps its pressed look; the
    // font style is restored either way.
    setFontColor(pressed_ ? pressedFontColor_ : saved_.Color);
    applyStyle(saved_);
}

void TWebStyleLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // A release outside the label does not count as a click, so the user can drag away to cancel.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick(*this);
}

} // namespace console
