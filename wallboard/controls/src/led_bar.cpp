/*
 * Scrolls text across a grid of dots. render turns the text into bitmap_, whose pixels paintEvent
 * looks up for each dot, shifted by offset_; ScrollStep changes only that offset, so a tick needs
 * no new text drawing. Changes to text or font size have to go through render, while colours and
 * dot sizes need just a repaint.
 */
#include "wallboard/controls/led_bar.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace wallboard {

TLEDBar::TLEDBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&timer_, &QTimer::timeout, this, [this] { ScrollStep(); });
    // Gives paintEvent a valid bitmap even before any text is set.
    render();
}

void TLEDBar::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    render();
}

void TLEDBar::SetDotSize(int size) {
    dotSize_ = std::max(1, size);
    update();
}

void TLEDBar::SetDotSpace(int space) {
    dotSpace_ = std::max(0, space);
    update();
}

void TLEDBar::SetFontSize(int points) {
    fontSize_ = std::max(1, points);
    render();
}

void TLEDBar::SetFontColour(const QColor& colour) {
    font_ = colour;
    update();
}

void TLEDBar::SetUnlitColour(const QColor& colour) {
    unlit_ = colour;
    update();
}

void TLEDBar::SetBackColour(const QColor& colour) {
    back_ = colour;
    update();
}

void TLEDBar::SetStep(int dots) {
    step_ = std::max(1, dots);
}

void TLEDBar::SetInterval(int ms) {
    timer_.setInterval(std::max(1, ms));
}

void TLEDBar::SetScrolling(bool on) {
    if (on == timer_.isActive())
        return;
    if (on) {
        // Starts the text just beyond the right edge. The early return above keeps a repeated call
        // from restarting it.
        offset_ = Columns();
        timer_.start();
    } else {
        timer_.stop();
        offset_ = 0;
    }
    update();
}

int TLEDBar::Columns() const {
    // Whole dots only: width 100 at a pitch of 3 gives 33. The setters keep the pitch at 1 or
    // more.
    return width() / (dotSize_ + dotSpace_);
}

int TLEDBar::Rows() const {
    return height() / (dotSize_ + dotSpace_);
}

void TLEDBar::ScrollStep() {
    offset_ -= step_;
    // A text 30 wide has gone at offset -30.
    if (offset_ + bitmap_.width() <= 0)
        offset_ = Columns();
    update();
}

void TLEDBar::render() {
    QFont f = font();
    f.setPointSize(fontSize_);
    // Keeps glyph edges from turning grey, as a dot is either lit or not.
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(f);
    bitmap_ = QImage(std::max(1, metrics.horizontalAdvance(text_)), std::max(1, metrics.height()),
                     QImage::Format_Grayscale8);
    bitmap_.fill(0);
    QPainter p(&bitmap_);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(0, metrics.ascent(), text_);
    p.end();
    update();
}

void TLEDBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    const int pitch = dotSize_ + dotSpace_;
    const int rows = Rows(), columns = Columns();
    // The text's rows stand in the middle of the dot rows.
    const int top = (rows - bitmap_.height()) / 2;
    for (int r = 0; r < rows; ++r) {
        const int y = r - top;
        const uchar* line = y >= 0 && y < bitmap_.height() ? bitmap_.constScanLine(y) : nullptr;
        for (int c = 0; c < columns; ++c) {
            const int x = c - offset_;
            const bool lit = line && x >= 0 && x < bitmap_.width() && line[x] > 127;
            p.fillRect(c * pitch, r * pitch, dotSize_, dotSize_, lit ? font_ : unlit_);
        }
    }
}

} // namespace wallboard
