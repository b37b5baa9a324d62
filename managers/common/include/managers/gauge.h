// The segmented gauge of the managers' main windows: a bar from MinValue to MaxValue split into
// blocks, inside a bevelled frame. GUI thread only.
#pragma once

#include <QColor>
#include <QWidget>

namespace managers {

enum class TDRGap { gThin, gLarge };
enum class TDRBorderWidth { bwThin, bwLarge };
enum class TDRBorderStyle { bsLowered, bsRaised, bsNone };

class TDRGauge : public QWidget {
public:
    explicit TDRGauge(QWidget* parent = nullptr);

    int MinValue() const { return min_; }
    void SetMinValue(int v);
    int MaxValue() const { return max_; }
    void SetMaxValue(int v);
    int Progress() const { return progress_; }
    // Taken only inside MinValue..MaxValue.
    void SetProgress(int v);
    QColor ForeColor() const { return fore_; }
    void SetForeColor(const QColor& c);
    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& c);
    int BlockWidth() const { return blockWidth_; }
    // Taken only from 5 to 50.
    void SetBlockWidth(int v);
    TDRGap Gap() const { return gap_; }
    void SetGap(TDRGap g);
    TDRBorderWidth BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(TDRBorderWidth w);
    TDRBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TDRBorderStyle s);

    // Pixels kept free at each edge, and the frame's width.
    int Inset() const { return inset_; }
    int BevelWidth() const { return bevel_; }
    // The right end of the bar for the current progress (the inset when it is at MinValue).
    int BarEnd() const;

    QSize sizeHint() const override { return {100, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setInsets();
    int min_ = 0, max_ = 100, progress_ = 0;
    QColor fore_{0, 0, 0x80};
    QColor back_;
    int blockWidth_ = 15;
    TDRGap gap_ = TDRGap::gThin;
    TDRBorderWidth borderWidth_ = TDRBorderWidth::bwLarge;
    TDRBorderStyle borderStyle_ = TDRBorderStyle::bsLowered;
    int inset_ = 4, bevel_ = 2;
};

} // namespace managers
