/*
 * Builds, sizes and draws the column headers above the console's lists and saves the widths the
 * operator drags. Section 0 is the picture column, so data section i shows column i - 1
 * throughout. ConnectListHeader hooks a header up; from then on HeaderWatch passes mouse moves and
 * drags to the GP_ routines. When a drag ends, the other sections share the remaining room, the
 * last one closes the gap, and the widths go into the operator's settings, where
 * GP_SetupIntExtColumns reads them for the directory columns.
 */
#include "console/window/list_header.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionHeader>

#include <algorithm>
#include <memory>
#include <vector>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::HeaderControl;
using platform::ui::HeaderSection;
using platform::ui::TrackState;

// Also the room kept for each section to the right when maximum widths are worked out.
constexpr int kMinimumDataWidth = 20;

int left(const HeaderControl& header, int section) {
    return header.sectionPosition(section);
}

int right(const HeaderControl& header, int section) {
    return left(header, section) + header.sectionWidth(section);
}

int last(const HeaderControl& header) {
    return header.sectionCount() - 1;
}

void repaint(QWidget* listBox) {
    if (listBox == nullptr)
        return;
    // A scroll area paints its content on the viewport, so updating the widget alone would not
    // redraw the lines.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(listBox))
        area->viewport()->update();
    listBox->update();
}

// The header's sections change without painting in between.
class SectionUpdate {
public:
    // Remembers the previous state, so a nested use, as when GP_SetupIntExtColumns reaches
    // GP_SizeLastColumn, does not switch painting back on too early.
    explicit SectionUpdate(HeaderControl& header) : header_(header), was_(header.updatesEnabled()) {
        header_.setUpdatesEnabled(false);
    }
    ~SectionUpdate() {
        header_.setUpdatesEnabled(was_);
        if (was_)
            header_.viewport()->update();
    }

private:
    HeaderControl& header_;
    bool was_;
};

void setMaximum(HeaderControl& header, int section, int maximum) {
    header.setSectionLimits(section, header.section(section).minWidth, maximum);
}

// Called before a width is set, so that the new width does not exceed a lower maximum left by an
// earlier sizing.
void raiseMaximumTo(HeaderControl& header, int section, int width) {
    if (header.section(section).maxWidth < width)
        setMaximum(header, section, width);
}

TDisplayColumnList* shownColumns(const HeaderControl& header) {
    // The pointer form of any_cast gives null for an empty tag or one of another type, so such
    // headers fall back to their own section text.
    if (const auto* columns = std::any_cast<TDisplayColumnList*>(&header.tag))
        return *columns;
    return nullptr;
}

void storeWidths(const HeaderControl& header, uint8_t kind) {
    TConsoleContext* context = currentConsoleContext();
    // Without a console context or operator settings the widths are simply not saved.
    if (context == nullptr || !context->G_Operator_Registry)
        return;
    TRegistryObject& s = *context->G_Operator_Registry;
    auto width = [&header](int section) {
        return section < header.sectionCount() ? header.sectionWidth(section) : 0;
    };
    switch (kind) {
    case hkInternal:
    case hkExternal:
    case hkAlternateNumbers: {
        TDisplayColumnList& columns = kind == hkInternal   ? s.InternalColumns
                                      : kind == hkExternal ? s.ExternalColumns
                                                           : s.AlternateNumbersColumns;
        // Stops at the shorter of the two, so a header and a column list of different lengths do
        // not overrun each other.
        for (int section = 1; section < header.sectionCount() && section - 1 < columns.Count(); ++section)
            columns.Items(section - 1)->Widths[kind] = width(section);
        break;
    }
    case hkSpeedDials:
        s.SpeedDialPhoneNumberColumnWidth = width(1);
        s.SpeedDialNameColumnWidth = width(2);
        s.SpeedDialCompanyColumnWidth = width(3);
        break;
    case hkHeldCalls:
        s.HeldForColumnWidth = width(1);
        s.HeldTimeColumnWidth = width(2);
        s.HeldCallFromColumnWidth = width(3);
        s.HeldStatusColumnWidth = width(4);
        break;
    default:
        break;
    }
}

// Finishes a drag in order: set the dragged width, renew the maximums, share out the rest, let the
// last section fill up, then save.
void trackEnd(int width, QWidget* listBox, HeaderControl& header, uint8_t kind, int newWidth, int section) {
    const int n = last(header); // data sections 1..n
    header.setSectionWidth(section, newWidth);
    // With fit false only the maximums are renewed; the last section is sized further down, once
    // the others are settled.
    GP_SetupMaximumColumnSizes(width, header, nullptr, false);
    const int client = header.width();
    if (section < n) {
        const int r = n - section;
        // The sections to the right get equal widths. With a 401 pixel header, the dragged section
        // ending at 160 and two sections after it, each gets 241 / 2 = 120.
        const int share = (client - right(header, section)) / r;
        for (int i = section + 1; i <= n; ++i) {
            raiseMaximumTo(header, i, share);
            header.setSectionWidth(i, share);
        }
    } else if (n > 1) {
        // When the last section is dragged, the sections before it absorb the difference. Narrowed
        // by 30 with three data sections before it, each grows by 10; widened, the share is
        // negative and they shrink.
        const int share = (client - right(header, section)) / (n - 1);
        for (int i = 1; i < n; ++i) {
            const int grown = header.sectionWidth(i) + share;
            raiseMaximumTo(header, i, grown);
            header.setSectionWidth(i, grown);
        }
    }
    // Takes up what integer division leaves over: in a 401 pixel header with the last section
    // starting at 280, it gets 121 rather than 120.
    const int fill = header.width() - left(header, n);
    raiseMaximumTo(header, n, fill);
    header.setSectionWidth(n, fill);
    storeWidths(header, kind);
    repaint(listBox);
}

} // namespace

void GP_SetupIntExtColumns(int width, HeaderControl& header, QWidget* listBox, bool fit, uint8_t images,
                           int kind, TDisplayColumnList& columns) {
    try {
        {
            SectionUpdate update(header);
            header.clearSections();
            int pictures = 40;
            // Each picture kind present adds 20 to the base of 40, so all three make the column
            // 100 wide.
            for (uint8_t bit : {lpAlternates, lpMeeting, lpSecondary})
                if (images & bit)
                    pictures += 20;
            HeaderSection first;
            first.text = "!";
            first.allowClick = false;
            first.ownerDraw = true;
            first.alignment = Qt::AlignCenter;
            // Equal limits fix the width of the picture column.
            first.minWidth = first.maxWidth = first.width = pictures;
            header.addSection(first);
            const int fallback = columns.DefaultColumnWidth();
            for (int i = 0; i < columns.Count(); ++i) {
                const TDisplayColumn& column = *columns.Items(i);
                HeaderSection data;
                data.text = column.DisplayName;
                data.allowClick = true;
                data.ownerDraw = true;
                data.minWidth = kMinimumDataWidth;
                // Widths has room for kinds 0 to 2; another kind, or a stored width of 0, gets the
                // default width.
                const int stored = kind >= 0 && kind < 3 ? column.Widths[static_cast<size_t>(kind)] : 0;
                data.width = stored != 0 ? stored : fallback;
                header.addSection(data);
            }
            if (fit)
                GP_SetupMaximumColumnSizes(width, header, listBox, true);
        }
        repaint(listBox);
    } catch (const std::exception& e) {
        EXCEPTION("GP_SetupIntExtColumns", e.what());
    }
}

void GP_SetupMaximumColumnSizes(int width, HeaderControl& header, QWidget* listBox, bool fit) {
    try {
        const int n = last(header);
        for (int i = 1; i <= n; ++i) {
            const int toTheRight = n - i;
            // Leaves each section to the right its minimum of 20. With width 400, three data
            // sections and section 1 starting at 40, its maximum is 400 - 4 - 40 - 40 = 316.
            setMaximum(header, i, width - 4 - left(header, i) - kMinimumDataWidth * toTheRight);
        }
        if (fit && listBox != nullptr)
            GP_SizeLastColumn(width, header, listBox);
    } catch (const std::exception& e) {
        EXCEPTION("GP_SetupMaximumColumnSizes", e.what());
    }
}

void GP_SizeLastColumn(int width, HeaderControl& header, QWidget* listBox) {
    try {
        const int n = last(header);
        if (n < 0)
            return;
        bool changed = false;
        {
            SectionUpdate update(header);
            const int before = header.sectionWidth(n);
            header.setSectionWidth(n, width - 4 - left(header, n));
            // The width is read back instead of compared with the requested one, as the header may
            // have limited it; the list is repainted only on a real change.
            changed = header.sectionWidth(n) != before;
        }
        if (changed)
            repaint(listBox);
    } catch (const std::exception& e) {
        EXCEPTION("GP_SizeLastColumn", e.what());
    }
}

void GP_HeaderControlSectionTrack(int width, QWidget* listBox, HeaderControl* header, uint8_t kind,
                                  TrackState state, int newWidth, int section) {
    try {
        // Section 0 is refused because the picture column has a fixed width.
        if (header == nullptr || section < 1 || section >= header->sectionCount())
            return;
        switch (state) {
        case TrackState::Begin:
            // The last section may grow only as far as the header's right edge.
            if (section == last(*header))
                setMaximum(*header, section, header->width() - left(*header, section));
            break;
        case TrackState::End:
            if (newWidth != header->sectionWidth(section))
                trackEnd(width, listBox, *header, kind, newWidth, section);
            break;
        case TrackState::Track:
            break;
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_HeaderControlSectionTrack", e.what());
    }
}

void GP_HeaderControlMouseMove(HeaderControl& header, int x, int) {
    try {
        // Shows the plain arrow up to 7 pixels before the end of section 1, because the picture
        // column cannot be resized. If section 1 ends at 160, x = 153 still gives the arrow and x
        // = 154 releases the cursor.
        if (header.sectionCount() > 1 && x > right(header, 1) - 7)
            header.unsetCursor();
        else
            header.setCursor(Qt::ArrowCursor);
    } catch (const std::exception& e) {
        EXCEPTION("GP_HeaderControlMouseMove", e.what());
    }
}

constexpr int kSortMarkWidth = 12;

void GP_DrawHeaderSection(HeaderControl& header, QPainter& painter, int section, const QRect& rect,
                          bool pressed) {
    try {
        if (section < 0 || section >= header.sectionCount())
            return;
        QStyleOptionHeader face;
        face.initFrom(&header);
        face.rect = rect;
        face.section = section;
        face.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        face.position = QStyleOptionHeader::Middle;
        header.style()->drawControl(QStyle::CE_HeaderSection, &face, &painter, &header);

        const HeaderSection& s = header.section(section);
        std::string text = s.text;
        // The column list's current name wins over the text stored in the section, so a renamed
        // column shows without rebuilding the header.
        if (section > 0)
            if (const TDisplayColumnList* columns = shownColumns(header);
                columns && section - 1 < columns->Count())
                text = columns->Items(section - 1)->DisplayName;
        QRect room = rect;
        room.setLeft(rect.left() + (section == 0 && text.size() > 4 ? 2 : 4));
        room.setTop(rect.top() + 1);
        // A picture, else the sort marker, sits at the section's right end and the text stops
        // before it; without either the text keeps 2 pixels from the right edge.
        const QPixmap image = s.imageIndex >= 0 && header.images ? header.images(s.imageIndex) : QPixmap();
        const bool marked = image.isNull() && header.sortMarker() == section;
        room.setRight(rect.right() - (!image.isNull() ? image.width() : marked ? kSortMarkWidth : 2));
        if (!image.isNull()) {
            // QRect::right() is the last pixel inside, hence the + 1: with right() 99 and a 16
            // pixel picture, it is drawn from 84 to 99.
            painter.drawPixmap(rect.right() + 1 - image.width(), rect.top(), image);
        } else if (marked) {
            QStyleOption arrow;
            arrow.rect = QRect(rect.right() - kSortMarkWidth + 2, rect.center().y() - 4, 8, 8);
            arrow.palette = header.palette();
            header.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, &header);
        }
        const QString shown =
            painter.fontMetrics().elidedText(platform::ui::toQt(text), Qt::ElideRight, room.width());
        painter.setPen(header.palette().color(QPalette::ButtonText));
        painter.drawText(room, static_cast<int>(s.alignment | Qt::AlignVCenter), shown);
    } catch (const std::exception& e) {
        EXCEPTION("GP_DrawHeaderSection", e.what());
    }
}

namespace {

// Watches the header's mouse moves, and remembers the widths the sections had when the mouse
// button went down: the header resizes a section while it is dragged, the routine wants the
// width before the drag.
class HeaderWatch : public QObject {
public:
    // Made a child of the header, which therefore deletes it.
    HeaderWatch(HeaderControl& header, QWidget* listBox, uint8_t kind, std::function<int()> width)
        : QObject(&header), header_(header), listBox_(listBox), kind_(kind), width_(std::move(width)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            GP_HeaderControlMouseMove(header_, at.x(), at.y());
        } else if (event->type() == QEvent::MouseButtonPress) {
            pressed_.clear();
            for (int i = 0; i < header_.sectionCount(); ++i)
                pressed_.push_back(header_.sectionWidth(i));
        }
        // The event is only observed; returning true would keep it from the header and stop
        // dragging.
        return false;
    }

    void track(int section, int width, TrackState state) {
        // GP_HeaderControlSectionTrack ignores a drag whose new width equals the current one. The
        // section already has its dragged width by now, so without going back to the width at the
        // button press no drag would be shared out or saved.
        if (state == TrackState::End && section < static_cast<int>(pressed_.size()))
            header_.setSectionWidth(section, pressed_[static_cast<size_t>(section)]);
        // The list width is asked for on each call, so a list resized since connecting is measured
        // correctly.
        GP_HeaderControlSectionTrack(width_(), listBox_, &header_, kind_, state, width, section);
    }

private:
    HeaderControl& header_;
    QWidget* listBox_;
    uint8_t kind_;
    std::function<int()> width_;
    std::vector<int> pressed_;
};

} // namespace

void ConnectListHeader(HeaderControl& header, QWidget* listBox, uint8_t kind, std::function<int()> width) {
    auto* watch = new HeaderWatch(header, listBox, kind, std::move(width));
    header.setMouseTracking(true);
    // Qt sends moves without a pressed button only to widgets with mouse tracking on, and the
    // cursor routine needs them.
    header.viewport()->setMouseTracking(true);
    header.viewport()->installEventFilter(watch);
    header.onDrawSection = [&header](QPainter& painter, int section, const QRect& rect, bool pressed) {
        GP_DrawHeaderSection(header, painter, section, rect, pressed);
    };
    // The raw pointer stays valid as long as the header does, since the header owns the watch.
    header.onSectionTrack = [watch](int section, int w, TrackState state) {
        watch->track(section, w, state);
    };
}

} // namespace console
