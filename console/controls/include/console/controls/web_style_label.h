// A label that looks like a web link under the mouse and can stay pressed, like a tab.
// GUI thread only.
#pragma once

#include <QColor>
#include <QLabel>

#include <functional>
#include <string>

namespace console {

struct TWebStyleFont {
    QColor Color;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

class TWebStyleLabel : public QLabel {
public:
    explicit TWebStyleLabel(const std::string& name, QWidget* parent = nullptr);

    void setCaption(const std::string& caption);
    std::string caption() const;

    TWebStyleFont& mouseOverFont() { return mouseOverFont_; }
    void setPressed(bool on);
    bool pressed() const { return pressed_; }
    void setPressedColor(const QColor& c) { pressedColor_ = c; }
    QColor pressedColor() const { return pressedColor_; }
    void setPressedFontColor(const QColor& c);
    QColor pressedFontColor() const { return pressedFontColor_; }
    // The background; remembered as the colour of the label when not pressed.
    void setColor(const QColor& c);
    QColor color() const;
    void setFontColor(const QColor& c);
    QColor fontColor() const;
    TWebStyleFont fontStyle() const;

    std::function<void(TWebStyleLabel&)> onClick;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void applyLook();
    void applyStyle(const TWebStyleFont& f);

    TWebStyleFont mouseOverFont_;
    bool pressed_ = false;
    QColor pressedColor_;
    QColor pressedFontColor_;
    QColor normalColor_;
    QColor pressedSavedFontColor_ = Qt::black; // the font colour when it was pressed
    TWebStyleFont saved_;                      // font colour and style while the mouse is over it
};

} // namespace console
