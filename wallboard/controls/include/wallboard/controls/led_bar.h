// The alarm bar's control: a dot-matrix display whose text scrolls from right to left. The text
// is drawn once into a bitmap at the font size; each of its pixels becomes one dot, lit in the
// font colour or unlit, with a gap between dots. A timer moves the text `Step` dots a tick; once
// it has left on the left it comes in again from the right edge.
//
// Main (GUI) thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace wallboard {

class TLEDBar : public QWidget {
public:
    explicit TLEDBar(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    void SetDotSize(int size);
    void SetDotSpace(int space);
    void SetFontSize(int points);
    void SetFontColour(const QColor& colour);
    void SetUnlitColour(const QColor& colour);
    void SetBackColour(const QColor& colour);
    const QColor& FontColour() const { return font_; }
    const QColor& UnlitColour() const { return unlit_; }
    const QColor& BackColour() const { return back_; }
    // Dots moved a tick.
    void SetStep(int dots);
    int Step() const { return step_; }
    void SetInterval(int ms);
    int Interval() const { return timer_.interval(); }
    void SetScrolling(bool on);
    bool Scrolling() const { return timer_.isActive(); }
    // The dot column where the text's first column stands (negative once it has moved past the
    // left edge).
    int Offset() const { return offset_; }
    // One tick of the timer.
    void ScrollStep();
    // Dot columns and rows the widget holds.
    int Columns() const;
    int Rows() const;

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    void render();
    QString text_;
    QImage bitmap_;
    QTimer timer_;
    QColor font_{Qt::green}, unlit_{Qt::gray}, back_{Qt::black};
    int dotSize_ = 2, dotSpace_ = 1, fontSize_ = 8, step_ = 1, offset_ = 0;
};

} // namespace wallboard
