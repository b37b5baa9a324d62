/*
 * Lets the user pick an entry of the internal directory as assistant or alternate of a contact.
 * SetEnvironment has to run first: it stores where the caller's row lists are, takes the columns
 * from the settings and fills the tree. Typing in a search field or clicking a header section
 * chooses a sort list, from which the rows are rebuilt or the nearest one is selected. Entries
 * runs parallel to the rows of the tree and CurrentSortIndex names the order on show, so both must
 * change together with the rows. AddButtonClick checks the selected entry, writes it into the
 * target rows and closes with mrOk.
 */
#include "console/dialogs/alternate_picker_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <charconv>

#include "common/controls/filter_align_edit.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console::dialogs {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

constexpr const char* kNumericChars = "[0..9,(,), ,-,+,.,#,*]";
// A search field whose column has this number does not change the order of the list; see
// SearchEditChange.
constexpr int kKeywordSortIndex = 7;
// Stands in for the column number when the settings assign no column to a search field.
constexpr int kNoSortIndex = 6;

// Null as long as the directory views do not exist, so callers test the result. They ask again for
// each action instead of keeping the pointer.
TContactSortList* internalView() {
    TConsoleContext& c = consoleContext();
    return c.G_DirectoryViews ? &c.G_DirectoryViews->InternalView : nullptr;
}

} // namespace

TAlternatePickerForm::TAlternatePickerForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AlternatePickerForm");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent finds
    // the child widgets created below.
    resize(600, 420);

    AltSearchBasePanel = new QWidget(this);
    AltSearchBasePanel->setObjectName("AltSearchBasePanel");
    AltSearchBasePanel->installEventFilter(this);
    ALTFilterActionToolBar = new QWidget(AltSearchBasePanel);
    ALTFilterActionToolBar->setGeometry(2, 18, 48, 22);
    AlternateToggleCallFilterAction = new QToolButton(ALTFilterActionToolBar);
    AlternateToggleCallFilterAction->setObjectName("AlternateToggleCallFilterAction");
    AlternateToggleCallFilterAction->setCheckable(true);
    AlternateToggleCallFilterAction->setText("F");
    AlternateToggleCallFilterAction->setGeometry(0, 0, 22, 22);
    AlternateToggleContactsAction = new QToolButton(ALTFilterActionToolBar);
    AlternateToggleContactsAction->setObjectName("AlternateToggleContactsAction");
    AlternateToggleContactsAction->setCheckable(true);
    AlternateToggleContactsAction->setText("S");
    AlternateToggleContactsAction->setGeometry(24, 0, 22, 22);
    // Uses clicked rather than toggled, because setChecked in SetEnvironment must set the button
    // without clearing the fields and refilling the list.
    connect(AlternateToggleContactsAction, &QToolButton::clicked, this,
            [this] { AlternateToggleContactsActionExecute(); });
    QPalette info = palette();
    info.setColor(QPalette::Base, QColor(0xff, 0xff, 0xe1));
    for (int i = 0; i < 6; ++i) {
        SearchLabels[static_cast<size_t>(i)] = new QLabel(AltSearchBasePanel);
        SearchLabels[static_cast<size_t>(i)]->setObjectName(QString("AltSearch%1Label").arg(i + 1));
        TFilterAlignEdit* edit =
            new TFilterAlignEdit("AltSearch" + std::to_string(i + 1) + "Edit", AltSearchBasePanel);
        edit->setPalette(info);
        edit->installEventFilter(this);
        SearchEdits[static_cast<size_t>(i)] = edit;
        // Clearing a field emits textChanged as well. While clearing_ is set the signal is
        // ignored; otherwise emptying the other fields would start a search for each of them and
        // wipe the text being typed.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!clearing_)
                SearchEditChange(edit);
        });
    }
    AlternateDirectoryListBox = new QTreeWidget(this);
    AlternateDirectoryListBox->setObjectName("AlternateDirectoryListBox");
    AlternateDirectoryListBox->setRootIsDecorated(false);
    AlternateDirectoryListBox->setSelectionBehavior(QAbstractItemView::SelectRows);
    AlternateDirectoryListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AlternateDirectoryListBox->setPalette(info);
    AlternateDirectoryListBox->header()->setSectionsClickable(true);
    AlternateDirectoryListBox->header()->setSortIndicatorShown(true);
    connect(AlternateDirectoryListBox->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { AlternateDirectoryHeaderControlSectionClick(section); });
    connect(AlternateDirectoryListBox, &QTreeWidget::itemSelectionChanged, this, [this] { setAddState(); });
    // Goes through the button, so a double click obeys the same enabled state and the same checks
    // as Add.
    connect(AlternateDirectoryListBox, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (AddButton->isEnabled() && SelectedEntry())
            AddButton->click();
    });
    AddButton = new QPushButton("Add", this);
    AddButton->setObjectName("AddButton");
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this,
            [this] { done(static_cast<int>(ModalResult::mrCancel)); });
}

// At 600 x 420 the list runs from y 52 to 382 and the buttons from y 389 to 414, with Cancel at x
// 521 and Add at x 441. A new panel width reaches SetupAltSearchFields through the event filter,
// which lays out the search fields again.
void TAlternatePickerForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    AltSearchBasePanel->setGeometry(4, 4, w - 8, 44);
    AlternateDirectoryListBox->setGeometry(4, 52, w - 8, h - 52 - 38);
    CancelButton->setGeometry(w - 4 - 75, h - 31, 75, 25);
    AddButton->setGeometry(w - 4 - 75 - 80, h - 31, 75, 25);
}

// The three row lists are kept by address and must outlive the use of the dialog. The column may
// be null, in which case the kind supplies the caption. With addMode the pick is appended to
// target, otherwise it replaces the row selected there. CurrentSortIndex is left alone, so a
// reused dialog opens in its last order.
void TAlternatePickerForm::SetEnvironment(TDisplayColumn* column, AlternateKind kind,
                                          TContactDetails* contact, AlternateRows& target,
                                          AlternateRows& assistant, AlternateRows& alternates, bool addMode) {
    try {
        column_ = column;
        kind_ = kind;
        contact_ = contact;
        target_ = &target;
        assistant_ = &assistant;
        alternates_ = &alternates;
        addMode_ = addMode;
        const std::string caption =
            column ? column->DisplayName
                   : std::string(kind == AlternateKind::Assistant ? "Assistant" : "Alternate");
        setWindowTitle(toQt(strSELECT_TEXT + " " + caption));
        const TRegistryObject& settings = consoleSettings();
        // Position c in Columns is also section c of the tree's header; cell texts, the sort mark
        // and header clicks rely on that.
        Columns.clear();
        for (int i = 0; i < settings.InternalColumns.Count(); ++i)
            Columns.push_back(settings.InternalColumns.Items(i));
        QStringList captions;
        for (const TDisplayColumn* c : Columns)
            captions << toQt(c->DisplayName);
        AlternateDirectoryListBox->setColumnCount(static_cast<int>(Columns.size()));
        AlternateDirectoryListBox->setHeaderLabels(captions);
        AlternateToggleContactsAction->setChecked(settings.INTFilterSearchOn);
        AlternateToggleContactsAction->setToolTip(settings.INTFilterSearchOn ? toQt(strALL_SEARCH_TEXT)
                                                                             : toQt(strFILTER_SEARCH_TEXT));
        SetupAlternateDirectorySort();
        AlternateToggleCallFilterAction->setEnabled(false);
        TContactSortList* view = internalView();
        // Without directory views a null list is passed on, which leaves the tree empty.
        PopulateAlternateDirectoryList(view ? GP_ReturnSearchList(CurrentSortIndex, *view) : nullptr);
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatePickerForm.SetEnvironment", e.what());
    }
}

void TAlternatePickerForm::SetupAlternateDirectorySort() {
    const TRegistryObject& settings = consoleSettings();
    SetupAltSearchFields();
    for (int i = 0; i < 6; ++i) {
        // InternalSorts is read from slot 1 on, so search field 0 belongs to slot 1 and field 5 to
        // slot 6. A slot may be null.
        const TDisplayColumn* column = settings.InternalSorts[static_cast<size_t>(i + 1)];
        // The numeric character set needs both the "Numeric" setting and a search field on the
        // "Number" column.
        const bool numeric = settings.ContactNumberType == "Numeric" && column && column->Name == "Number";
        SearchEdits[static_cast<size_t>(i)]->setValidChars(numeric ? kNumericChars : "[]");
    }
}

void TAlternatePickerForm::SetupAltSearchFields() {
    try {
        const TRegistryObject& settings = consoleSettings();
        const std::string text(platform::trim(settings.NoOfInternalSearchFields));
        int n = 6;
        // The whole trimmed text has to be a number: "4" gives 4, while "4x" and an empty text
        // give 6. The value is set again on failure because from_chars has already stored 4 when
        // it stops at the x.
        if (auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            ec != std::errc() || end != text.data() + text.size())
            n = 6;
        // No fields to share the width: the layout stays as it is.
        if (n <= 0)
            return;
        const int panelWidth = AltSearchBasePanel->width();
        const int first = ALTFilterActionToolBar->x() + ALTFilterActionToolBar->width() + 8;
        // With a panel 592 wide and 6 fields, first is 58 and w is (592 - 73) / 6 = 86. The fields
        // start at 58, 149, 240, 331, 422 and 513.
        const int w = (panelWidth - (ALTFilterActionToolBar->x() + ALTFilterActionToolBar->width() + 23)) / n;
        int left = first;
        for (int i = 0; i < 6; ++i) {
            TFilterAlignEdit* edit = SearchEdits[static_cast<size_t>(i)];
            QLabel* label = SearchLabels[static_cast<size_t>(i)];
            const bool visible = i + 1 <= n;
            edit->setVisible(visible);
            label->setVisible(visible);
            if (!visible)
                continue;
            // The last field takes the rest of the panel, including what the integer division
            // dropped: 592 - 513 = 79 in the example. With a setting above 6 no field is the last
            // one, and all six keep width w.
            const int width = i + 1 == n ? panelWidth - left : w;
            edit->setGeometry(left, 20, width, 21);
            label->setGeometry(left, 2, width, 16);
            const TDisplayColumn* column = settings.InternalSorts[static_cast<size_t>(i + 1)];
            label->setText(column ? toQt(column->DisplayName) : QString());
            left += width + 5;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatePickerForm.SetupAltSearchFields", e.what());
    }
}

// Rebuilds the rows in the order of the list, which does the sorting; the tree itself does not
// sort. A null list just clears the tree.
void TAlternatePickerForm::PopulateAlternateDirectoryList(const TCustomSearchList* list) {
    AlternateDirectoryListBox->setUpdatesEnabled(false);
    AlternateDirectoryListBox->clear();
    Entries.clear();
    for (int i = 0; list && i < list->Count(); ++i) {
        auto* entry = list->ObjectAs<TDisplayObject>(i);
        // Objects of another type are skipped before either container is touched, so row r of the
        // tree stays Entries[r].
        if (!entry)
            continue;
        Entries.push_back(entry);
        auto* item = new QTreeWidgetItem(AlternateDirectoryListBox);
        for (int c = 0; c < static_cast<int>(Columns.size()); ++c)
            item->setText(c, toQt(entry->GetFieldValue(Columns[static_cast<size_t>(c)]->Name)));
    }
    AlternateDirectoryListBox->setUpdatesEnabled(true);
    markSortColumn();
    // The rows are new, so the state of the Add button has to be worked out again.
    setAddState();
}

void TAlternatePickerForm::markSortColumn() {
    for (int c = 0; c < static_cast<int>(Columns.size()); ++c)
        if (Columns[static_cast<size_t>(c)]->ColumnNumber == CurrentSortIndex) {
            AlternateDirectoryListBox->header()->setSortIndicator(c, Qt::AscendingOrder);
            return;
        }
    // Section -1 makes Qt hide the indicator, for an order that belongs to none of the visible
    // columns.
    AlternateDirectoryListBox->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

// One search field is active at a time: the others are emptied, and the position of this one
// decides which column is searched. With the toggle on, the list is cut down to the matches; with
// it off, the list stays whole and the nearest entry is selected.
void TAlternatePickerForm::SearchEditChange(TFilterAlignEdit* edit) {
    try {
        clearing_ = true;
        for (TFilterAlignEdit* other : SearchEdits)
            if (other != edit)
                other->clear();
        clearing_ = false;
        TContactSortList* view = internalView();
        if (!view)
            return;
        const int field =
            static_cast<int>(std::find(SearchEdits.begin(), SearchEdits.end(), edit) - SearchEdits.begin());
        const TDisplayColumn* column = consoleSettings().InternalSorts[static_cast<size_t>(field + 1)];
        int index = column ? column->ColumnNumber : kNoSortIndex;
        if (index == kKeywordSortIndex)
            index = CurrentSortIndex; // a keyword search keeps the list's order
        const std::string text = edit->textValue();
        // The list has to be the one sorted by index, because KeyText and FindNearest work on the
        // keys of that order.
        TCustomSearchList* list = GP_ReturnSearchList(index, *view);
        if (AlternateToggleContactsAction->isChecked()) {
            // Filter search: only the entries whose key starts with the text.
            std::vector<TDisplayObject*> matching;
            AlternateDirectoryListBox->clear();
            Entries.clear();
            std::string buffer;
            for (int i = 0; list && i < list->Count(); ++i) {
                const std::string_view key = list->KeyText(i, buffer);
                // The comparison ignores case, so "sm" keeps both "Smith" and "SMALL". An empty
                // text matches each key, which brings the full list back when the field is
                // emptied.
                if (key.size() >= text.size() && platform::equalsIgnoreCase(key.substr(0, text.size()), text))
                    if (auto* entry = list->ObjectAs<TDisplayObject>(i)) {
                        Entries.push_back(entry);
                        auto* item = new QTreeWidgetItem(AlternateDirectoryListBox);
                        for (int c = 0; c < static_cast<int>(Columns.size()); ++c)
                            item->setText(c,
                                          toQt(entry->GetFieldValue(Columns[static_cast<size_t>(c)]->Name)));
                    }
            }
            // The rows above were built from the list for this index, so it becomes the current
            // order even when the column changed with the search.
            CurrentSortIndex = index;
            markSortColumn();
        } else {
            // Rows are rebuilt when the order changes; further typing in the same field just moves
            // the selection.
            if (index != CurrentSortIndex) {
                CurrentSortIndex = index;
                PopulateAlternateDirectoryList(list);
            }
            // An empty text gives -1, so the selection stays where it is.
            const int nearest = list && !text.empty() ? list->FindNearest(text) : -1;
            if (nearest >= 0 && nearest < AlternateDirectoryListBox->topLevelItemCount())
                AlternateDirectoryListBox->setCurrentItem(AlternateDirectoryListBox->topLevelItem(nearest));
        }
        setAddState();
    } catch (const std::exception& e) {
        // Clearing the other fields may have been cut short. Left set, the flag would make the
        // form ignore further typing.
        clearing_ = false;
        EXCEPTION("TAlternatePickerForm.PerformSearch", e.what());
    }
}

void TAlternatePickerForm::AlternateDirectoryHeaderControlSectionClick(int section) {
    try {
        if (section < 0 || section >= static_cast<int>(Columns.size()))
            return;
        const int index = Columns[static_cast<size_t>(section)]->ColumnNumber;
        TContactSortList* view = internalView();
        // Qt moves or flips the sort indicator on each click by itself. When the order does not
        // change, the mark is put back on the right column in ascending direction.
        if (index == CurrentSortIndex || !view)
            return markSortColumn();
        CurrentSortIndex = index;
        PopulateAlternateDirectoryList(GP_ReturnSearchList(index, *view));
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatePickerForm.AlternateDirectoryHeaderControlSectionClick", e.what());
    }
}

void TAlternatePickerForm::AlternateToggleContactsActionExecute() {
    const bool on = AlternateToggleContactsAction->isChecked();
    AlternateToggleContactsAction->setToolTip(on ? toQt(strALL_SEARCH_TEXT) : toQt(strFILTER_SEARCH_TEXT));
    // The fields are emptied without starting a search, so the rows change in one place below.
    clearing_ = true;
    for (TFilterAlignEdit* edit : SearchEdits)
        edit->clear();
    clearing_ = false;
    // Switching the filter off brings back the entries it had hidden. Switching it on leaves the
    // rows alone until the next text is typed.
    if (!on)
        if (TContactSortList* view = internalView())
            PopulateAlternateDirectoryList(GP_ReturnSearchList(CurrentSortIndex, *view));
    AlternateDirectoryListBox->clearSelection();
    setAddState();
}

TDisplayObject* TAlternatePickerForm::SelectedEntry() const {
    QTreeWidgetItem* item = AlternateDirectoryListBox->currentItem();
    // The current item survives clearSelection, so being current is not enough; it must be
    // selected too.
    if (!item || !item->isSelected())
        return nullptr;
    const int row = AlternateDirectoryListBox->indexOfTopLevelItem(item);
    return row >= 0 && row < static_cast<int>(Entries.size()) ? Entries[static_cast<size_t>(row)] : nullptr;
}

void TAlternatePickerForm::RemoveDisplayObjectLine(const TObject* entry) {
    for (size_t row = 0; row < Entries.size(); ++row)
        if (Entries[row] == entry) {
            // Both containers lose the same row, or later rows would return the wrong entry.
            // takeTopLevelItem hands the item over to the caller, hence the delete. The search
            // stops at the first match.
            Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(row));
            delete AlternateDirectoryListBox->takeTopLevelItem(static_cast<int>(row));
            setAddState();
            return;
        }
}

void TAlternatePickerForm::setAddState() {
    const bool selected = SelectedEntry() != nullptr;
    AddButton->setEnabled(selected);
    // Add becomes the default button when an entry is selected, so Return then picks it.
    AddButton->setDefault(selected);
}

// Runs the refusals first, then appends a new link or changes the selected row, depending on
// addMode_. A refusal, a missing selection or an answer other than Yes leaves the dialog open and
// the rows unchanged.
void TAlternatePickerForm::AddButtonClick() {
    try {
        TDisplayObject* entry = SelectedEntry();
        if (!entry || !target_)
            return;
        TContactDetails* chosen = entry->Contact;
        ConsoleMessageBoxes* b = consoleServices().messageBoxes;
        // Returns void, so a check can report and leave in one statement. Without message boxes
        // the refusal is silent but still holds.
        auto refuse = [b](const std::string& text) {
            if (b)
                b->ShowInformation(text, mbOK);
        };
        // The test of contact_ keeps an entry without a contact from counting as the contact
        // itself when both pointers are null.
        if (chosen == contact_ && contact_)
            return refuse(strCONTACT_CANT_BE_ADDED_TO_ITSELF);
        // Both lists are searched whichever one is the target, so an assistant cannot be added as
        // an alternate as well, or the other way round.
        if (assistant_->LinksTo(chosen))
            return refuse(strCONTACT_ALREADY_USED_AS_ASSISTANT);
        if (alternates_->LinksTo(chosen))
            return refuse(strCONTACT_ALREADY_USED_AS_ALTERNATE);
        if (addMode_) {
            auto link = std::make_unique<TAlternateContactDetails>(contact_, kind_);
            link->LinkedContact = chosen;
            TConsoleContext& c = consoleContext();
            // The column's field name takes precedence; the kind decides when there is no column
            // or its field name is empty.
            const std::string propertyName =
                column_ && !column_->FieldName.empty()
                    ? column_->FieldName
                    : std::string(kind_ == AlternateKind::Assistant ? "ASSISTANT_CONTACT_REF"
                                                                    : "ALTERNATE_CONTACT_REF");
            // The property is null if the properties list does not exist; the link is appended all
            // the same.
            link->Item->Property =
                c.G_ContactPropertiesList ? c.G_ContactPropertiesList->FindProperty(propertyName) : nullptr;
            target_->Append(std::move(link), target_->CellsOf(*entry));
        } else {
            if (!target_->HasSelection())
                return;
            const std::string caption = column_ ? column_->DisplayName : std::string();
            // No is the default answer, and a missing message box counts as a refusal to replace.
            if (!b || b->ShowQuestion(strREPLACE_TEXT + " " + caption,
                                      strSURE_TO_REPLACE_THIS + " " + caption + "?", mbYes | mbNo | mbCancel,
                                      mbNo) != ModalResult::mrYes)
                return;
            AlternateRow& row = target_->Rows[static_cast<size_t>(target_->Selected)];
            // The row keeps its link object and with it the property set earlier; the cells and
            // the linked contact change together so that the text matches the link.
            row.Cells = target_->CellsOf(*entry);
            row.Link->LinkedContact = chosen;
        }
        done(static_cast<int>(ModalResult::mrOk));
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatePickerForm.AddButtonClick", e.what());
    }
}

bool TAlternatePickerForm::eventFilter(QObject* watched, QEvent* e) {
    // Catches the first layout too, when the panel gets its real width as the dialog is shown.
    if (watched == AltSearchBasePanel && e->type() == QEvent::Resize)
        SetupAltSearchFields();
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool searchEdit =
            std::find(SearchEdits.begin(), SearchEdits.end(), watched) != SearchEdits.end();
        // Up and Down move the selection in the list while the focus stays in the search field, so
        // typing can go on. At row 0, Up stays on row 0. Without a current item the index is -1,
        // and Down selects row 0.
        if (searchEdit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const int rows = AlternateDirectoryListBox->topLevelItemCount();
            int row =
                AlternateDirectoryListBox->indexOfTopLevelItem(AlternateDirectoryListBox->currentItem());
            row = std::clamp(row + (key == Qt::Key_Up ? -1 : 1), 0, rows - 1);
            if (rows > 0)
                AlternateDirectoryListBox->setCurrentItem(AlternateDirectoryListBox->topLevelItem(row));
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace console::dialogs
