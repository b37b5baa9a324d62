/*
 * Shows the dialog that puts a call on hold, with notes and the person it is held for, and hands
 * the answer back in HeldForNumber, HeldForName, HeldNotesText and HoldResult. Showing it resets
 * its state and fills a directory list sorted by SortColumn. That column also decides what the
 * search box matches, which header section is marked and how typed text is read on OK. Typing
 * moves the selection and selecting rewrites the search text, so the two normally agree when
 * OkBtnClick compares them. Keys pass through eventFilter, which gives Enter and Page Down their
 * meaning for each control.
 */
#include "console/window/hold_form.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "common/controls/filter_align_edit.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "console/window/directory_drawing.h"
#include "console/window/list_header.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::fromQt;
using platform::ui::HeaderSection;
using platform::ui::toQt;

namespace {

std::string trimmed(const std::string& text) {
    return std::string(platform::trim(text));
}

// Handlers catch and log here under a routine name because Qt does not support exceptions thrown
// through its event dispatch.
void logException(const char* routine, const std::exception& e) {
    GP_LogFields({"EXCEPTION", routine, e.what()});
}

bool isPageDown(int key) {
    return key == Qt::Key_PageDown;
}

} // namespace

// Builds the controls and wires their signals; the directory rows come later, in FormActivate.
// Widgets and layouts end up parented to the dialog, directly or through a group box, so Qt
// deletes them with it.
THoldForm::THoldForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HoldForm");
    setWindowTitle("Hold Call");
    auto* layout = new QVBoxLayout(this);

    auto* notes = new QGroupBox(" Held Notes ", this);
    notes->setObjectName("HeldNotesGroup");
    auto* notesLayout = new QVBoxLayout(notes);
    auto* hint = new QLabel("Press Ctrl+Enter for a new line.", notes);
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    HeldNotes = new QPlainTextEdit(notes);
    HeldNotes->setObjectName("HeldNotes");
    HeldNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HeldNotes->setFixedHeight(70);
    QPalette tip = HeldNotes->palette();
    tip.setColor(QPalette::Base, QColor(0xff, 0xff, 0xe1));
    HeldNotes->setPalette(tip);
    // The filter sees Enter before the editor does; without it Enter would start a new line
    // instead of confirming.
    HeldNotes->installEventFilter(this);
    notesLayout->addWidget(hint);
    notesLayout->addWidget(HeldNotes);
    layout->addWidget(notes);

    auto* heldFor = new QGroupBox(" Held For ", this);
    heldFor->setObjectName("HeldForGroup");
    auto* heldForLayout = new QVBoxLayout(heldFor);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel("Held For:", heldFor));
    IntFindEditBox = new TFilterAlignEdit("IntFindEditBox", heldFor);
    IntFindEditBox->installEventFilter(this);
    findRow->addWidget(IntFindEditBox, 1);
    IntSortByLastName = new QRadioButton("&Last Name", heldFor);
    IntSortByLastName->setObjectName("IntSortByLastName");
    IntSortByFirstName = new QRadioButton("&First Name", heldFor);
    IntSortByFirstName->setObjectName("IntSortByFirstName");
    IntSortByNumber = new QRadioButton("&Number", heldFor);
    IntSortByNumber->setObjectName("IntSortByNumber");
    IntSortByNumber->setChecked(true);
    heldForLayout->addLayout(findRow);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(IntSortByLastName);
    sortRow->addWidget(IntSortByFirstName);
    sortRow->addWidget(IntSortByNumber);
    sortRow->addStretch();
    heldForLayout->addLayout(sortRow);
    // The radio buttons are connected through clicked, which setChecked does not emit.
    // PopulateInternalDirectoryList can therefore check a button without calling SortByClick
    // again.
    QObject::connect(IntSortByFirstName, &QRadioButton::clicked, this, [this] { SortByClick(kByFirstName); });
    QObject::connect(IntSortByLastName, &QRadioButton::clicked, this, [this] { SortByClick(kByLastName); });
    QObject::connect(IntSortByNumber, &QRadioButton::clicked, this, [this] { SortByClick(kByNumber); });

    DirectoryPanel = new QWidget(heldFor);
    DirectoryPanel->setObjectName("DirectoryPanel");
    auto* panelLayout = new QVBoxLayout(DirectoryPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    InternalDirectoryHeaderControl =
        new platform::ui::HeaderControl("InternalDirectoryHeaderControl", DirectoryPanel);
    // The section texts also act as keys: the sort marker and section clicks compare them with the
    // name and number text constants, and drawRow looks up its columns by them. A changed caption
    // must change in those places too, or its column no longer sorts or draws.
    const std::pair<const char*, int> sections[] = {{"Number", 102}, {"Last Name", 135}, {"First Name", 135}};
    for (const auto& [text, width] : sections) {
        HeaderSection section;
        section.text = text;
        section.width = width;
        section.minWidth = 20;
        section.ownerDraw = true;
        InternalDirectoryHeaderControl->addSection(section);
    }
    InternalDirectoryHeaderControl->setFixedHeight(20);
    // The header and list callbacks capture this, which holds because both controls are children
    // of the dialog and do not outlive it.
    InternalDirectoryHeaderControl->onDrawSection = [this](QPainter& p, int index, const QRect& rect,
                                                           bool pressed) {
        GP_DrawHeaderSection(*InternalDirectoryHeaderControl, p, index, rect, pressed);
    };
    InternalDirectoryHeaderControl->onSectionClick = [this](int index) {
        InternalDirectoryHeaderControlSectionClick(index);
    };
    InternalDirectoryHeaderControl->onSectionTrack = [this](int index, int width,
                                                            platform::ui::TrackState state) {
        InternalDirectoryHeaderControlSectionTrack(index, width, state);
    };
    InternalExtensionsList = new platform::ui::ListBox("InternalExtensionsList", DirectoryPanel);
    InternalExtensionsList->setListStyle(platform::ui::ListBoxStyle::OwnerDrawFixed);
    InternalExtensionsList->setItemHeight(16);
    InternalExtensionsList->setFrameShape(QFrame::NoFrame);
    QPalette listTip = InternalExtensionsList->palette();
    listTip.setColor(QPalette::Base, QColor(0xff, 0xff, 0xe1));
    InternalExtensionsList->setPalette(listTip);
    InternalExtensionsList->installEventFilter(this);
    InternalExtensionsList->onDrawItem = [this](QPainter& p, int index, const QRect& rect,
                                                platform::ui::ListItemState state) {
        drawRow(p, index, rect, state);
    };
    InternalExtensionsList->onDoubleClick = [this](int) {
        // A double click can land on empty space, so it confirms only when a row is selected.
        if (InternalExtensionsList->itemIndex() >= 0)
            OkBtnClick();
    };
    QObject::connect(InternalExtensionsList, &QListWidget::itemClicked, this,
                     [this] { InternalExtensionsListClick(); });
    panelLayout->addWidget(InternalDirectoryHeaderControl);
    panelLayout->addWidget(InternalExtensionsList, 1);
    heldForLayout->addWidget(DirectoryPanel, 1);
    layout->addWidget(heldFor, 1);

    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton("&OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    OkBtn->installEventFilter(this);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->installEventFilter(this);
    helpbtn = new QPushButton("&Help", this);
    helpbtn->setObjectName("helpbtn");
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(helpbtn);
    layout->addLayout(buttons);
    QObject::connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    QObject::connect(helpbtn, &QPushButton::clicked, this, [this] { helpbtnClick(); });
    // QDialog emits finished for OK, Cancel, Escape and the window's close button alike, so
    // FormClose runs whichever way the dialog ends.
    QObject::connect(this, &QDialog::finished, this, [this] { FormClose(); });
    resize(420, 440);
}

// Gives the internal directory's list in the order of SortColumn, or null when there are no
// directory views. The list box is filled from it in the same order, so an index from FindNearest
// is also a row number, as long as the box was refilled after SortColumn last changed.
TCustomSearchList* THoldForm::sortedList() const {
    TConsoleContext& c = consoleContext();
    if (!c.G_DirectoryViews)
        return nullptr;
    return c.G_DirectoryViews->ShownIn(WindowList::InternalDirectoryListBox).View->ColumnList(SortColumn);
}

// The text an entry is sorted and searched by. It must follow the same column as sortedList, or
// the text written on selection would not match the typed text that OkBtnClick checks.
std::string THoldForm::keyOf(const TDisplayObject& entry) const {
    switch (SortColumn) {
    case kByLastName:
        return std::string(entry.Text(DisplayText::LastName));
    case kByFirstName:
        return std::string(entry.Text(DisplayText::FirstName));
    default:
        return entry.GetNumber();
    }
}

TDisplayObject* THoldForm::SelectedEntry() const {
    const int index = InternalExtensionsList->itemIndex();
    return index < 0 ? nullptr : InternalExtensionsList->itemObjectAs<TDisplayObject>(index);
}

// The work hangs on showing rather than on construction, so one dialog object can be shown again
// for another call.
void THoldForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Reads HeldForNumber and HeldNotesText as input, so they must be set before the dialog is shown.
void THoldForm::FormActivate() {
    try {
        setProperty("helpContext", kHelpTopic);
        IntFindEditBox->setValidChars("[]");
        IsShowing = true;
        // Cancelled is the starting result, so closing with Escape or the window's button counts
        // as a cancel without code of its own.
        HoldResult = kCancelled;
        const std::string number = trimmed(HeldForNumber);
        // A known number opens the list by number so that it can be searched for; otherwise the
        // list opens by last name.
        SortColumn = number.empty() ? kByLastName : kByNumber;
        // The rows must be rebuilt for the new SortColumn before an index from FindNearest can
        // select one.
        PopulateInternalDirectoryList();
        if (!number.empty()) {
            TCustomSearchList* list = sortedList();
            const int nearest = list ? list->FindNearest(number) : -1;
            if (nearest >= 0) {
                InternalExtensionsList->setItemIndex(nearest);
                const auto* entry = list->ObjectAs<TDisplayObject>(nearest);
                // FindNearest may return a neighbour, so the number must match exactly. If 2001 is
                // not listed and 2010 is nearest, the selection is cleared, since OK would
                // otherwise compare against the wrong person.
                if (entry == nullptr || entry->GetNumber() != HeldForNumber) {
                    IntFindEditBox->setText(toQt(number));
                    InternalExtensionsList->setItemIndex(-1);
                }
            }
        }
        IntFindEditBox->setText(toQt(HeldForNumber));
        HeldNotes->setPlainText(toQt(HeldNotesText));
        HeldNotes->moveCursor(QTextCursor::End);
        // Focus starts in the notes with the cursor after any existing text, ready for more.
        HeldNotes->setFocus();
    } catch (const std::exception& e) {
        logException("THoldForm.FormActivate", e);
    }
}

// Brings radio button, permitted characters, rows and header marker in line with SortColumn.
// Callers set SortColumn first; the selection does not survive the refill.
void THoldForm::PopulateInternalDirectoryList() {
    try {
        std::string caption;
        switch (SortColumn) {
        case kByFirstName:
            IntSortByFirstName->setChecked(true);
            IntFindEditBox->setValidChars("[]");
            caption = strFIRST_NAME_TEXT;
            break;
        case kByLastName:
            IntSortByLastName->setChecked(true);
            IntFindEditBox->setValidChars("[]");
            caption = strLAST_NAME_TEXT;
            break;
        default:
            IntSortByNumber->setChecked(true);
            // The characters permitted in a number depend on the ContactNumberType setting, so
            // they are worked out at each refill.
            IntFindEditBox->setValidChars(NumberValidChars(consoleSettings().ContactNumberType == "Numeric"));
            caption = strNUMBER_TEXT;
            break;
        }
        // Updates are held back while the rows are replaced, and must be released again by
        // endUpdate. Without a directory the list just stays empty.
        InternalExtensionsList->beginUpdate();
        InternalExtensionsList->clear();
        if (TCustomSearchList* list = sortedList())
            for (int i = 0; i < list->Count(); ++i)
                InternalExtensionsList->addItem("", list->GetObject(i));
        InternalExtensionsList->endUpdate();
        // The mark stays at -1, meaning no section, if no caption matches.
        int marked = -1;
        for (int s = 0; s < InternalDirectoryHeaderControl->sectionCount(); ++s)
            if (InternalDirectoryHeaderControl->section(s).text == caption)
                marked = s;
        InternalDirectoryHeaderControl->setSortMarker(marked);
        InternalDirectoryHeaderControl->viewport()->update();
    } catch (const std::exception& e) {
        logException("THoldForm.PopulateInternalDirectoryList", e);
    }
}

// A new order makes the old search text meaningless, so it is cleared and the box takes the focus
// for a fresh search. Clicking the button already checked also refills and clears.
void THoldForm::SortByClick(uint8_t column) {
    try {
        SortColumn = column;
        PopulateInternalDirectoryList();
        IntFindEditBox->clear();
        IntFindEditBox->setFocus();
    } catch (const std::exception& e) {
        logException("THoldForm.IntSortByNumberClick", e);
    }
}

// Unlike the radio buttons, a header click leaves the search text and the focus alone. A click on
// the section that already sorts does nothing; there is no reverse order.
void THoldForm::InternalDirectoryHeaderControlSectionClick(int section) {
    try {
        const std::string& text = InternalDirectoryHeaderControl->section(section).text;
        uint8_t column;
        if (text == strFIRST_NAME_TEXT)
            column = kByFirstName;
        else if (text == strLAST_NAME_TEXT)
            column = kByLastName;
        else if (text == strNUMBER_TEXT)
            column = kByNumber;
        else
            return;
        if (column == SortColumn)
            return;
        SortColumn = column;
        PopulateInternalDirectoryList();
    } catch (const std::exception& e) {
        logException("THoldForm.InternalDirectoryHeaderControlSectionClick", e);
    }
}

// Runs on release, when the edit already holds the typed character, so the search uses the
// complete text.
void THoldForm::IntFindEditBoxKeyUp(int key) {
    try {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || isPageDown(key)) {
            OkBtnClick();
            return;
        }
        // The arrows hand over to the list, and the selected entry's key replaces the typed text
        // at once.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            InternalExtensionsList->setFocus();
            if (InternalExtensionsList->count() > 0)
                InternalExtensionsListClick();
            return;
        }
        TCustomSearchList* list = sortedList();
        if (list == nullptr)
            return;
        const int nearest = list->FindNearest(fromQt(IntFindEditBox->text()));
        // The selection is set only when it differs, which avoids needless changes at every key. A
        // result of -1 clears it.
        if (nearest != InternalExtensionsList->itemIndex())
            InternalExtensionsList->setItemIndex(nearest);
    } catch (const std::exception& e) {
        logException("THoldForm.IntFindEditBoxKeyUp", e);
    }
}

// Copies the selected entry's key into the search box, which makes the prefix test in OkBtnClick
// succeed for it.
void THoldForm::InternalExtensionsListClick() {
    try {
        if (const TDisplayObject* entry = SelectedEntry())
            IntFindEditBox->setText(toQt(keyOf(*entry)));
    } catch (const std::exception& e) {
        logException("THoldForm.InternalExtensionsListClick", e);
    }
}

// Decides between the selected entry and the typed text, stores the answer and closes. The fields
// are set before done, so they are ready when finished is emitted.
void THoldForm::OkBtnClick() {
    try {
        // Once the result says the call is gone, a late key or click must not turn it into a
        // confirmation.
        if (HoldResult == kCallGone)
            return;
        const std::string find = trimmed(fromQt(IntFindEditBox->text()));
        if (const TDisplayObject* entry = SelectedEntry()) {
            const std::string key = keyOf(*entry);
            // The selected entry counts if its key begins with the typed text, ignoring case. With
            // 2010 selected, "20" accepts it, while "2099" does not. An empty box matches too, and
            // text longer than the key fails, since substr stops at the key's end.
            if (platform::equalsIgnoreCase(std::string_view(key).substr(0, find.size()), find)) {
                HeldForNumber = entry->GetNumber();
                HeldForName = std::string(entry->Text(DisplayText::LastName)) + " " +
                              std::string(entry->Text(DisplayText::FirstName));
                IntFindEditBox->setText(toQt(HeldForName));
            } else if (SortColumn == kByNumber) {
                HeldForNumber = find;
                HeldForName.clear();
            } else {
                HeldForNumber.clear();
                HeldForName = find;
            }
        }
        HeldNotesText = fromQt(HeldNotes->toPlainText());
        HoldResult = kConfirmed;
        QDialog::done(static_cast<int>(ModalResult::mrOk));
    } catch (const std::exception& e) {
        logException("THoldForm.OkBtnClick", e);
    }
}

// Empties number and name so that nothing from this or an earlier showing is taken as an answer.
void THoldForm::CancelBtnClick() {
    try {
        HeldForName.clear();
        HeldForNumber.clear();
        HeldNotes->clear();
        IntFindEditBox->clear();
        InternalExtensionsList->setItemIndex(-1);
        HoldResult = kCancelled;
        QDialog::done(static_cast<int>(ModalResult::mrCancel));
    } catch (const std::exception& e) {
        logException("THoldForm.CancelBtnClick", e);
    }
}

// Lets other code end the dialog with a result of its own. The result is set before done so that
// handlers of finished already see it; the dialog itself reports mrCancel.
void THoldForm::CloseWith(int32_t result) {
    HoldResult = result;
    QDialog::done(static_cast<int>(ModalResult::mrCancel));
}

void THoldForm::FormClose() {
    IsShowing = false;
}

void THoldForm::helpbtnClick() {
    platform::ui::HelpFolder(platform::programFolder() / "HELP").showContext(kHelpTopic);
}

// Returning true consumes the event, so neither the control nor the dialog acts on it. Events not
// handled here go on to QDialog.
bool THoldForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == HeldNotes) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl+Enter puts the line break in by hand, because the plain Enter key is taken for
            // confirming.
            if (key->modifiers() & Qt::ControlModifier) {
                HeldNotes->insertPlainText("\n");
                return true;
            }
            // Enter confirms through the default button instead of starting a line.
            OkBtnClick();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == IntFindEditBox) {
            // Every release in the search box ends here, Page Down included, which is why the box
            // is absent from the Page Down test further down.
            IntFindEditBoxKeyUp(key->key());
            return true;
        }
        if (watched == InternalExtensionsList) {
            // Enter in the list does not confirm; it moves on to the notes, where the next Enter
            // does.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                HeldNotes->setFocus();
                return true;
            }
            // By the time an arrow key is released the list has moved its selection, so the search
            // box receives the new row's key. The event still goes on to the control.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                InternalExtensionsListClick();
        }
        // Page Down confirms from each of these controls, the Cancel button included.
        if (isPageDown(key->key()) && (watched == HeldNotes || watched == InternalExtensionsList ||
                                       watched == OkBtn || watched == CancelBtn)) {
            OkBtnClick();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == IntFindEditBox) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter and Page Down confirm on release; the edit must not see them now.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches Page Down from controls without the event filter, such as the radio buttons, when they
// pass the release up to the dialog.
void THoldForm::keyReleaseEvent(QKeyEvent* event) {
    if (isPageDown(event->key())) {
        OkBtnClick();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void THoldForm::drawRow(QPainter& painter, int index, const QRect& rect, platform::ui::ListItemState state) {
    try {
        const auto* entry = InternalExtensionsList->itemObjectAs<TDisplayObject>(index);
        if (entry == nullptr)
            return;
        const QPalette& palette = InternalExtensionsList->palette();
        // While the focus is elsewhere, usually in the search box, the selected row gets the
        // button colour so that it remains visible.
        if (state.selected && !InternalExtensionsList->hasFocus()) {
            painter.fillRect(rect, palette.color(QPalette::Button));
            painter.setPen(palette.color(QPalette::WindowText));
        }
        const TDisplayColumnList* columns = consoleContext().G_DisplayNamesList.get();
        if (columns == nullptr)
            return;
        TPainterCanvas canvas(painter);
        for (int s = 0; s < InternalDirectoryHeaderControl->sectionCount(); ++s) {
            // A section whose text is not a known column is left blank and the others are still
            // drawn.
            const TDisplayColumn* column =
                columns->FindByName(InternalDirectoryHeaderControl->section(s).text);
            if (column == nullptr)
                continue;
            // Taking the position from the header keeps the text under its section after resizing.
            // The room is inset by 2 pixels on each side: a section 102 wide leaves 98 for text.
            const int left = InternalDirectoryHeaderControl->sectionViewportPosition(s) + 2;
            const TLineRect room{left, rect.top(), InternalDirectoryHeaderControl->sectionWidth(s) - 4,
                                 rect.height()};
            GP_OutputText(canvas, entry->GetFieldValue(column->Name), room);
        }
    } catch (const std::exception& e) {
        logException("THoldForm.InternalExtensionsListDrawItem", e);
    }
}

// Limits each section so that those to its right keep at least 20 pixels each. With a panel 400
// wide, three sections and the first at 0, its maximum is 400 - 4 - 0 - 40 = 356. The maximum
// never falls below the section's minimum, even in a narrow panel.
void THoldForm::SetupMaximumColumnSizes() {
    auto& header = *InternalDirectoryHeaderControl;
    const int count = header.sectionCount();
    for (int s = 0; s < count; ++s) {
        const int right = count - 1 - s;
        const int maximum = DirectoryPanel->contentsRect().width() - 4 - header.sectionLeft(s) - 20 * right;
        header.setSectionLimits(s, header.section(s).minWidth, std::max(header.section(s).minWidth, maximum));
    }
}

void THoldForm::InternalDirectoryHeaderControlSectionTrack(int section, int width,
                                                           platform::ui::TrackState state) {
    try {
        auto& header = *InternalDirectoryHeaderControl;
        const int count = header.sectionCount();
        const int last = count - 1;
        // SetupMaximumColumnSizes has just set the limits, so a maximum that is too small is
        // lifted before the width is applied.
        auto raise = [&header](int s, int w) {
            if (header.section(s).maxWidth < w)
                header.setSectionLimits(s, header.section(s).minWidth, w);
            header.setSectionWidth(s, w);
        };
        // At the start of a drag just the last section needs a new limit: it may grow no further
        // than the header's right edge.
        if (state == platform::ui::TrackState::Begin) {
            if (section == last)
                header.setSectionLimits(last, header.section(last).minWidth,
                                        header.width() - header.sectionLeft(last));
            return;
        }
        // Widths are shared out once, when the drag ends, and not at all if the width is
        // unchanged.
        if (state != platform::ui::TrackState::End || width == header.sectionWidth(section))
            return;
        header.setSectionWidth(section, width);
        SetupMaximumColumnSizes();
        const int client = header.viewport()->width();
        const int rightEdge = header.sectionLeft(section) + header.sectionWidth(section);
        if (section != last) {
            // The sections to the right share the remaining space equally. In a header 400 wide,
            // dragging the first of three to 130 leaves 270, so the other two get 135 each.
            const int share = (client - rightEdge) / (last - section);
            for (int s = section + 1; s < count; ++s)
                raise(s, share);
        } else if (count > 2) {
            // When the last section changes, the ones between the first and it absorb the
            // difference. With widths 102, 135 and 163 in 400, shrinking the last to 100 frees 63,
            // and the middle one grows to 198. The first keeps its width.
            const int share = (client - rightEdge) / (count - 2);
            for (int s = 1; s < last; ++s)
                raise(s, header.sectionWidth(s) + share);
        }
        // The last section is fitted to the right edge at the end, which also takes up pixels lost
        // in the integer division.
        raise(last, header.width() - header.sectionLeft(last));
        // The rows are drawn from the header's positions, so they must be repainted to follow the
        // new widths.
        InternalExtensionsList->viewport()->update();
    } catch (const std::exception& e) {
        logException("THoldForm.InternalDirectoryHeaderControlSectionTrack", e);
    }
}

} // namespace console
