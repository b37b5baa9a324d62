// A header control on its own (above an owner-drawn list): sections with widths, minimum and
// maximum widths, click, track with begin/track/end, owner draw, section pictures and a sort
// marker.
// GUI thread only.
#pragma once

#include <QHeaderView>
#include <QPixmap>

#include <any>
#include <functional>
#include <string>
#include <vector>

class QStandardItemModel;

namespace platform::ui {

enum class TrackState { Begin, Track, End };

struct HeaderSection {
    std::string text;
    int width = 50;
    int minWidth = 0;
    int maxWidth = 10000;
    bool allowClick = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool ownerDraw = false;
    int imageIndex = -1; // the section's picture in the header's image list, -1 for none
};

class HeaderControl : public QHeaderView {
public:
    explicit HeaderControl(const std::string& name, QWidget* parent = nullptr);

    int addSection(const HeaderSection& section);
    void clearSections();
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    const HeaderSection& section(int index) const { return sections_.at(static_cast<size_t>(index)); }
    void setSectionText(int index, const std::string& text);
    // The section's picture (-1: none); repaints the section.
    void setSectionImage(int index, int imageIndex);
    // The header's image list: the picture of an image index, a null pixmap for none.
    std::function<QPixmap(int imageIndex)> images;
    // Clamped to the section's limits.
    void setSectionWidth(int index, int width);
    int sectionWidth(int index) const { return sectionSize(index); }
    void setSectionLimits(int index, int minWidth, int maxWidth);
    // The left edge of a section in header coordinates.
    int sectionLeft(int index) const { return sectionViewportPosition(index); }

    // Shows the sort marker on `index` (-1: none).
    void setSortMarker(int index, bool ascending = true);
    int sortMarker() const { return isSortIndicatorShown() ? sortIndicatorSection() : -1; }

    // What the header carries for its owner (e.g. the column list it shows).
    std::any tag;

    std::function<void(QPainter&, int index, const QRect& rect, bool pressed)> onDrawSection;
    std::function<void(int index)> onSectionClick;
    std::function<void(int index, int width, TrackState state)> onSectionTrack;
    std::function<void(int index)> onSectionResize;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void resized(int index, int oldSize, int newSize);
    QStandardItemModel* model_;
    std::vector<HeaderSection> sections_;
    bool mouseDown_ = false;
    int pressed_ = -1;  // the section under a pressed mouse button
    int tracking_ = -1; // the section being resized by the mouse
    bool clamping_ = false;
};

} // namespace platform::ui
