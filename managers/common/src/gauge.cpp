/*
 * Paints a horizontal progress bar split into blocks, inside an optional bevelled border. The
 * setters store a value and ask for a repaint, and the two border setters also go through
 * setInsets, which derives the margins. BarEnd turns range, progress and margins into the bar's
 * last column, and paintEvent draws background, bevel, bar and gaps in that order, each over the
 * one before.
 */
#include "managers/gauge.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace managers {

TDRGauge::TDRGauge(QWidget* parent) : QWidget(parent), back_(palette().color(QPalette::Button)) {
    resize(100, 18);
    // Qt does not erase the widget before an opaque paint event, so paintEvent has to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDRGauge::SetMinValue(int v) {
    if (v != min_) {
        min_ = v;
        update();
    }
}

void TDRGauge::SetMaxValue(int v) {
    if (v != max_) {
        max_ = v;
        update();
    }
}

void TDRGauge::SetProgress(int v) {
    // A value outside the present range is dropped, not clamped, so the range has to be set before
    // a progress that needs it.
    if (v == progress_ || v < min_ || v > max_)
        return;
    progress_ = v;
    update();
}

void TDRGauge::SetForeColor(const QColor& c) {
    if (c != fore_) {
        fore_ = c;
        update();
    }
}

void TDRGauge::SetBackColor(const QColor& c) {
    if (c != back_) {
        back_ = c;
        update();
    }
}

void TDRGauge::SetBlockWidth(int v) {
    if (v >= 5 && v <= 50 && v != blockWidth_) {
        blockWidth_ = v;
        update();
    }
}

void TDRGauge::SetGap(TDRGap g) {
    if (g != gap_) {
        gap_ = g;
        update();
    }
}

void TDRGauge::SetBorderWidth(TDRBorderWidth w) {
    borderWidth_ = w;
    setInsets();
}

void TDRGauge::SetBorderStyle(TDRBorderStyle s) {
    borderStyle_ = s;
    setInsets();
}

void TDRGauge::setInsets() {
    // The inset is the bevel plus two pixels of margin: no border gives 2 and 0, a thin one 3 and
    // 1, a large one 4 and 2. Without a border the width setting has no effect.
    inset_ = borderStyle_ == TDRBorderStyle::bsNone ? 2 : (borderWidth_ == TDRBorderWidth::bwLarge ? 4 : 3);
    bevel_ = inset_ - 2;
    update();
}

int TDRGauge::BarEnd() const {
    const int xMax = width() - inset_ - 1;
    const double fraction = max_ == min_ ? 0.0 : static_cast<double>(progress_ - min_) / (max_ - min_);
    // At width 175, inset 4 and range 0 to 100, xMax is 170: progress 40 gives 4 + 68 = 72, and
    // progress 100 gives 174, cut to 170. An empty range counts as no progress, which avoids
    // dividing by zero.
    return std::min(xMax, inset_ + static_cast<int>(std::lround(xMax * fraction)));
}

void TDRGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    if (borderStyle_ != TDRBorderStyle::bsNone) {
        const bool lowered = borderStyle_ == TDRBorderStyle::bsLowered;
        const QColor topLeft = lowered ? QColor(Qt::gray) : QColor(Qt::white);
        const QColor bottomRight = lowered ? QColor(Qt::white) : QColor(Qt::gray);
        for (int i = 0; i < bevel_; ++i) {
            p.setPen(topLeft);
            p.drawLine(i, i, width() - 1 - i, i);
            p.drawLine(i, i, i, height() - 1 - i);
            p.setPen(bottomRight);
            p.drawLine(i, height() - 1 - i, width() - 1 - i, height() - 1 - i);
            p.drawLine(width() - 1 - i, i, width() - 1 - i, height() - 1 - i);
        }
    }
    const int end = BarEnd();
    if (end <= inset_)
        return;
    const int top = inset_, bottom = height() - inset_;
    // A QRect made from two points includes both corners, hence bottom - 1.
    p.fillRect(QRect(QPoint(inset_, top), QPoint(end, bottom - 1)), fore_);
    const int gapWidth = gap_ == TDRGap::gLarge ? 3 : 1;
    // Gaps sit at fixed columns, so blocks stay put as the bar grows: with block width 15 and
    // inset 4 they start at 17, 32, 47. A wide gap starting at the last column reaches two pixels
    // further, which still falls within the margin inside the bevel.
    for (int c = inset_; c <= end; ++c)
        if (c % blockWidth_ == 2)
            p.fillRect(QRect(c, top, gapWidth, bottom - top), back_);
}

} // namespace managers
