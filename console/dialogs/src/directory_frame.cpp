/*
 * Shows the entries through which one contact can be reached as lines of a list, with pictures in
 * the first column and texts in the others. SetEnvironment fixes the mode, flags and columns, then
 * UpdateScreen fills `entries_` from the contact in the order the settings give. The list holds no
 * texts of its own: painting, hints and selection go back to `entries_` by row number, so that
 * vector and the list's row count have to change together. The entries are borrowed pointers, so
 * the contact must stay alive while its lines are shown. A click on a text column sorts `entries_`
 * in place.
 */
#include "console/dialogs/directory_frame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace console {

namespace {

constexpr int kLineHeight = 16;
// Step used for a picture that has no pixmap, so the pictures after it keep their places.
constexpr int kPictureWidth = 16;

// 1 internal, 2 external; a link always shows an internal contact.
int directoryKind(const TCustomDisplayObject& entry) {
    if (dynamic_cast<const TAlternateContactDetails*>(&entry))
        return 1;
    // An entry without a contact counts as internal.
    return entry.Contact && entry.Contact->Type != 1 ? 2 : 1;
}

// Gives the display object of the contact's first phone of this kind; null when there is no such
// phone, which callers must test.
TDisplayObject* entryOfNumber(const TContactDetails& contact, int kind) {
    const TPhoneDetails* phone = contact.Phones.FirstOfKind(kind);
    return phone ? contact.DisplayObjects.Find(phone->PhoneRef) : nullptr;
}

// The linked contact's first internal number as received, when it has an internal entry.
bool linkedInternal(const TAlternateContactDetails* link, std::string& number) {
    if (!link || !link->LinkedContact || !link->LinkedContact->GetInternalDisplayObject())
        return false;
    const TPhoneDetails* phone = link->LinkedContact->Phones.FirstOfKind(1);
    // An internal entry without an internal phone still counts, with an empty number. `number` is
    // written on every true return and left alone on false.
    number = phone ? phone->NumberText : std::string();
    return true;
}

} // namespace

// The match is exact and case-sensitive: "Home" gives 2, "home" gives -1. OrderedEntries takes a
// result above 0 as a phone kind and skips other names.
int OrderEntryNumberKind(std::string_view name) {
    static const std::pair<std::string_view, int> kinds[] = {
        {"Business 1", 4}, {"Business 2", 5}, {"Home", 2}, {"Mobile", 3}, {"Pager", 7}, {"Fax", 6}};
    for (const auto& [caption, kind] : kinds)
        if (name == caption)
            return kind;
    return -1;
}

// Walks the names in `order` and appends what the contact has for each, so the result follows that
// order and a name listed twice gives its entries twice. For "Mobile", "Alternate", the mobile
// entry comes first, then each alternate whose linked contact has an internal entry. The returned
// entries still belong to the contact.
std::vector<TOrderedEntry> OrderedEntries(const TContactDetails& contact, const TDisplayColumnList& order) {
    std::vector<TOrderedEntry> out;
    std::string number;
    for (int i = 0; i < order.Count(); ++i) {
        const std::string& name = order.Items(i)->Name;
        if (name == "Assistant") {
            if (TAlternateContactDetails* link = contact.Assistant.made();
                link && linkedInternal(link, number))
                out.push_back({link, number});
        } else if (name == "Alternate") {
            for (int a = 0; a < contact.Alternates.Count(); ++a)
                if (linkedInternal(contact.Alternates.At(a), number))
                    out.push_back({contact.Alternates.At(a), number});
        } else if (const int kind = OrderEntryNumberKind(name); kind > 0) {
            // A non-null entry means FirstOfKind found a phone of this kind, so its result can be
            // dereferenced in the next line.
            if (TDisplayObject* entry = entryOfNumber(contact, kind))
                out.push_back({entry, contact.Phones.FirstOfKind(kind)->Number});
        }
    }
    return out;
}

// A selected line is highlighted only while the list has the focus; without it the line falls back
// to the button colour. Other lines use the tooltip background, which the constructor also gives
// to the empty part of the list.
TEntryColours EntryColours(const QWidget& list, bool selected, bool focused) {
    const QPalette& p = list.palette();
    if (selected && focused)
        return {p.color(QPalette::Highlight), p.color(QPalette::HighlightedText)};
    if (selected)
        return {p.color(QPalette::Button), p.color(QPalette::WindowText)};
    return {p.color(QPalette::ToolTipBase), p.color(QPalette::WindowText)};
}

// Draws the pictures from left to right with a gap of 2 pixels and returns the x after the last
// one. With no flags and pictures 16 wide, starting at 2 gives 2 + 18 + 18 = 38, which fits the 40
// pixels SetEnvironment reserves for that case.
int DrawEntryPictures(QPainter& painter, const TDirectoryDialogHost& host, const TCustomDisplayObject& entry,
                      int x, int top, uint8_t flags) {
    auto draw = [&](const TSharedPicture* picture) {
        const QPixmap pixmap = host.Picture(picture);
        if (!pixmap.isNull())
            painter.drawPixmap(x, top, pixmap);
        return pixmap.isNull() ? kPictureWidth : pixmap.width();
    };
    // The device picture replaces the entry's main picture, and only for external entries; it
    // takes no extra room.
    const bool device = (flags & epDeviceForExternal) && directoryKind(entry) != 1;
    x += draw(device ? entry.GetDeviceImage() : entry.GetImage()) + 2;
    if (flags & epSecondary)
        x += draw(entry.GetSecondaryImage()) + 2;
    if (flags & epMeeting)
        x += draw(entry.GetMeetingImage()) + 2;
    x += draw(entry.GetNotesImage()) + 2;
    if (flags & epAlternates)
        x += draw(entry.GetAlternatesImage()) + 2;
    return x;
}

void DrawCutText(QPainter& painter, const QRect& area, const std::string& text) {
    // A cell narrower than its text inset has a negative width, which is raised to 0 before the
    // text is shortened.
    const QString shown =
        painter.fontMetrics().elidedText(platform::ui::toQt(text), Qt::ElideRight, std::max(0, area.width()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void DrawEntryText(QPainter& painter, const QRect& cell, const std::string& text) {
    DrawCutText(painter, cell.adjusted(6, 0, 0, 0), text);
}

// Draws each cell of a line: the pictures in the first, the texts in the others.
class TDirectoryFrame::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDirectoryFrame& frame) : QStyledItemDelegate(&frame), frame_(frame) {}

    // The height is fixed for each line, whatever the font; only the width comes from the base
    // class.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kLineHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        try {
            const int row = index.row();
            // The row comes from the list's model, so it is checked against `entries_` before it
            // is used as an index.
            if (row < 0 || row >= static_cast<int>(frame_.entries_.size()))
                return;
            const TCustomDisplayObject& entry = *frame_.entries_[static_cast<size_t>(row)];
            const bool selected = option.state & QStyle::State_Selected;
            // The focus is asked of the list itself, so all cells of a selected line get the same
            // colours.
            const bool focused = frame_.DirectoryListView->hasFocus();
            const TEntryColours colours = EntryColours(*frame_.DirectoryListView, selected, focused);
            painter->save();
            painter->fillRect(option.rect, colours.back);
            painter->setPen(colours.text);
            if (index.column() == 0) {
                const int x = option.rect.left() == 0 ? 2 : option.rect.left();
                DrawEntryPictures(*painter, frame_.host_, entry, x, option.rect.top(), frame_.flags_);
            } else {
                DrawEntryText(*painter, option.rect, frame_.DirectoryListViewData(row, index.column()));
            }
            if (selected && focused) {
                // The focus rectangle around the whole line, a side at a time.
                QPen dotted(colours.text, 1, Qt::DotLine);
                painter->setPen(dotted);
                const QRect r = option.rect.adjusted(0, 0, -1, -1);
                painter->drawLine(r.topLeft(), r.topRight());
                painter->drawLine(r.bottomLeft(), r.bottomRight());
                // Every cell draws its top and bottom, but only the outer columns draw a vertical
                // side, so the cells join into one rectangle without lines between them.
                if (index.column() == 0)
                    painter->drawLine(r.topLeft(), r.bottomLeft());
                if (index.column() == index.model()->columnCount() - 1)
                    painter->drawLine(r.topRight(), r.bottomRight());
            }
            painter->restore();
        } catch (const std::exception& e) {
            // Qt does not support exceptions thrown out of its event handling, so they end here.
            // The callbacks and the event filter below do the same.
            EXCEPTION("TDirectoryFrame.DirectoryListViewDrawItem", e.what());
        }
    }

private:
    TDirectoryFrame& frame_;
};

// Wires the list to this frame: texts, row objects, column clicks and hints come through callbacks
// that capture `this`. The list is a child of the frame.
TDirectoryFrame::TDirectoryFrame(TDirectoryDialogHost& host, QWidget* parent)
    : QFrame(parent), DirectoryListView(new platform::ui::ReportView("DirectoryListView", this)),
      host_(host) {
    setObjectName(QStringLiteral("DirectoryFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DirectoryListView);
    DirectoryListView->setItemDelegate(new Delegate(*this));
    DirectoryListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = DirectoryListView->palette();
    // The area below the last line is painted with Base, so it gets the colour EntryColours uses
    // for unselected lines.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    DirectoryListView->setPalette(palette);
    DirectoryListView->setOwnerData(
        [this](int row, int column) { return DirectoryListViewData(row, column); },
        [this](int row) -> void* {
            return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(row)]
                                                                       : nullptr;
        });
    DirectoryListView->onColumnClick = [this](int column) { DirectoryListViewColumnClick(column); };
    DirectoryListView->onInfoTip = [this](int row) { return DirectoryListViewInfoTip(row); };
    QHeaderView* header = DirectoryListView->header();
    header->setMinimumSectionSize(20);
    // The picture column can be neither resized nor clicked.
    header->viewport()->installEventFilter(this);
    // The list is watched too, because the header's colours depend on its focus.
    DirectoryListView->installEventFilter(this);
}

TDirectoryFrame::~TDirectoryFrame() = default;

bool TDirectoryFrame::eventFilter(QObject* watched, QEvent* event) {
    try {
        QHeaderView* header = DirectoryListView->header();
        if (watched == header->viewport() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Returning true swallows the press, so the header never starts a click or a drag from
            // the picture column. Other events go on to the base class.
            if (header->logicalIndexAt(mouse->position().toPoint()) == 0)
                return true;
        }
        if (watched == DirectoryListView &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            headerColours();
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.NewLVWndProc", e.what());
    }
    return QFrame::eventFilter(watched, event);
}

// With "Selected Section Colour Change" on, the header's texts take the setting's colour while
// the list has the focus.
void TDirectoryFrame::headerColours() {
    const TRegistryObject& settings = consoleSettings();
    QHeaderView* header = DirectoryListView->header();
    // Starting from the list's palette each time drops the special colour again when the focus
    // leaves or the setting is off.
    QPalette palette = DirectoryListView->palette();
    if (settings.SelectedSectionColourChange && DirectoryListView->hasFocus())
        palette.setColor(QPalette::ButtonText,
                         platform::ui::toQColor(static_cast<uint32_t>(settings.SelectedSectionFontColour)));
    header->setPalette(palette);
    header->viewport()->update();
}

// Resets the frame for a new use: sorting, flags, columns and lines. Only pointers to the columns
// are kept, so `columns` and its items must outlive their use here, until the next call. Null
// `columns` leaves just the picture column; a null contact leaves the list empty.
void TDirectoryFrame::SetEnvironment(TContactDetails* contact, TDirectoryFrameMode mode,
                                     const TDisplayColumnList* columns, uint8_t flags) {
    try {
        // QuickSort orders texts with the function chosen here, so a changed search type takes
        // effect at the next call.
        compare_ =
            consoleSettings().SearchType == kStringSearchType ? GP_String_AnsiCompareText : AnsiCompareText;
        sortAscending_ = true;
        sortColumn_ = -1;
        mode_ = mode;
        flags_ = flags;
        columns_.clear();
        // 40 covers the main and notes pictures, which are drawn for each entry; each optional
        // picture adds 20. With epAlternates and epMeeting the column is 80 wide.
        int pictures = 40;
        for (uint8_t flag : {epAlternates, epSecondary, epMeeting})
            if (flags & flag)
                pictures += 20;
        std::vector<platform::ui::ReportColumn> shown;
        shown.push_back({"!", pictures, false, Qt::AlignCenter});
        for (int i = 0; columns && i < columns->Count(); ++i) {
            const TDisplayColumn* column = columns->Items(i);
            int width = 0;
            // For the other modes the mode's value is the index into Widths. PresenceWarning reads
            // no stored width and takes the default.
            if (mode != TDirectoryFrameMode::PresenceWarning)
                width = column->Widths[static_cast<size_t>(mode)];
            // A stored width of 0 means none is set. With a default of 100, a stored 0 gives 100,
            // while a stored 8 is raised to 20, the header's minimum.
            if (width == 0)
                width = columns->DefaultColumnWidth();
            shown.push_back({column->DisplayName, std::max(width, 20)});
            // The picture column is not in `columns_`, so list column n belongs to `columns_[n -
            // 1]`.
            columns_.push_back(column);
        }
        // The old lines go before the columns change, so no old entry is asked for a field of the
        // new columns.
        entries_.clear();
        DirectoryListView->setRowCount(0);
        DirectoryListView->setColumns(shown);
        DirectoryListView->header()->setSectionResizeMode(0, QHeaderView::Fixed);
        headerColours();
        if (contact)
            UpdateScreen(contact);
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.SetEnvironment", e.what());
    }
}

// Rebuilds the lines from the contact, in the settings' order. A null contact empties the list,
// which also drops the pointers into the previous contact.
void TDirectoryFrame::UpdateScreen(TContactDetails* contact) {
    try {
        const int selected = DirectoryListView->selectedRow();
        entries_.clear();
        if (contact) {
            const TRegistryObject& settings = consoleSettings();
            for (const TOrderedEntry& e : OrderedEntries(*contact, settings.AlternateNumbersOrder))
                entries_.push_back(e.entry);
            // Both inserts go to the front, so the later one ends up first: the redirect link,
            // then the internal entry, then the ordered entries.
            if (mode_ == TDirectoryFrameMode::PresenceWarning) {
                if (TDisplayObject* internal = entryOfNumber(*contact, 1))
                    entries_.insert(entries_.begin(), internal);
                const TDSKContactStatus* state = contact->ContactStatus;
                if (state && state->RedirectLink->LinkedContact)
                    entries_.insert(entries_.begin(), state->RedirectLink.get());
            }
        }
        const int count = static_cast<int>(entries_.size());
        DirectoryListView->setRowCount(count);
        // The selection is kept by row number, not by entry. If row 4 was selected and only 3
        // lines remain, row 0 is selected instead; an empty list selects nothing.
        if (selected >= 0 && selected < count)
            DirectoryListView->setSelectedRow(selected);
        else if (count > 0)
            DirectoryListView->setSelectedRow(0);
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.UpdateScreen", e.what());
    }
}

// Supplies the text of a cell whenever the list or the delegate asks. Column 0 holds pictures and
// gives an empty text, as do a row or column out of range and a failed lookup.
std::string TDirectoryFrame::DirectoryListViewData(int row, int column) const {
    try {
        if (row < 0 || row >= static_cast<int>(entries_.size()) || column < 1 ||
            column > static_cast<int>(columns_.size()))
            return {};
        return entries_[static_cast<size_t>(row)]->GetFieldValue(
            columns_[static_cast<size_t>(column - 1)]->Name);
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.DirectoryListViewData", e.what());
        return {};
    }
}

void TDirectoryFrame::DirectoryListViewColumnClick(int column) {
    try {
        // A repeated click on the sorted column turns the direction round; another column starts
        // ascending. Clicks on 2, 2, 3 sort ascending, descending, ascending.
        sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
        if (column < 1 || column > static_cast<int>(columns_.size()))
            return;
        sortColumn_ = column;
        QuickSort(columns_[static_cast<size_t>(column - 1)]->Name, 0, static_cast<int>(entries_.size()) - 1,
                  sortAscending_);
        // Sorting only reorders `entries_`, so the list has to be told to fetch its texts again.
        DirectoryListView->refreshRows();
        DirectoryListView->viewport()->update();
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.DirectoryListViewColumnClick", e.what());
    }
}

// Sorts the inclusive range `low` to `high` of `entries_` in place by the text of `field`. Ranges
// of fewer than two lines return at once, which also covers an empty list. Entries with equal
// texts may change their order.
void TDirectoryFrame::QuickSort(const std::string& field, int low, int high, bool ascending) {
    try {
        if (low < 0 || high >= static_cast<int>(entries_.size()) || high - low < 1)
            return;
        // `before(a, b)`: a goes before b in the direction asked.
        auto before = [&](const std::string& a, const std::string& b) {
            const int c = compare_(a, b);
            return ascending ? c < 0 : c > 0;
        };
        auto text = [&](int i) { return entries_[static_cast<size_t>(i)]->GetFieldValue(field); };
        std::uniform_int_distribution<int> pick(low, high);
        // A random pivot keeps an already sorted list, common after a repeated click, from
        // regularly splitting badly. The text is copied because the swaps below move the entry it
        // came from.
        const std::string pivot = text(pick(random_));
        int i = low, j = high;
        while (i <= j) {
            // Both scans stop at texts equal to the pivot, which keeps them inside the range
            // without a bounds test. This relies on `compare_` returning 0 for equal texts and
            // ordering all texts consistently.
            while (before(text(i), pivot))
                ++i;
            while (before(pivot, text(j)))
                --j;
            if (i <= j) {
                // For C, A, B with pivot B, C and B are swapped to give B, A, C. The scans then
                // cross with j = 1 and i = 2, leaving B, A to be sorted by the first recursive
                // call.
                std::swap(entries_[static_cast<size_t>(i)], entries_[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (low < j)
            QuickSort(field, low, j, ascending);
        if (i < high)
            QuickSort(field, i, high, ascending);
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.QuickSort", e.what());
    }
}

// An invalid row gives an empty hint; after an exception the result is whatever had been written
// to `hint` by then.
std::string TDirectoryFrame::DirectoryListViewInfoTip(int row) const {
    std::string hint;
    try {
        if (row >= 0 && row < static_cast<int>(entries_.size()))
            GP_ReturnHintStr(entries_[static_cast<size_t>(row)], hint);
    } catch (const std::exception& e) {
        EXCEPTION("TDirectoryFrame.DirectoryListViewInfoTip", e.what());
    }
    return hint;
}

// Null when no valid row is selected. The entry is borrowed from the contact, so callers should
// not keep it beyond the contact's life.
TCustomDisplayObject* TDirectoryFrame::SelectedEntry() const {
    const int row = DirectoryListView->selectedRow();
    return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(row)] : nullptr;
}

} // namespace console
