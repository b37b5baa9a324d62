/*
 * Shows one contact's alternate numbers in a tool window and hands the chosen one to the dialling
 * box of the console window. SetEnvironment places the window, builds the header sections from the
 * settings and has UpdateScreen fill the list; DrawItem then paints a line from the entry stored
 * with it and the header's current widths. Return, Enter and a double click go through
 * DialChosenNumber and close with mrOk, while Escape closes with mrCancel. Column widths live in
 * the shared console settings, so dragging a section changes what the next SetupColumns reads.
 */
#include "console/dialogs/alternate_numbers_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

#include "console/dialogs/directory_frame.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "platform/ui_text.h"

namespace console {

namespace {
constexpr int kHeight = 250;
// SetupColumns also starts its sum of used pixels with this value, so the picture section and the
// sum stay in step.
constexpr int kPictureSection = 80;
// The pictures beside the state picture: secondary and meeting, no alternates.
constexpr uint8_t kPictureSet = epSecondary | epMeeting;
} // namespace

// Members are initialised in the order of their declaration, so the panel has to be declared ahead
// of the header control and the list, which take it as their parent.
TAlternateNumbersForm::TAlternateNumbersForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool), AlternateNumbersListPanel(new QFrame(this)),
      AlternateNumbersHeaderControl(
          new platform::ui::HeaderControl("AlternateNumbersHeaderControl", AlternateNumbersListPanel)),
      AlternateNumbersListBox(new TListBoxNoPageUp("AlternateNumbersListBox", AlternateNumbersListPanel)),
      host_(host) {
    setObjectName(QStringLiteral("AlternateNumbersForm"));
    setWindowTitle(platform::ui::toQt(strALTERNATE_NUMBERS_FOR));
    AlternateNumbersListPanel->setObjectName(QStringLiteral("AlternateNumbersListPanel"));
    AlternateNumbersListPanel->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(AlternateNumbersListPanel);
    auto* layout = new QVBoxLayout(AlternateNumbersListPanel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    AlternateNumbersHeaderControl->setFixedHeight(AlternateNumbersHeaderControl->fontMetrics().height() + 8);
    layout->addWidget(AlternateNumbersHeaderControl);
    layout->addWidget(AlternateNumbersListBox);
    AlternateNumbersListBox->setListStyle(platform::ui::ListBoxStyle::OwnerDrawFixed);
    AlternateNumbersListBox->setItemHeight(16);
    QPalette palette = AlternateNumbersListBox->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    AlternateNumbersListBox->setPalette(palette);
    // The state argument is dropped because DrawItem works out the selection from the list's
    // itemIndex.
    AlternateNumbersListBox->onDrawItem = [this](QPainter& painter, int index, const QRect& rect,
                                                 platform::ui::ListItemState) {
        DrawItem(painter, index, rect);
    };
    AlternateNumbersListBox->onDoubleClick = [this](int) { AlternateNumbersListBoxDblClick(); };
    AlternateNumbersListBox->installEventFilter(this);
    AlternateNumbersHeaderControl->onSectionTrack = [this](int index, int width, platform::ui::TrackState) {
        try {
            // The new widths are the alternate-numbers widths of the columns.
            const TDisplayColumnList& columns = consoleSettings().AlternateNumbersColumns;
            // Section 0 holds the pictures, so section n belongs to column n - 1: dragging section
            // 3 to 120 pixels stores 120 in Items(2). A drag of section 0 stores nothing.
            if (index >= 1 && index <= columns.Count())
                columns.Items(index - 1)->Widths[cwAlternateNumbers] = width;
            // DrawItem reads the section widths while painting, so a repaint is enough to move the
            // cells.
            AlternateNumbersListBox->viewport()->update();
        } catch (const std::exception& e) {
            EXCEPTION("TAlternateNumbersForm.AlternateNumbersHeaderControlSectionTrack", e.what());
        }
    };
}

// Near the bottom edge the window moves up, near the right edge it gets narrower. On a 1920 x 1080
// screen, top 900 becomes 830 because 900 + 250 exceeds 1080, and left 1700 with width 400 leaves
// a width of 220. The geometry is set before SetupColumns, which fits the sections to width().
// With a null contact the title and the lines stay as they were.
void TAlternateNumbersForm::SetEnvironment(TContactDetails* contact, int top, int left, int width) {
    try {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.height() < top + kHeight)
            top = screen.height() - kHeight;
        if (screen.width() < left + width)
            width = screen.width() - left;
        setGeometry(left, top, width, kHeight);
        SetupColumns();
        if (!contact)
            return;
        setWindowTitle(platform::ui::toQt(strALTERNATE_NUMBERS_FOR + " " + contact->GetFullName()));
        AlternateNumbersListBox->setItemIndex(-1);
        UpdateScreen(contact);
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.SetEnvironment", e.what());
    }
}

// The sections of the "Alternate Numbers Display" columns after the pictures' 80 pixels, fitted
// to the window: the last section takes what is left.
void TAlternateNumbersForm::SetupColumns() {
    platform::ui::HeaderControl& header = *AlternateNumbersHeaderControl;
    header.clearSections();
    header.addSection({"!", kPictureSection, kPictureSection, kPictureSection, false, Qt::AlignCenter});
    const TDisplayColumnList& columns = consoleSettings().AlternateNumbersColumns;
    int used = kPictureSection;
    for (int i = 0; i < columns.Count(); ++i) {
        const TDisplayColumn* column = columns.Items(i);
        int w = column->Widths[cwAlternateNumbers];
        // A stored width of zero or less counts as not set and takes the default; the minimum of
        // 20 is applied afterwards, so it also holds for a small default.
        if (w <= 0)
            w = columns.DefaultColumnWidth();
        w = std::max(w, 20);
        header.addSection({column->DisplayName, w, 20});
        used += w;
    }
    const int room = width() - 4;
    // With a window 500 wide and columns of 100 and 90, used is 270 and room is 496, so the last
    // section grows from 90 to 316. Columns that are already too wide are not shrunk, and without
    // columns the picture section keeps its 80 pixels.
    if (columns.Count() > 0 && used < room) {
        const int last = header.sectionCount() - 1;
        header.setSectionWidth(last, header.sectionWidth(last) + room - used);
    }
}

void TAlternateNumbersForm::UpdateScreen(TContactDetails* contact) {
    try {
        TListBoxNoPageUp& list = *AlternateNumbersListBox;
        list.beginUpdate();
        const int selected = list.itemIndex();
        list.clear();
        if (contact)
            for (const TOrderedEntry& e : OrderedEntries(*contact, consoleSettings().AlternateNumbersOrder))
                list.addItem(e.text, e.entry);
        if (list.count() > selected && selected >= 0)
            list.setItemIndex(selected);
        if (list.itemIndex() < 0 && list.count() > 0)
            list.setItemIndex(0);
        list.endUpdate();
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.UpdateScreen", e.what());
    }
}

void TAlternateNumbersForm::RemoveDisplayObjectLine(const TObject* entry) {
    try {
        // Runs from the end because a deletion moves the later lines up by one. The lines keep
        // plain pointers that DrawItem follows, so this has to be called before the entry is
        // destroyed.
        for (int i = AlternateNumbersListBox->count() - 1; i >= 0; --i)
            if (static_cast<const TObject*>(LineEntry(i)) == entry)
                AlternateNumbersListBox->deleteItem(i);
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.RemoveDisplayObjectLine", e.what());
    }
}

std::string TAlternateNumbersForm::LineText(int index) const {
    return AlternateNumbersListBox->itemText(index);
}

TCustomDisplayObject* TAlternateNumbersForm::LineEntry(int index) const {
    return AlternateNumbersListBox->itemObjectAs<TCustomDisplayObject>(index);
}

void TAlternateNumbersForm::DrawItem(QPainter& painter, int index, const QRect& rect) {
    try {
        const TCustomDisplayObject* entry = LineEntry(index);
        if (!entry)
            return;
        // The selected line keeps the focused colours.
        const bool selected = AlternateNumbersListBox->itemIndex() == index;
        const TEntryColours colours = EntryColours(*AlternateNumbersListBox, selected, true);
        painter.fillRect(rect, colours.back);
        painter.setPen(colours.text);
        DrawEntryPictures(painter, host_, *entry, rect.left() + 2, rect.top(), kPictureSet);
        const TDisplayColumnList& columns = consoleSettings().AlternateNumbersColumns;
        const platform::ui::HeaderControl& header = *AlternateNumbersHeaderControl;
        // Bounded by the sections and by the columns, since the settings may hold a different
        // number of columns than when SetupColumns ran.
        for (int i = 1; i < header.sectionCount() && i <= columns.Count(); ++i) {
            const int left = rect.left() + header.sectionLeft(i);
            const QRect cell(left, rect.top(), header.sectionWidth(i), rect.height());
            DrawEntryText(painter, cell, entry->GetFieldValue(columns.Items(i - 1)->Name));
        }
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.AlternateNumbersListBoxDrawItem", e.what());
    }
}

void TAlternateNumbersForm::DialChosenNumber() {
    const int index = AlternateNumbersListBox->itemIndex();
    if (index < 0)
        return;
    // Without a console window the number goes nowhere, yet the callers still close the form with
    // mrOk.
    if (ConsoleWindow* window = consoleServices().window)
        window->SetEditText(WindowEdit::InternalDialingBox, LineText(index));
}

bool TAlternateNumbersForm::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    try {
        // The keypad modifier is not in this mask, so Enter on the numeric keypad still chooses a
        // number.
        if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DialChosenNumber();
            CloseWith(ModalResult::mrOk);
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseWith(ModalResult::mrCancel);
            return true;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.FormKeyDown", e.what());
    }
    return false;
}

bool TAlternateNumbersForm::eventFilter(QObject* watched, QEvent* event) {
    // The form sees the list's keys first.
    if (watched == AlternateNumbersListBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            FormKeyDown(key->key(), key->modifiers());
            // The key is consumed even when FormKeyDown declines it, so Shift+Return neither dials
            // nor reaches the list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves the keys that arrive while the list lacks the focus, and keeps QDialog's own handling of
// Return and Escape from closing the form with another result.
void TAlternateNumbersForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        FormKeyDown(event->key(), event->modifiers());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAlternateNumbersForm::AlternateNumbersListBoxDblClick() {
    try {
        // A double click with no current line leaves the form open.
        if (AlternateNumbersListBox->itemIndex() < 0)
            return;
        DialChosenNumber();
        CloseWith(ModalResult::mrOk);
    } catch (const std::exception& e) {
        EXCEPTION("TAlternateNumbersForm.AlternateNumbersListBoxDblClick", e.what());
    }
}

} // namespace console
