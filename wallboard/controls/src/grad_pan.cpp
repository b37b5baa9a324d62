/*
 * Paints a panel in layers and lets the mouse drag it. Setters store a property and ask for a
 * repaint; paintEvent then draws base colour, background, caption and bevels in that order, so
 * that later layers cover earlier ones. Mouse handling starts at HitTest: mousePressEvent keeps
 * its answer as the drag zone with the start point and geometry, mouseMoveEvent works out a new
 * geometry from those records, and mouseReleaseEvent clears the zone. In dragZone_, HTNOWHERE
 * means that no drag is running.
 */
#include "wallboard/controls/grad_pan.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <cmath>

namespace wallboard {

namespace {

constexpr int32_t kWhite = 16777215, kGray = 8421504, kBlack = 0;

// The product divided by 100, rounded to the nearest integer.
int mulDiv100(int k, int size) {
    // Band k ends one pixel before the value for k + 1, where the next band begins, so rounding
    // leaves neither gaps nor overlaps. Halves round away from zero: k = 1 with size 250 gives
    // 2.5, hence 3. Below 100 pixels some bands are empty: with size 40, k = 0 and k = 1 both give
    // 0.
    return static_cast<int>(std::lround(static_cast<double>(k) * size / 100.0));
}

// A line from `from` to `to`, the end point not painted (lines here are horizontal or vertical).
void line(QPainter& p, int x1, int y1, int x2, int y2) {
    // The direction of travel, -1, 0 or 1 on each axis. QPainter paints both ends of a line, so
    // the end is stepped back by one: from x = 0 to x = 10 paints columns 0 to 9.
    const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
    if (dx == 0 && dy == 0)
        return;
    p.drawLine(x1, y1, x2 - dx, y2 - dy);
}

QImage defaultBitmap() {
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 48, 48);
    return image;
}

} // namespace

TGradPan::TGradPan(QWidget* parent) : QWidget(parent), bitmap_(defaultBitmap()) {
    // With this attribute Qt doesn't clear the widget before a paint, so paintEvent has to cover
    // the whole area itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Like the setters below, this only schedules a paint: several changes in a row are normally drawn
// together once control returns to the event loop.
void TGradPan::SetAlignment(TAlignment a) {
    alignment_ = a, update();
}
void TGradPan::SetBevelInner(TBevelCut b) {
    bevelInner_ = b, update();
}
void TGradPan::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b, update();
}
void TGradPan::SetBevelWidth(int w) {
    bevelWidth_ = w, update();
}
void TGradPan::SetBorderWidth(int w) {
    borderWidth_ = w, update();
}
void TGradPan::SetCaption(const QString& c) {
    caption_ = c, update();
}
void TGradPan::SetColor(int32_t c) {
    color_ = c, update();
}
void TGradPan::SetFontColor(int32_t c) {
    fontColor_ = c, update();
}
void TGradPan::SetBackGroundEffect(TDirection d) {
    effect_ = d, update();
}
void TGradPan::SetColorStart(int32_t c) {
    colorStart_ = c, update();
}
void TGradPan::SetColorEnd(int32_t c) {
    colorEnd_ = c, update();
}
void TGradPan::SetColorShadow(int32_t c) {
    colorShadow_ = c, update();
}
void TGradPan::SetCtl3D(bool on) {
    ctl3D_ = on, update();
}
void TGradPan::SetTextEffect(TTextEffect e) {
    textEffect_ = e, update();
}
void TGradPan::SetTextRotation(TTextRotation r) {
    rotation_ = r, update();
}
void TGradPan::SetVertAlign(TVertAlign v) {
    vertAlign_ = v, update();
}

void TGradPan::SetAutoTextHeight(bool on) {
    autoTextHeight_ = on;
    // The top position doesn't depend on the text height, which paintCaption measures before it
    // scales the font. A later SetVertAlign replaces this choice.
    vertAlign_ = on ? TVertAlign::vlTop : TVertAlign::vlCenter;
    update();
}

void TGradPan::SetBitmap(const QImage& image) {
    // A deep copy, so later changes to the caller's pixels can't reach the panel. Under the other
    // effects no repaint is needed: SetBackGroundEffect asks for one when the picture comes into
    // use.
    bitmap_ = image.copy();
    if (effect_ == TDirection::bdStretchImage || effect_ == TDirection::bdTileImage)
        update();
}

std::array<int32_t, 100> TGradPan::BuildGradientColours(int32_t a, int32_t b) {
    std::array<int32_t, 100> colours{};
    auto channel = [](int32_t c, int shift) { return (c >> shift) & 0xFF; };
    for (int i = 0; i < 100; ++i) {
        int32_t c = 0;
        for (int shift : {0, 8, 16}) {
            const int from = channel(a, shift), to = channel(b, shift);
            // Each channel moves in hundredths and is cut to a whole number. As i stops at 99, `b`
            // itself is not reached: from 0 to 255 the last value is 252.45, stored as 252.
            c |= static_cast<int32_t>(std::trunc(from + i * (to - from) / 100.0)) << shift;
        }
        colours[static_cast<size_t>(i)] = c;
    }
    return colours;
}

void TGradPan::paintBands(QPainter& p, bool horizontal, int32_t a, int32_t b, bool outAndBack) const {
    const auto colours = BuildGradientColours(a, b);
    const int w = width(), h = height();
    for (int k = 0; k < 100; ++k) {
        // One way, band k takes colour k. Out and back, bands 0 to 49 take colours 1, 3 up to 99
        // and bands 50 to 99 take 98, 96 down to 0, so `a` lies at both outer edges and the
        // colours nearest `b` meet in the middle.
        const int index = !outAndBack ? k : (k < 50 ? 2 * k + 1 : 198 - 2 * k);
        const QColor c = rgbColour(colours[static_cast<size_t>(index)]);
        if (horizontal)
            p.fillRect(QRect(QPoint(0, mulDiv100(k, h)), QPoint(w - 1, mulDiv100(k + 1, h) - 1)), c);
        else
            p.fillRect(QRect(QPoint(mulDiv100(k, w), 0), QPoint(mulDiv100(k + 1, w) - 1, h - 1)), c);
    }
}

void TGradPan::paintBitmap(QPainter& p) const {
    const int w = width(), h = height();
    // Without a usable picture the panel falls back to the flat start colour. This also keeps the
    // tile counts below from dividing by zero.
    if (bitmap_.isNull() || bitmap_.width() == 0 || bitmap_.height() == 0) {
        p.fillRect(rect(), rgbColour(colorStart_));
        return;
    }
    const int o = ctl3D_ ? 2 * bevelWidth_ + borderWidth_ : 0;
    if (effect_ == TDirection::bdStretchImage) {
        p.drawImage(QRect(QPoint(o, o), QPoint(w - o - 2, h - o - 2)), bitmap_);
        return;
    }
    const int bw = bitmap_.width(), bh = bitmap_.height();
    // The inclusive bounds add the partly visible tile at the far edge: a width of 100 with tiles
    // of 30 and no inset draws at 0, 30, 60 and 90, and the widget's edge cuts the last one.
    for (int c = 0; c <= (w - 2 * o) / bw; ++c)
        for (int r = 0; r <= (h - 2 * o) / bh; ++r)
            p.drawImage(QPoint(o + c * bw, o + r * bh), bitmap_);
}

void TGradPan::paintCaption(QPainter& p) const {
    const int w = width(), h = height();
    const int e = borderWidth_ + bevelWidth_;
    QFont f = font();
    const int t = QFontMetrics(f).height(); // the height of "^_": the font's cell
    enum { kLeft, kRight, kCentre } flag = kLeft;
    int x = 0, y = 0;
    const auto a = alignment_;
    const auto v = vertAlign_;
    switch (rotation_) {
    case TTextRotation::trNone:
        x = a == TAlignment::taLeftJustify ? e + 2 : a == TAlignment::taRightJustify ? w - e - 2 : w / 2;
        flag = a == TAlignment::taLeftJustify ? kLeft : a == TAlignment::taRightJustify ? kRight : kCentre;
        y = v == TVertAlign::vlTop ? e + 2 : v == TVertAlign::vlCenter ? h / 2 - t / 2 : h - e - t - 1;
        // Scales the pixel size by control height over cell height: 40 high with a 12 pixel font
        // and a 16 pixel cell gives 30. QFontInfo is asked because a font set in points reports no
        // pixel size of its own.
        if (autoTextHeight_ && h > 0) {
            // The full cell as high as the control.
            f.setPixelSize(std::max(1, h * std::max(1, QFontInfo(f).pixelSize()) / std::max(1, t)));
        }
        break;
    case TTextRotation::TrUp:
        // Turned by -90 degrees, the text runs upwards and its cell extends to the right of x, so
        // x is the cell's left edge. At the top the text has to end at y, hence kRight below.
        x = a == TAlignment::taLeftJustify    ? e + 2
            : a == TAlignment::taRightJustify ? w - e - t - 1
                                              : w / 2 - t / 2;
        y = v == TVertAlign::vlTop ? e + 2 : v == TVertAlign::vlCenter ? h / 2 - t / 2 : h - e - 1;
        flag = v == TVertAlign::vlTop ? kRight : v == TVertAlign::vlCenter ? kCentre : kLeft;
        break;
    case TTextRotation::TrDown:
        // Turned by 90 degrees, the text runs downwards and its cell extends to the left of x, so
        // x is the cell's right edge; left alignment therefore adds the cell height t.
        x = a == TAlignment::taLeftJustify    ? t + e + 1
            : a == TAlignment::taRightJustify ? w - e - 2
                                              : t / 2 + w / 2;
        y = v == TVertAlign::vlTop ? e + 1 : v == TVertAlign::vlCenter ? h / 2 - t / 2 : h - e - 2;
        flag = v == TVertAlign::vlTop ? kLeft : v == TVertAlign::vlCenter ? kCentre : kRight;
        break;
    }
    p.setFont(f);
    const QFontMetrics fm(f);
    QString text = caption_;
    // The room leaves out the same e + 2 margin on both sides that the alignments use: width 100
    // with e = 1 leaves 94. The metrics come from the font after any scaling, so the cut fits what
    // is drawn.
    if (ElideCaption && rotation_ == TTextRotation::trNone)
        text = fm.elidedText(caption_, Qt::ElideRight, std::max(0, w - 2 * (e + 2)));
    const int textWidth = fm.horizontalAdvance(text);
    const int along = flag == kLeft ? 0 : flag == kRight ? -textWidth : -textWidth / 2;
    auto draw = [&](int dx, int dy, int32_t colour) {
        p.save();
        p.setPen(rgbColour(colour));
        // Moving before rotating keeps dx and dy in screen directions, so a shadow falls to the
        // lower right however the caption is turned.
        p.translate(x + dx, y + dy);
        if (rotation_ == TTextRotation::TrUp)
            p.rotate(-90);
        else if (rotation_ == TTextRotation::TrDown)
            p.rotate(90);
        // The reference point is the top of the text cell, as the platform's text output has it.
        p.drawText(along, fm.ascent(), text);
        p.restore();
    };
    const int32_t s = colorShadow_;
    // The effects are offset copies drawn beneath the caption. Raised puts the shadow colour left
    // and above with black right and below; lowered swaps the sides.
    switch (textEffect_) {
    case TTextEffect::tenone:
        break;
    case TTextEffect::teShadow:
        draw(1, 1, s);
        break;
    case TTextEffect::teRaised:
        draw(-1, 0, s), draw(0, -1, s), draw(1, 0, kBlack), draw(0, 1, kBlack);
        break;
    case TTextEffect::teLowered:
        draw(1, 0, s), draw(0, 1, s), draw(-1, 0, kBlack), draw(0, -1, kBlack);
        break;
    case TTextEffect::teEmbossed:
        draw(-1, 0, s), draw(1, 0, s), draw(0, -1, s), draw(0, 1, s);
        break;
    }
    // Has to come last, or the offset copies would cover the caption itself.
    draw(0, 0, fontColor_);
}

void TGradPan::drawBevels(QPainter& p) const {
    const int w = width(), h = height(), b = bevelWidth_;
    auto colours = [](TBevelCut cut) {
        return cut == TBevelCut::bvRaised ? std::pair{kWhite, kGray} : std::pair{kGray, kWhite};
    };
    // The inset of the inner bevel: the outer bevel's width, or 1 without one, plus the border. An
    // outer bevel of 2 and a border of 3 start the inner one at 5.
    int d = 1;
    if (bevelOuter_ != TBevelCut::bvNone) {
        const auto [first, second] = colours(bevelOuter_);
        for (int i = 0; i < b; ++i) {
            p.setPen(rgbColour(first));
            line(p, i, i, w, i);
            line(p, i, i, i, h);
            // Drawn second, this colour takes the bottom left corner of the ring, while the top
            // right keeps the first because the vertical line leaves out its end point.
            p.setPen(rgbColour(second));
            line(p, i, h - 1 - i, w - i, h - 1 - i);
            line(p, w - 1 - i, h - 1 - i, w - 1 - i, i);
        }
        d = b;
    }
    d += borderWidth_;
    if (bevelInner_ != TBevelCut::bvNone) {
        const auto [first, second] = colours(bevelInner_);
        for (int i = 0; i < b; ++i) {
            p.setPen(rgbColour(first));
            line(p, d + i, d + i, w - d - i, d + i);
            line(p, d + i, d + i, d + i, h - d - i);
            p.setPen(rgbColour(second));
            line(p, d + i, h - d - i - 1, w - d - i, h - d - i - 1);
            line(p, w - d - i - 1, h - d - 1, w - d - i - 1, d + i);
        }
        if (ctl3D_) {
            // Lines up the outlines with the gap between the bevels: for bevels of 2 and a border
            // of 3 their top left corners are at 2, 3 and 4, between the outer rings 0 and 1 and
            // the inner ones from 5.
            const int e = bevelOuter_ != TBevelCut::bvNone ? b - 1 : 0;
            p.setPen(rgbColour(color_));
            p.setBrush(Qt::NoBrush);
            for (int k = 1; k <= borderWidth_; ++k)
                p.drawRect(QRect(QPoint(k + e, k + e), QPoint(w - k - e - 1, h - k - e - 1)));
        }
    }
}

void TGradPan::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), rgbColour(color_));
    switch (effect_) {
    case TDirection::bdFlat:
        p.fillRect(rect(), rgbColour(colorStart_));
        break;
    case TDirection::bdUp:
    case TDirection::bdLeft:
        // The flag chooses bands stacked from top to bottom over bands side by side. The two
        // groups of directions differ only in the order of the colours.
        paintBands(p, effect_ == TDirection::bdUp, colorStart_, colorEnd_, false);
        break;
    case TDirection::bdDown:
    case TDirection::bdRight:
        paintBands(p, effect_ == TDirection::bdDown, colorEnd_, colorStart_, false);
        break;
    case TDirection::bdHorzIn:
    case TDirection::bdVertIn:
        paintBands(p, effect_ == TDirection::bdHorzIn, colorStart_, colorEnd_, true);
        break;
    case TDirection::bdHorzOut:
    case TDirection::bdVertOut:
        paintBands(p, effect_ == TDirection::bdHorzOut, colorEnd_, colorStart_, true);
        break;
    case TDirection::bdStretchImage:
    case TDirection::bdTileImage:
        paintBitmap(p);
        break;
    }
    paintCaption(p);
    drawBevels(p);
}

int TGradPan::HitTest(QPoint pt) const {
    using namespace hittest;
    if (qobject_cast<QSplitter*>(childAt(pt)))
        return HTNOWHERE; // the splitter takes its own clicks
    // Comes before the Moveable test, so a nested panel passes clicks on even if it is moveable
    // itself.
    if (dynamic_cast<TGradPan*>(parentWidget()))
        return HTTRANSPARENT;
    if (!Moveable)
        return HTNOWHERE;
    const int x = pt.x(), y = pt.y(), w = width(), h = height(), m = Marge;
    // Corners are tested before the edges they belong to, otherwise the edge would win. With width
    // 100 and Marge 6 the left zone is x = 0 to 5 and the right one x = 95 to 99.
    if (x < m && y < m)
        return HTTOPLEFT;
    if (x < m && h - y < m)
        return HTBOTTOMLEFT;
    if (x < m)
        return HTLEFT;
    if (w - x < m && y < m)
        return HTTOPRIGHT;
    if (w - x < m && h - y < m)
        return HTBOTTOMRIGHT;
    if (w - x < m)
        return HTRIGHT;
    if (y < m)
        return HTTOP;
    if (h - y < m)
        return HTBOTTOM;
    return HTCAPTION;
}

void TGradPan::moveEvent(QMoveEvent* event) {
    // Runs for moves made by program too, and for drags of the left or top border, since those
    // shift the origin.
    if (OnPanelMove)
        OnPanelMove(*this);
    QWidget::moveEvent(event);
}

void TGradPan::mousePressEvent(QMouseEvent* event) {
    const int zone = HitTest(event->position().toPoint());
    if (zone == hittest::HTTRANSPARENT) {
        event->ignore(); // the panel it sits in takes the click
        return;
    }
    if (zone == hittest::HTNOWHERE) {
        QWidget::mousePressEvent(event);
        return;
    }
    raise();
    update();
    if (OnMouseDown && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        OnMouseDown(*this, event->button(), event->globalPosition().toPoint());
    if (event->button() == Qt::LeftButton) {
        dragZone_ = zone;
        // Screen coordinates, because the panel moves under the pointer during the drag and local
        // ones would shift with it.
        dragStart_ = event->globalPosition().toPoint();
        dragGeometry_ = geometry();
    }
    event->accept();
}

void TGradPan::mouseMoveEvent(QMouseEvent* event) {
    using namespace hittest;
    // The base class ignores the event, so Qt offers it to the parent. That is how moves that
    // began on a nested panel reach the panel being dragged.
    if (dragZone_ == HTNOWHERE) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the start of the drag, not from the last move, so limits hit on the way leave
    // no lasting offset.
    const QPoint d = event->globalPosition().toPoint() - dragStart_;
    QRect g = dragGeometry_;
    if (dragZone_ == HTCAPTION) {
        g.translate(d);
    } else {
        if (dragZone_ == HTLEFT || dragZone_ == HTTOPLEFT || dragZone_ == HTBOTTOMLEFT)
            g.setLeft(g.left() + d.x());
        if (dragZone_ == HTRIGHT || dragZone_ == HTTOPRIGHT || dragZone_ == HTBOTTOMRIGHT)
            g.setRight(g.right() + d.x());
        if (dragZone_ == HTTOP || dragZone_ == HTTOPLEFT || dragZone_ == HTTOPRIGHT)
            g.setTop(g.top() + d.y());
        if (dragZone_ == HTBOTTOM || dragZone_ == HTBOTTOMLEFT || dragZone_ == HTBOTTOMRIGHT)
            g.setBottom(g.bottom() + d.y());
        const bool left = dragZone_ == HTLEFT || dragZone_ == HTTOPLEFT || dragZone_ == HTBOTTOMLEFT;
        const bool top = dragZone_ == HTTOP || dragZone_ == HTTOPLEFT || dragZone_ == HTTOPRIGHT;
        // The edge opposite the dragged one stays put. Dragging the left border with right() at
        // 199 and a minimum of 50 sets left to 150, and columns 150 to 199 are 50 wide.
        if (g.width() < MinimumTrackSize.width()) {
            if (left)
                g.setLeft(g.right() + 1 - MinimumTrackSize.width());
            else
                g.setWidth(MinimumTrackSize.width());
        }
        if (g.height() < MinimumTrackSize.height()) {
            if (top)
                g.setTop(g.bottom() + 1 - MinimumTrackSize.height());
            else
                g.setHeight(MinimumTrackSize.height());
        }
    }
    setGeometry(g.normalized());
    event->accept();
}

void TGradPan::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the drag. The base call then lets a nested panel's release
    // travel on to its parent, which clears its own zone.
    dragZone_ = hittest::HTNOWHERE;
    QWidget::mouseReleaseEvent(event);
}

} // namespace wallboard
