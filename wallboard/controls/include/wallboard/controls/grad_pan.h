// The wallboard's panel control: a panel that paints a colour gradient, a flat colour or a
// picture as its background, draws its caption with a shadow, raised, lowered or embossed
// effect (optionally turned by 90 or 270 degrees), draws its bevels on top, and can be moved and
// resized with the mouse like a small window. A statistic panel is one of these holding two
// more, its title strip and its value area, whose clicks go through to it.
//
// Colours are 0x00BBGGRR values. Main (GUI) thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace wallboard {

enum class TDirection : uint8_t {
    bdFlat,
    bdStretchImage,
    bdTileImage,
    bdUp,
    bdDown,
    bdLeft,
    bdRight,
    bdHorzIn,
    bdHorzOut,
    bdVertIn,
    bdVertOut
};
enum class TTextEffect : uint8_t { tenone, teShadow, teRaised, teLowered, teEmbossed };
enum class TTextRotation : uint8_t { trNone, TrUp, TrDown };
enum class TVertAlign : uint8_t { vlTop, vlCenter, VlBottom };
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// The answers of the hit test, as the platform's window messages number them.
namespace hittest {
inline constexpr int HTTRANSPARENT = -1, HTNOWHERE = 0, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12;
inline constexpr int HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;
} // namespace hittest

inline QColor rgbColour(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class TGradPan : public QWidget {
public:
    explicit TGradPan(QWidget* parent = nullptr);

    // The panel's own properties.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& c);
    int32_t Color() const { return color_; }
    void SetColor(int32_t c);
    int32_t FontColor() const { return fontColor_; }
    void SetFontColor(int32_t c);

    // The gradient panel's.
    const QImage& Bitmap() const { return bitmap_; }
    void SetBitmap(const QImage& image); // copies it
    TDirection BackGroundEffect() const { return effect_; }
    void SetBackGroundEffect(TDirection d);
    int32_t ColorStart() const { return colorStart_; }
    void SetColorStart(int32_t c);
    int32_t ColorEnd() const { return colorEnd_; }
    void SetColorEnd(int32_t c);
    int32_t ColorShadow() const { return colorShadow_; }
    void SetColorShadow(int32_t c);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on);
    TTextEffect TextEffect() const { return textEffect_; }
    void SetTextEffect(TTextEffect e);
    TTextRotation TextRotation() const { return rotation_; }
    void SetTextRotation(TTextRotation r);
    TVertAlign VertAlign() const { return vertAlign_; }
    void SetVertAlign(TVertAlign v);
    bool AutoTextHeight() const { return autoTextHeight_; }
    // Also places the caption: at the top when true, in the middle when false.
    void SetAutoTextHeight(bool on);
    int Marge = 6;
    bool Moveable = false;
    // An unrotated caption wider than the room inside the borders ends in "…" at the room's
    // width (still placed by its alignment) instead of being cut at the edges.
    bool ElideCaption = false;
    // The smallest size a border drag leaves the panel (placing it by program may go lower).
    QSize MinimumTrackSize{0, 0};
    std::function<void(TGradPan&)> OnPanelMove;
    // A click on a moveable panel (which takes its whole area as caption and border): the
    // button and the point in screen coordinates.
    std::function<void(TGradPan&, Qt::MouseButton, QPoint)> OnMouseDown;

    // What the point (client coordinates) is for: a border zone for resizing, the caption for
    // moving, HTTRANSPARENT inside another gradient panel, HTNOWHERE when not moveable.
    int HitTest(QPoint p) const;
    // The 100 colours from `a` to `b`.
    static std::array<int32_t, 100> BuildGradientColours(int32_t a, int32_t b);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintBands(class QPainter& p, bool horizontal, int32_t a, int32_t b, bool outAndBack) const;
    void paintBitmap(class QPainter& p) const;
    void paintCaption(class QPainter& p) const;
    void drawBevels(class QPainter& p) const;

    TAlignment alignment_ = TAlignment::taCenter;
    TBevelCut bevelInner_ = TBevelCut::bvNone, bevelOuter_ = TBevelCut::bvRaised;
    int bevelWidth_ = 1, borderWidth_ = 0;
    QString caption_;
    int32_t color_ = 15790320; // the platform's button face
    int32_t fontColor_ = 0;
    QImage bitmap_;
    TDirection effect_ = TDirection::bdVertIn;
    int32_t colorStart_ = 8421376, colorEnd_ = 16777215, colorShadow_ = 8421504;
    bool ctl3D_ = false;
    TTextEffect textEffect_ = TTextEffect::teShadow;
    TTextRotation rotation_ = TTextRotation::trNone;
    TVertAlign vertAlign_ = TVertAlign::vlCenter;
    bool autoTextHeight_ = false;

    // A drag in progress: what it grabbed and where it started.
    int dragZone_ = hittest::HTNOWHERE;
    QPoint dragStart_;
    QRect dragGeometry_;
};

} // namespace wallboard
