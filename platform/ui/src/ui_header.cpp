#include "platform/ui_header.h"

#include "platform/ui_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

namespace platform::ui {

HeaderControl::HeaderControl(const std::string& name, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(new QStandardItemModel(0, 0, this)) {
    setObjectName(toQt(name));
    setModel(model_);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QObject::connect(this, &QHeaderView::sectionResized, this,
                     [this](int index, int oldSize, int newSize) { resized(index, oldSize, newSize); });
    QObject::connect(this, &QHeaderView::sectionClicked, this, [this](int index) {
        if (index >= 0 && index < sectionCount() && sections_[static_cast<size_t>(index)].allowClick &&
            onSectionClick)
            onSectionClick(index);
    });
}

int HeaderControl::addSection(const HeaderSection& section) {
    const int index = sectionCount();
    sections_.push_back(section);
    model_->setColumnCount(index + 1);
    model_->setHeaderData(index, Qt::Horizontal, toQt(section.text));
    model_->setHeaderData(index, Qt::Horizontal, QVariant(section.alignment.toInt()), Qt::TextAlignmentRole);
    setSectionWidth(index, section.width);
    return index;
}

void HeaderControl::clearSections() {
    sections_.clear();
    model_->setColumnCount(0);
}

void HeaderControl::setSectionText(int index, const std::string& text) {
    if (index < 0 || index >= sectionCount())
        return;
    sections_[static_cast<size_t>(index)].text = text;
    model_->setHeaderData(index, Qt::Horizontal, toQt(text));
}

void HeaderControl::setSectionImage(int index, int imageIndex) {
    if (index < 0 || index >= sectionCount() ||
        sections_[static_cast<size_t>(index)].imageIndex == imageIndex)
        return;
    sections_[static_cast<size_t>(index)].imageIndex = imageIndex;
    headerDataChanged(Qt::Horizontal, index, index);
}

void HeaderControl::setSectionWidth(int index, int width) {
    if (index < 0 || index >= sectionCount())
        return;
    const HeaderSection& s = sections_[static_cast<size_t>(index)];
    width = std::max(s.minWidth, std::min(s.maxWidth, width));
    sections_[static_cast<size_t>(index)].width = width;
    resizeSection(index, width);
}

void HeaderControl::setSectionLimits(int index, int minWidth, int maxWidth) {
    if (index < 0 || index >= sectionCount())
        return;
    auto& s = sections_[static_cast<size_t>(index)];
    s.minWidth = minWidth;
    s.maxWidth = std::max(minWidth, maxWidth);
    setSectionWidth(index, sectionSize(index));
}

void HeaderControl::setSortMarker(int index, bool ascending) {
    if (index < 0) {
        setSortIndicatorShown(false);
        return;
    }
    setSortIndicatorShown(true);
    setSortIndicator(index, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void HeaderControl::resized(int index, int, int newSize) {
    if (clamping_ || index < 0 || index >= sectionCount())
        return;
    const HeaderSection& s = sections_[static_cast<size_t>(index)];
    const int clamped = std::max(s.minWidth, std::min(s.maxWidth, newSize));
    if (clamped != newSize) {
        clamping_ = true;
        resizeSection(index, clamped);
        clamping_ = false;
    }
    sections_[static_cast<size_t>(index)].width = clamped;
    if (mouseDown_ && onSectionTrack) {
        if (tracking_ != index) {
            tracking_ = index;
            onSectionTrack(index, clamped, TrackState::Begin);
        }
        onSectionTrack(index, clamped, TrackState::Track);
    }
    if (onSectionResize)
        onSectionResize(index);
}

void HeaderControl::mousePressEvent(QMouseEvent* e) {
    mouseDown_ = e->button() == Qt::LeftButton;
    pressed_ = mouseDown_ ? logicalIndexAt(e->position().toPoint()) : -1;
    tracking_ = -1;
    QHeaderView::mousePressEvent(e);
}

void HeaderControl::mouseReleaseEvent(QMouseEvent* e) {
    QHeaderView::mouseReleaseEvent(e);
    mouseDown_ = false;
    pressed_ = -1;
    if (tracking_ >= 0 && onSectionTrack)
        onSectionTrack(tracking_, sectionSize(tracking_), TrackState::End);
    tracking_ = -1;
}

void HeaderControl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex >= 0 && logicalIndex < sectionCount() &&
        sections_[static_cast<size_t>(logicalIndex)].ownerDraw && onDrawSection) {
        painter->save();
        onDrawSection(*painter, logicalIndex, rect, logicalIndex == pressed_ && tracking_ < 0);
        painter->restore();
        return;
    }
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

} // namespace platform::ui
