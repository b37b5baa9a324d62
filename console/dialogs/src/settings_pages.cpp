// The settings dialog's loading and the handlers that edit its pages.
#include "console/dialogs/settings_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "console/dialogs/settings_form.h"
#include "console/model/queue_list.h"
#include "console/texts/message_text_globals.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_controls.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_views.h"
#include "settings_internal.h"

namespace console {

using namespace settings_detail;
using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

// A sorted combo box places an item by its text.
void addComboItem(QComboBox* box, const std::string& text, TDisplayColumn* column) {
    // Items stay in text order without sorting the box. The scan passes texts equal to the new
    // one, so columns with the same text keep the order they were added in.
    int at = 0;
    while (at < box->count() && AnsiCompareText(fromQt(box->itemText(at)), text) <= 0)
        ++at;
    // The column travels as a void pointer in the item data, the form in which comboColumn reads
    // it back.
    box->insertItem(at, toQt(text), QVariant::fromValue(static_cast<void*>(column)));
}

// The queued-calls list's background: the queues' default indicator colour.
int32_t defaultQueueColour() {
    return consoleContext().CallList.View().Colour();
}

// Null until the context has a queue list, so callers test the result before they use it.
TQueuesList* queues() {
    return consoleContext().G_QueuesList.get();
}

} // namespace

// Reads hexadecimal digits up to the first character that is not one: "0000FF" gives 255. Text
// with no leading hexadecimal number gives 0, and no error is raised.
uint32_t customColourValue(const std::string& text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// Writes at least six upper-case hexadecimal digits, so 255 becomes "0000FF" and customColourValue
// turns it back into 255. A value above FFFFFF takes up to eight digits, which the buffer holds.
std::string customColourText(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The list boxes

TSettingsListBox::TSettingsListBox(const std::string& name, bool multiSelect, bool sorted, QWidget* parent)
    : platform::ui::ListBox(name, parent), sorted_(sorted) {
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Drag events over a scrolling view arrive at its viewport, so the viewport has to accept
    // drops as well as the list.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// Adds an item with its column and returns the row it landed on. A sorted list places it by text,
// after items that compare equal; an unsorted one leaves the place to addItem.
int TSettingsListBox::addColumnItem(const std::string& text, void* column) {
    if (!sorted_)
        return addItem(text, column);
    int at = 0;
    while (at < count() && AnsiCompareText(itemText(at), text) <= 0)
        ++at;
    insertItem(at, text, column);
    return at;
}

void TSettingsListBox::mousePressEvent(QMouseEvent* e) {
    // A drag can start only from a left press on an item. A press on the blank area or with
    // another button clears the flag, so later moves are ordinary mouse moves.
    pressed_ = e->button() == Qt::LeftButton && itemAtPos(e->position().toPoint()) >= 0;
    pressPos_ = e->position().toPoint();
    platform::ui::ListBox::mousePressEvent(e);
}

void TSettingsListBox::mouseMoveEvent(QMouseEvent* e) {
    // The mouse has to travel the platform's drag distance from the press, with the button still
    // down, so that a slightly shaky click remains a click.
    if (pressed_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag begins, so one press starts at most one drag.
        pressed_ = false;
        platform::ui::DragRequest request;
        request.source = this;
        // The cast fixes the type held in the payload. dragSource asks for exactly a ListBox
        // pointer, and std::any does not convert between pointer types: a payload holding the
        // derived pointer would not be recognised.
        request.payload = static_cast<platform::ui::ListBox*>(this);
        platform::ui::startDrag(std::move(request));
        // The base class does not see this move, so it does not extend the selection while the
        // drag starts.
        return;
    }
    platform::ui::ListBox::mouseMoveEvent(e);
}

// Gives the list that the current drag came from, or null when there is no payload or it holds
// something else, such as a drag begun by another kind of control.
platform::ui::ListBox* TSettingsListBox::dragSource() const {
    const std::any* payload = platform::ui::currentDragPayload();
    if (!payload)
        return nullptr;
    // The pointer form of any_cast yields null on a type mismatch, where the reference form would
    // throw.
    auto* const* source = std::any_cast<platform::ui::ListBox*>(payload);
    return source ? *source : nullptr;
}

// Entering asks the same question as moving. Qt sends the move events that follow only if the
// entry was accepted.
void TSettingsListBox::dragEnterEvent(QDragEnterEvent* e) {
    dragMoveEvent(e);
}

void TSettingsListBox::dragMoveEvent(QDragMoveEvent* e) {
    // The list decides nothing itself: onDragOver judges source and position. With no handler set,
    // or no list as the source, the drop is refused.
    platform::ui::ListBox* source = dragSource();
    if (source && onDragOver && onDragOver(source, e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

// The condition is asked again at the drop point before onDragDrop runs. Handlers may therefore
// rely on what onDragOver checked; the form's ListBoxDragDrop does so when it takes the first
// selected item.
void TSettingsListBox::dropEvent(QDropEvent* e) {
    platform::ui::ListBox* source = dragSource();
    if (!source || !onDragOver || !onDragOver(source, e->position().toPoint())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (onDragDrop)
        onDragDrop(source, e->position().toPoint());
}

// ---------------------------------------------------------------------------------------------
// The two grids

int TQueueColourModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no rows. Without a queue list there are none
    // either.
    return parent.isValid() || !queues() ? 0 : queues()->Count();
}

int TQueueColourModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TQueueColourModel::data(const QModelIndex& index, int role) const {
    // Only the queue name is given as text. The colour is painted by TQueueColourDelegate, which
    // gets it from the form. The row is checked against the current count because the model reads
    // the list live.
    if (role != Qt::DisplayRole || index.column() != 0 || !queues() || index.row() >= queues()->Count())
        return {};
    return toQt(queues()->Queue(index.row())->Name);
}

QVariant TQueueColourModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return toQt(section == 0 ? strQUEUE_NAME_STR : strINDICATOR_COLOUR_STR);
}

Qt::ItemFlags TQueueColourModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// The model keeps no copy of the queues, so there is nothing to reload here. The reset makes the
// attached views ask for the row count and the texts again.
void TQueueColourModel::refresh() {
    beginResetModel();
    endResetModel();
}

namespace {
// Places the button at the cell's right edge, 4 pixels wider than it is high, but no wider than
// the cell. Painting and click testing both use it, so the drawn button and the area that reacts
// stay the same.
QRect cellButtonRect(const QRect& cell) {
    const int w = std::min(cell.height() + 4, cell.width());
    // QRect::right() is the last pixel inside, hence the + 1. A cell 100 wide and 20 high starting
    // at x = 0 has right() = 99 and w = 24, so the button starts at 76 and covers 76 to 99.
    return {cell.right() - w + 1, cell.top(), w, cell.height()};
}
} // namespace

void TQueueColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Asking for the colour has a side effect: the form may enable its restore button when the
    // row's colour differs from the default.
    const uint32_t colour = form_.QueueCallColoursGridGetDrawInfo(index.row());
    const QRect button = cellButtonRect(option.rect);
    // The colour leaves a one-pixel margin, also towards the button. In a cell 100 wide with a
    // button of 24 it covers x = 1 to 74.
    painter->fillRect(option.rect.adjusted(1, 1, -button.width() - 1, -1), platform::ui::toQColor(colour));
    QStyleOptionButton b;
    b.rect = button;
    b.text = QStringLiteral("...");
    b.state = option.state & QStyle::State_Enabled ? QStyle::State_Enabled | QStyle::State_Raised
                                                   : QStyle::State_Raised;
    // The option may carry no widget; the application's style then draws the button.
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, painter, w);
}

// The button is only painted, so clicks on it are recognised here: a left release inside the
// rectangle that paint used opens the colour choice for the row. Returning false leaves the event
// to the view.
bool TQueueColourDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !cellButtonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    form_.QueueCallColoursGridButtonClick(index.row());
    return true;
}

int TSecondarySortModel::rowCount(const QModelIndex& parent) const {
    // The form makes its working list in SetEnvironment; before that the table has no rows.
    return parent.isValid() || !form_.WorkSecondarySortList ? 0 : form_.WorkSecondarySortList->Count();
}

int TSecondarySortModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TSecondarySortModel::data(const QModelIndex& index, int role) const {
    // Both roles give the same text. The row check also covers the time before the working list
    // exists, since rowCount() is then 0.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= rowCount())
        return {};
    const TDisplayColumn* entry = form_.WorkSecondarySortList->Items(index.row());
    if (index.column() == 0)
        return toQt(entry->DisplayName);
    // An entry without a secondary column shows an empty cell.
    return toQt(entry->SecondaryColumn ? entry->SecondaryColumn->DisplayName : std::string());
}

QVariant TSecondarySortModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return toQt(section == 0 ? strSORT_COLUMN_STR : strSECONDARY_SORT_COLUMN_STR);
}

Qt::ItemFlags TSecondarySortModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the secondary column can be edited; column 0 names the entry that it belongs to.
    return index.column() == 1 ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}

// Hands the picked text to the form, which looks up the entry it names. The form reports nothing
// back, so dataChanged is emitted in either case; if the text matched no entry, the view simply
// reads the unchanged name again.
bool TSecondarySortModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 1 || index.row() >= rowCount())
        return false;
    form_.SecondarySortGridComboGetValue(index.row(), fromQt(value.toString()));
    emit dataChanged(index, index);
    return true;
}

// As with the queue colours, the model holds no data of its own. It has to be called after entries
// of the working list change outside setData, or the views keep showing the old texts.
void TSecondarySortModel::refresh() {
    beginResetModel();
    endResetModel();
}

QWidget* TSecondarySortDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("SecondarySortCombo"));
    // The box must be editable before its completer is used further down: a combo box that is not
    // editable has none. NoInsert keeps typed text from becoming a new entry.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(6);
    // The entries offered depend on the row, as the row's own entry is left out.
    for (const std::string& text : form_.SecondarySortGridComboCellLoaded(index.row()))
        box->addItem(toQt(text));
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return box;
}

void TSecondarySortDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // A cell without a secondary column finds no match; index -1 then leaves the box without a
    // selection.
    box->setCurrentIndex(box->findText(index.data().toString()));
}

void TSecondarySortDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // Only an offered entry is a pick.
    const int at = box->findText(box->currentText(), Qt::MatchFixedString);
    // MatchFixedString ignores case, but the form compares names exactly. The offered spelling is
    // therefore passed on instead of the typed one: typing "name" passes "Name". Text that matches
    // no entry leaves the model alone.
    if (at >= 0)
        model->setData(index, box->itemText(at), Qt::EditRole);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TOperatorSettingsForm::SetHelpJumps() {
    setWhatsThis({});
    // Links each page to its help context. A page missing here gets 0 from helpContextOf.
    helpContexts_ = {{this, 94},
                     {GeneralTabSheet, 83},
                     {TonesTabSheet, 160},
                     {QueuedCallsTabSheet, 95},
                     {DisplayTabSheet, 69},
                     {SecondarySortTabSheet, 103},
                     {CallParkTabSheet, 336},
                     {BusyLampTabSheet, 65},
                     {InternalDirectoryTabSheet, 86},
                     {ExternalDirectoryTabSheet, 70},
                     {PrimaryServerTabSheet, 97},
                     {AlternateServerTabSheet, 64},
                     {FieldHeadersTabSheet, 87},
                     {AlternateNumbersTabSheet, 40}};
    // The same context as GeneralTabSheet, the page shown once loading ends. PageControl1Change
    // replaces it with that of the current page.
    PageControl1HelpContext = 83;
}

int TOperatorSettingsForm::helpContextOf(const QWidget* page) const {
    for (const auto& [widget, context] : helpContexts_)
        if (widget == page)
            return context;
    return 0;
}

// Enables or disables a control and gives edits and combo boxes a matching background. For a group
// box or a page of PageControl1 it calls itself for each direct child. Enabling a container thus
// enables children that had been disabled singly, so finer states must be set after this call. A
// null control is ignored.
void TOperatorSettingsForm::SetControlState(QWidget* control, bool enabled) {
    guarded("SetControlState", [&] {
        if (!control)
            return;
        control->setEnabled(enabled);
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control)) {
            QPalette p = control->palette();
            // A disabled field takes the button colour as its background. Both colours come from
            // the application's palette, so switching back and forth does not depend on what the
            // control had before.
            p.setColor(QPalette::Base,
                       QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
            control->setPalette(p);
        }
        // Only direct children are visited, since a nested group box goes through its own children
        // in its own call. Children of other containers are not recoloured here.
        if (qobject_cast<QGroupBox*>(control) || PageControl1->indexOf(control) >= 0)
            for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                SetControlState(child, enabled);
    });
}

void TOperatorSettingsForm::enableApply() const {
    // Handlers call this without asking whether a value really changed. SetEnvironment runs many
    // of them while loading, which is why it switches the button off again at its end.
    ApplyBtn->setEnabled(true);
}

// Makes the given button the one that Enter presses and takes that role from the others in the
// list, so at most one of them has it.
void TOperatorSettingsForm::setDefaultButton(QPushButton* button) {
    for (QPushButton* b : {OkBtn, PrimaryServer.Connect, PrimaryServer.Activate, AlternateServer.Connect,
                           AlternateServer.Activate})
        b->setDefault(b == button);
}

// Fills Displayed from a view's columns and takes each of them out of Available, so that a column
// stands in one of the two. Available must already hold what the view offers. A null page means
// the pair has no search boxes, as with Alternate.
void TOperatorSettingsForm::fillViewLists(TSearchPage* page, TListPair& pair,
                                          const TDisplayColumnList& columns) {
    pair.Displayed->clear();
    for (int i = 0; i < columns.Count(); ++i) {
        TDisplayColumn* column = columns.Items(i);
        pair.Displayed->addColumnItem(column->DisplayName, column);
        // Items are found by the column's address, not by its text. A column that was not offered
        // gives -1 and nothing is deleted.
        const int at = pair.Available->indexOfObject(column);
        if (at >= 0)
            pair.Available->deleteItem(at);
    }
    if (!page)
        return;
    // Entry 0 is the default order and entries 1 to 6 belong to the six search boxes, hence
    // sorts[k + 1] below. A page that is neither BusyLamp nor Internal is taken as External.
    const std::array<TDisplayColumn*, 7>& sorts = page == &BusyLamp   ? reg().BusyLampSorts
                                                  : page == &Internal ? reg().InternalSorts
                                                                      : reg().ExternalSorts;
    // A null column, or one the box does not offer, gives -1 and leaves the box without a
    // selection.
    page->DefaultOrder->setCurrentIndex(comboIndexOf(page->DefaultOrder, sorts[0]));
    for (size_t k = 0; k < 6; ++k)
        page->Search[k]->setCurrentIndex(comboIndexOf(page->Search[k], sorts[k + 1]));
}

// Loads the whole dialog from the settings. The order matters: rights come first because the
// handlers read them, the offered columns before the displayed ones, and the button states last.
// Pages are shown in turn near the end, finishing on GeneralTabSheet. If a step raises, guarded
// logs it and the steps after it are not run.
void TOperatorSettingsForm::SetEnvironment() {
    guarded("SetEnvironment", [&] {
        TConsoleContext& context = consoleContext();
        TRegistryObject& settings = reg();
        // Checked before anything is changed, as the later steps dereference these lists. The
        // throw ends in guarded, so it reaches the log and not the caller.
        if (!context.G_DisplayNamesList || !context.G_DisplayNoNamesList || !context.G_SecondarySortList)
            throw std::logic_error("the column lists are not made");
        // 1, 2: the rights, fixed for this showing.
        SetHelpJumps();
        // Editing needs an agent who is both logged in and a supervisor. The value is set before
        // the handlers below are called, because they combine it with their check boxes.
        SupervisorEdit = agent_.LoggedIn() && agent_.SupervisorInd();
        // The server pages and the secondary sort page are not in this list; the sort grid has its
        // own rule in step 16. The pages are switched as a whole here, and later steps then
        // disable single controls on them again.
        for (QWidget* page : {GeneralTabSheet, TonesTabSheet, QueuedCallsTabSheet, DisplayTabSheet,
                              CallParkTabSheet, BusyLampTabSheet, InternalDirectoryTabSheet,
                              ExternalDirectoryTabSheet, FieldHeadersTabSheet, AlternateNumbersTabSheet})
            SetControlState(page, SupervisorEdit);

        // 3
        WorkSecondarySortList = std::make_unique<TSecondarySortList>(true);
        queueColours_->refresh();
        // Starts disabled. QueueCallColoursGridGetDrawInfo enables it when a painted row turns out
        // to have a colour other than the default.
        RestoreDefColoursButton->setEnabled(false);
        Loading = true;
        HeaderTextChanged = false;

        // 4
        DialDelayMs = settings.DialDelay;
        AutoDialCheckBox->setChecked(settings.AutoDial);
        // The handler is called directly because setChecked signals nothing when the box already
        // has that state, and the dependent group would then keep its old one. The same holds for
        // the other handler calls in this method.
        AutoDialCheckBoxClick();
        ExternalAccessCheckBox->setChecked(settings.UseExternalAccessDigit);
        ExternalAccessCheckBoxClick();
        AutoCamponCheckBox->setChecked(settings.AutoCampon);
        AutoCamponReEstCheckBox->setChecked(settings.AutoCamponReEstablish);
        RingCheckBox->setChecked(settings.QueuedRingOn);
        RevertedRingCheckBox->setChecked(settings.RevertedRingOn);
        NoTonesCheckBox->setChecked(settings.NoTonesWhenUnavailable);

        // 5
        const std::pair<TSearchPage*, const std::string*> counts[] = {
            {&Internal, &settings.NoOfInternalSearchFields},
            {&External, &settings.NoOfExternalSearchFields},
            {&BusyLamp, &settings.NoOfBLFSearchFields}};
        for (const auto& [page, setting] : counts) {
            page->NoOfFields->clear();
            for (int n = 1; n <= 6; ++n)
                page->NoOfFields->addItem(QString::number(n));
            const int at = page->NoOfFields->findText(toQt(*setting));
            // A stored count that is not among 1 to 6 selects index 5, the entry "6". A stored "4"
            // is found at index 3, and the handler then enables the first four search boxes.
            page->NoOfFields->setCurrentIndex(at >= 0 ? at : 5);
            NoOfSearchFieldsComboBoxChange(page->NoOfFields);
        }

        // 6
        DialDelayBar->setValue(10000 - std::clamp(DialDelayMs, 0, 10000));
        DialDelayBarChange();

        // 7
        CustomColours.clear();
        // The settings hold these colours as hexadecimal text; the colour dialogs need them as
        // numbers.
        for (const CustomColour& c : settings.CustomColours)
            CustomColours.push_back(customColourValue(c.Value));
        ChangeFontColourCheckBox->setChecked(settings.SelectedSectionColourChange);
        CheckBoxClick(ChangeFontColourCheckBox);
        ShowRoutingTagCheckBox->setChecked(settings.DisplayCallRoutingTag);
        ShowRevertedReasonsCheckBox->setChecked(settings.DisplayCallRevertedReason);
        PresenceStatusPromptCheckBox->setChecked(settings.PresenceStatusPrompt);
        DisplayDragImageCheckBox->setChecked(settings.DisplayDragImage);

        // 8
        const std::string access = settings.GetExternalAccessNo();
        // With no stored access number the edit shows 9.
        ExtAccessNumericOnlyEdit->setTextValue(access.empty() ? "9" : access);
        // The edit cuts a longer text to its length: a stored prefix longer than the setting
        // allows is kept as it is rather than shortened behind the operator's back.
        const int prefixLength =
            std::max(settings.VoicemailPrefixLength, static_cast<int>(settings.VoicemailPrefix.size()));
        // The length must be set before the text, or the old limit could cut it. With a length
        // setting of 3 and a stored prefix of five characters the limit is 5. If neither gives a
        // length, 32767 is used, the usual limit of a QLineEdit.
        VoicemailPrefixFilterAlignEdit->setMaxLength(prefixLength > 0 ? prefixLength : 32767);
        VoicemailPrefixFilterAlignEdit->setTextValue(settings.VoicemailPrefix);
        CallFilterBusyLampCheckBox->setChecked(settings.DisplayCallFilterBusyLamp);
        DisplayRelatingParkDevicesCheckBox->setChecked(settings.DisplayCallRelatedParkDevices);

        // 9: what each box offers.
        for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate})
            pair->Available->clear();
        // The boxes are emptied first, so loading again does not offer a column twice.
        for (TSearchPage* page : {&BusyLamp, &Internal, &External}) {
            page->DefaultOrder->clear();
            for (QComboBox* box : page->Search)
                box->clear();
        }
        const TDisplayColumnList& names = *context.G_DisplayNamesList;
        for (int i = 0; i < names.Count(); ++i) {
            TDisplayColumn* column = names.Items(i);
            const std::string& name = column->Name;
            // Phone type and title can be displayed in the Internal, External and Alternate lists
            // but are offered neither for searching, nor as a default order, nor for BusyLamp.
            const bool typeOrTitle = name == strPHONE_TYPE_TEXT || name == strTITLE_TEXT;
            // The keyword column is the reverse case: it can be searched for, but it is offered
            // neither as a default order nor for display.
            const bool keyword = name == strKEYWORD_TEXT;
            for (TSearchPage* page : {&BusyLamp, &Internal, &External}) {
                if (!typeOrTitle)
                    for (QComboBox* box : page->Search)
                        addComboItem(box, column->DisplayName, column);
                if (!typeOrTitle && !keyword)
                    addComboItem(page->DefaultOrder, column->DisplayName, column);
            }
            if (!typeOrTitle && !keyword)
                BusyLamp.Lists.Available->addColumnItem(column->DisplayName, column);
            if (!keyword)
                for (TListPair* pair : {&Internal.Lists, &External.Lists, &Alternate})
                    pair->Available->addColumnItem(column->DisplayName, column);
        }
        // 10: what each view shows.
        fillViewLists(&BusyLamp, BusyLamp.Lists, settings.BusyLampColumns);
        fillViewLists(&Internal, Internal.Lists, settings.InternalColumns);
        fillViewLists(&External, External.Lists, settings.ExternalColumns);
        fillViewLists(nullptr, Alternate, settings.AlternateNumbersColumns);

        // 11
        AlternateOrderListBox->clear();
        for (int i = 0; i < settings.AlternateNumbersOrder.Count(); ++i) {
            // The column named strEXT_NO_TEXT is skipped below, so it does not appear in the order
            // list even though the stored order may contain it.
            TDisplayColumn* column = settings.AlternateNumbersOrder.Items(i);
            if (column->Name != strEXT_NO_TEXT)
                AlternateOrderListBox->addColumnItem(column->DisplayName, column);
        }
        AlternateOrderListBoxClick();

        // 12
        loadServerPages();

        // 13: the wave files are offered only where the settings allow browsing.
        const bool browse = settings.AllowBrowseForWaveFile;
        for (QCheckBox* ring : {RingCheckBox, RevertedRingCheckBox})
            ring->setText(toQt(browse ? strPLAY_FOLLOWING_WAVE_FILE : strPLAY_A_RING_TONE));
        // The element type is spelled out because the list mixes edits and buttons, from which the
        // compiler could not deduce a common type.
        for (QWidget* w : std::initializer_list<QWidget*>{WaveFileEdit, BrowseButton, RevertedWaveFileEdit,
                                                          RevertedBrowseButton})
            w->setVisible(browse);
        if (browse) {
            WaveFileEdit->setText(toQt(settings.QueuedWaveFile));
            // Puts the cursor at the end, so that a long path shows its file name and not its
            // first folders.
            WaveFileEdit->end(false);
            RevertedWaveFileEdit->setText(toQt(settings.RevertedWaveFile));
            RevertedWaveFileEdit->end(false);
        }
        // Run after the boxes are checked, so that each wave file edit and its button follow their
        // check box and the right to edit.
        CheckBoxClick(RingCheckBox);
        CheckBoxClick(RevertedRingCheckBox);

        // 14
        if (!settings.AllowCallParking || settings.OnlyShowCallRelatedParkDevices) {
            // Either setting is enough to hide both the page and the check box about related park
            // devices.
            PageControl1->setPageVisible(PageControl1->indexOf(CallParkTabSheet), false);
            DisplayRelatingParkDevicesCheckBox->hide();
        }
        OneKeyPersonalParkCheckBox->setChecked(settings.OneKeyPersonalCallPark);
        AutoCallPersonalParkCheckBox->setChecked(settings.AutocallAfterPersonalCallPark);
        ShowAllParkDevicesCheckBox->setChecked(settings.ShowAllParkDevicesAfterCallPark);

        // 15
        PageControl1->setPageVisible(PageControl1->indexOf(FieldHeadersTabSheet),
                                     settings.AllowColumnNameChange);

        // 16: working copies of the secondary sorts, named by their column names.
        const TSecondarySortList& applied = *context.G_SecondarySortList;
        // The dialog edits copies, so a pick changes nothing in G_SecondarySortList. A copy does
        // not take over the link to its secondary column, because that link points into the
        // applied list.
        for (int i = 0; i < applied.Count(); ++i) {
            const TDisplayColumn* c = applied.Items(i);
            auto* copy = new TDisplayColumn(c->ColumnNumber, c->Visible, c->Shown, c->SecondaryName,
                                            c->FieldName, c->Name);
            copy->DisplayName = c->Name;
            WorkSecondarySortList->Add(copy);
        }
        RestoreDefSortButton->setEnabled(false);
        // Sorts can be changed only while nobody is logged in, whereas SupervisorEdit needs a
        // logged-in agent. At loading, the grid and the supervisor's pages are therefore never
        // editable together.
        const bool loggedOut = !agent_.LoggedIn();
        for (QLabel* l : SecondarySortLabels)
            l->setEnabled(loggedOut);
        SecondarySortGrid->setEnabled(loggedOut);
        // The links are set by name in a second pass, when all copies exist: the first entry may
        // be linked to one that was copied after it.
        for (int i = 0; i < applied.Count(); ++i) {
            const TDisplayColumn* c = applied.Items(i);
            if (c->SecondaryColumn)
                WorkSecondarySortList->SetSortColumn(c->Name, c->SecondaryColumn->Name);
            // Restoring makes sense once one applied sort differs from the entry's own default,
            // SecondaryName, and the grid may be edited.
            if (c->SecondaryColumn && c->SecondaryColumn->Name != c->SecondaryName && loggedOut)
                RestoreDefSortButton->setEnabled(true);
        }

        // 17
        if (settings.AllowColumnNameChange)
            fillHeaderGrid();

        // 18
        secondarySorts_->refresh();

        // 19
        PopupOnQueuedCallsCheckBox->setChecked(settings.PopupOnQueuedCalls);
        PopupOnMyCallsCheckBox->setChecked(settings.PopupOnMyCalls);
        AutoMinimizeCheckBox->setChecked(settings.AutoMinimize);

        // 20
        for (QWidget* page :
             {PrimaryServerTabSheet, AlternateNumbersTabSheet, CallParkTabSheet, GeneralTabSheet})
            PageControl1->setCurrentWidget(page);

        // 21
        setServerLights();
        Loading = false;

        // 22, 23
        for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate})
            setListButtons(*pair);
        // The button states wait until the lists are filled, since they depend on counts and
        // selections.
        setDefaultButton(OkBtn);
        // Has to come after the handler calls above, which switch the button on.
        ApplyBtn->setEnabled(false);
    });
}

// Lists the visible columns of both column lists, with the fixed name in column 0 and the editable
// text in column 1. HeaderRows[r] remains the column of grid row r; the other header methods rely
// on that, so rows must not be added or reordered in one without the other.
void TOperatorSettingsForm::fillHeaderGrid() {
    RestoreDefaultHdrsButton->setEnabled(false);
    HeaderRows.clear();
    for (const TDisplayColumnList* list :
         {consoleContext().G_DisplayNamesList.get(), consoleContext().G_DisplayNoNamesList.get()})
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Items(i)->Visible)
                HeaderRows.push_back(list->Items(i));
    ColHdrsStringGrid->setSize(static_cast<int>(HeaderRows.size()), 2);
    ColHdrsStringGrid->setColumnCaption(0, strDEFAULT_TEXT_STR);
    ColHdrsStringGrid->setColumnCaption(1, strDISPLAY_TEXT_STR);
    int widest = 0;
    const QFontMetrics metrics(ColHdrsStringGrid->font());
    for (size_t r = 0; r < HeaderRows.size(); ++r) {
        const TDisplayColumn* column = HeaderRows[r];
        ColHdrsStringGrid->setCell(static_cast<int>(r), 0, column->Name);
        ColHdrsStringGrid->setCell(static_cast<int>(r), 1, column->DisplayName);
        // The column names are read-only.
        QTableWidgetItem* fixed = ColHdrsStringGrid->item(static_cast<int>(r), 0);
        fixed->setFlags(fixed->flags() & ~Qt::ItemIsEditable);
        widest = std::max(widest, metrics.horizontalAdvance(toQt(column->Name)));
        // One renamed header is enough to offer restoring, provided the agent may edit.
        if (column->Name != column->DisplayName && SupervisorEdit)
            RestoreDefaultHdrsButton->setEnabled(true);
    }
    // The name column fits its longest text plus 20 pixels; the display text takes the rest of the
    // width.
    ColHdrsStringGrid->setColumnWidth(0, widest + 20);
    ColHdrsStringGrid->horizontalHeader()->setStretchLastSection(true);
}

// ---------------------------------------------------------------------------------------------
// The handlers of the pages

void TOperatorSettingsForm::CheckBoxClick(QObject* sender) {
    // Serves several check boxes and tells them apart by the sender. One without a branch of its
    // own only switches Apply on.
    guarded("CheckBoxClick", [&] {
        if (sender == ChangeFontColourCheckBox) {
            const bool on = ChangeFontColourCheckBox->isChecked();
            ColourButton->setEnabled(on && SupervisorEdit);
            // With the box off, the sample shows the normal window text colour; with it on, the
            // stored font colour. The sample is a widget whose window background is painted in
            // that colour.
            FontColour = on ? static_cast<uint32_t>(reg().SelectedSectionFontColour)
                            : platform::ui::fromQColor(QApplication::palette().color(QPalette::WindowText));
            QPalette p = FontColourShape->palette();
            p.setColor(QPalette::Window, platform::ui::toQColor(FontColour));
            FontColourShape->setPalette(p);
        } else if (sender == AutoCamponCheckBox) {
            SetControlState(ReEstablishGroupBox, !AutoCamponCheckBox->isChecked());
        } else if ((sender == RingCheckBox || sender == RevertedRingCheckBox) &&
                   reg().AllowBrowseForWaveFile) {
            // The two rings work alike: an edit and its browse button are enabled while their own
            // box is checked and the agent may edit. Where browsing is not allowed these controls
            // are hidden, so the branch is skipped.
            const bool queued = sender == RingCheckBox;
            const bool on = static_cast<QCheckBox*>(sender)->isChecked() && SupervisorEdit;
            QLineEdit* edit = queued ? WaveFileEdit : RevertedWaveFileEdit;
            SetControlState(edit, on);
            (queued ? BrowseButton : RevertedBrowseButton)->setEnabled(on);
        }
        enableApply();
    });
}

void TOperatorSettingsForm::AutoDialCheckBoxClick() {
    guarded("AutoDialCheckBoxClick", [&] {
        // Both conditions are needed: checking the box does not open the group to an agent without
        // the right to edit.
        SetControlState(AutoDialGroupBox, AutoDialCheckBox->isChecked() && SupervisorEdit);
        enableApply();
    });
}

void TOperatorSettingsForm::ExternalAccessCheckBoxClick() {
    guarded("ExternalAccessCheckBoxClick", [&] {
        const bool on = ExternalAccessCheckBox->isChecked();
        SetControlState(ExternalAccessGroupBox, on && SupervisorEdit);
        QPalette p = ExtAccessNumericOnlyEdit->palette();
        // The background is set again from the state the edit really has. isEnabled() is also
        // false while a parent is disabled, so a field inside a disabled group is shown in the
        // button colour.
        p.setColor(QPalette::Base, QApplication::palette().color(on && ExtAccessNumericOnlyEdit->isEnabled()
                                                                     ? QPalette::Base
                                                                     : QPalette::Button));
        ExtAccessNumericOnlyEdit->setPalette(p);
        enableApply();
    });
}

void TOperatorSettingsForm::DialDelayBarChange() {
    guarded("DialDelayBarChange", [&] {
        // Reverses the bar: with a maximum of 10000, position 8500 means 1500 ms and shows as 1.5.
        const int delay = DialDelayBar->maximum() - DialDelayBar->value();
        DialDelayMs = delay;
        // The 'g' format drops trailing zeros, so 2000 shows as 2. Exactly 1000 takes the singular
        // word; the others, 0 included, take the plural.
        const QString seconds = QString::number(delay / 1000.0, 'g', 10);
        DialDelayLabel->setText(seconds + toQt(delay == 1000 ? strSECOND : strSECONDS));
        enableApply();
    });
}

void TOperatorSettingsForm::WaveFileEditChange() {
    guarded("WaveFileEditChange", [&] { enableApply(); });
}

void TOperatorSettingsForm::BrowseButtonClick(QPushButton* sender) {
    guarded("BrowseButtonClick", [&] {
        QLineEdit* edit = sender == BrowseButton ? WaveFileEdit : RevertedWaveFileEdit;
        // Blank text is kept away from normalisePath and gives an empty path, and with it no file
        // name and no folder.
        const std::string text(platform::trim(fromQt(edit->text())));
        const std::filesystem::path path =
            text.empty() ? std::filesystem::path() : platform::normalisePath(text);
        platform::ui::OpenFileRequest request;
        request.title = strSELECT_WAVE_FILE;
        request.filter = strWAVE_FILES_FILTER;
        request.defaultExt = "wav";
        request.fileName = path.filename().string();
        std::error_code ec;
        const std::filesystem::path folder = path.parent_path();
        // The dialog opens in the folder of the present file if that still exists, otherwise
        // beside the executable. The error code form of is_directory keeps an unreadable path from
        // raising.
        request.initialDir = !folder.empty() && std::filesystem::is_directory(folder, ec)
                                 ? folder.string()
                                 : platform::executablePath().parent_path().string();
        request.parent = this;
        // Without a choice the edit keeps its text.
        if (std::optional<std::string> chosen = platform::ui::chooseOpenFile(request)) {
            edit->setText(toQt(*chosen));
            edit->setFocus();
            edit->end(false);
        }
    });
}

void TOperatorSettingsForm::ColourButtonClick() {
    guarded("ColourButtonClick", [&] {
        platform::ui::ColourRequest request;
        request.initial = static_cast<uint32_t>(reg().SelectedSectionFontColour);
        request.customColours = CustomColours;
        request.parent = this;
        // The pick and the edited custom colours are taken over only if a colour was chosen. The
        // pick is kept in FontColour; the stored setting is not written here.
        if (std::optional<uint32_t> chosen = platform::ui::chooseColour(request)) {
            CustomColours = request.customColours;
            FontColour = *chosen;
            QPalette p = FontColourShape->palette();
            p.setColor(QPalette::Window, platform::ui::toQColor(FontColour));
            FontColourShape->setPalette(p);
            enableApply();
        }
    });
}

void TOperatorSettingsForm::SearchBasedOnComboBoxChange() {
    guarded("SearchBasedOnComboBoxChange", [&] { enableApply(); });
}

void TOperatorSettingsForm::NoOfSearchFieldsComboBoxChange(QComboBox* sender) {
    guarded("NoOfIntSearchFieldsComboBoxChange", [&] {
        // A sender that belongs to neither BusyLamp nor Internal is taken as External's box.
        TSearchPage& page = sender == BusyLamp.NoOfFields   ? BusyLamp
                            : sender == Internal.NoOfFields ? Internal
                                                            : External;
        bool number = false;
        int n = sender->currentText().toInt(&number);
        // Text that is not a number counts as 6, so no search box is disabled because of it.
        if (!number)
            n = 6;
        for (int k = 0; k < 6; ++k) {
            // With n = 4 the boxes k = 0 to 3 are enabled and the last two are not. Without the
            // right to edit, all six are disabled.
            const bool on = SupervisorEdit && k + 1 <= n;
            page.SearchLabels[static_cast<size_t>(k)]->setEnabled(on);
            SetControlState(page.Search[static_cast<size_t>(k)], on);
        }
        enableApply();
    });
}

// Finds the pair that a list belongs to, on either side. AlternateOrderListBox is in no pair and
// gives null, which callers use to tell it apart.
TListPair* TOperatorSettingsForm::pairOf(const platform::ui::ListBox* list) {
    for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate})
        if (pair->Available == list || pair->Displayed == list)
            return pair;
    return nullptr;
}

// Derives the six buttons of a pair from its counts and selections. It has to run after each
// change of either, since nothing in the pair updates them by itself.
void TOperatorSettingsForm::setListButtons(TListPair& pair) {
    auto hasSelection = [](const platform::ui::ListBox* list) { return !list->selectedItems().isEmpty(); };
    pair.Add->setEnabled(SupervisorEdit && hasSelection(pair.Available));
    pair.AddAll->setEnabled(SupervisorEdit && pair.Available->count() > 0);
    pair.Remove->setEnabled(SupervisorEdit && hasSelection(pair.Displayed));
    pair.RemoveAll->setEnabled(SupervisorEdit && pair.Displayed->count() > 0);
    const platform::ui::ListBox* shown = pair.Displayed;
    // Moving needs exactly one selected item and another one to change places with. The first item
    // cannot go up and the last cannot go down.
    const bool one = shown->count() > 1 && shown->selectedItems().size() == 1;
    pair.Up->setEnabled(one && SupervisorEdit && !shown->item(0)->isSelected());
    pair.Down->setEnabled(one && SupervisorEdit && !shown->item(shown->count() - 1)->isSelected());
}

void TOperatorSettingsForm::ListBoxClick(platform::ui::ListBox* sender) {
    guarded("ListBoxClick", [&] {
        if (TListPair* pair = pairOf(sender))
            setListButtons(*pair);
    });
}

void TOperatorSettingsForm::ListBoxDblClick(platform::ui::ListBox* sender) {
    guarded("ListBoxDblClick", [&] {
        // A double click does what Add or Remove does for the selection, depending on which side
        // was clicked.
        if (TListPair* pair = pairOf(sender))
            AddItemsButtonClick(sender == pair->Available ? pair->Add : pair->Remove);
    });
}

void TOperatorSettingsForm::AddItems(platform::ui::ListBox* source, platform::ui::ListBox* dest, bool all) {
    guarded("AddItems", [&] {
        // The target must be a TSettingsListBox, as the cast is not checked: addColumnItem then
        // puts the item in its sorted place.
        auto* target = static_cast<TSettingsListBox*>(dest);
        auto move = [&](int index) {
            // The item is added to the target before it is deleted, while its text and column can
            // still be read from the source.
            target->addColumnItem(source->itemText(index), source->itemObject(index));
            source->deleteItem(index);
        };
        if (all) {
            // Takes item 0 until the source is empty, whatever is selected. Source and target must
            // differ, or this loop would not end; ListBoxDragDrop handles the case of one list by
            // itself.
            while (source->count() > 0)
                move(0);
        } else {
            // The index advances only past items that stay, because a deletion moves the next item
            // to the same index. With A and B selected in A, B, C, both are moved at i = 0, and
            // then C is passed.
            for (int i = 0; i < source->count();)
                if (source->item(i)->isSelected())
                    move(i);
                else
                    ++i;
        }
        ListBoxClick(source);
        ListBoxClick(dest);
        enableApply();
    });
}

void TOperatorSettingsForm::AddItemsButtonClick(QPushButton* sender) {
    guarded("AddItemsButtonClick", [&] {
        for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate}) {
            if (sender == pair->Add || sender == pair->AddAll)
                AddItems(pair->Available, pair->Displayed, sender == pair->AddAll);
            else if (sender == pair->Remove || sender == pair->RemoveAll)
                AddItems(pair->Displayed, pair->Available, sender == pair->RemoveAll);
        }
    });
}

namespace {
// Moves an item with its column; it ends up selected.
void moveItem(platform::ui::ListBox* list, int from, int to) {
    // The target row is the final one, counted after the deletion. Moving row 1 to 3 in A, B, C, D
    // leaves A, C, D and then gives A, C, D, B. Text and column are read first because the
    // deletion drops the item.
    const std::string text = list->itemText(from);
    void* column = list->itemObject(from);
    list->deleteItem(from);
    list->insertItem(to, text, column);
    list->setCurrentRow(to, QItemSelectionModel::Select);
}
} // namespace

void TOperatorSettingsForm::ChangeOrderButtonClick(QToolButton* sender) {
    guarded("ChangeOrderButtonClick", [&] {
        // A sender that belongs to no pair is a button of the alternate order list. The direction
        // comes from the arrow on the button.
        platform::ui::ListBox* list = AlternateOrderListBox;
        const bool up = sender->arrowType() == Qt::UpArrow;
        for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate})
            if (sender == pair->Up || sender == pair->Down)
                list = pair->Displayed;
        const int at = list->itemIndex();
        const int to = up ? at - 1 : at + 1;
        // Nothing moves without a current item or beyond either end of the list.
        if (at >= 0 && to >= 0 && to < list->count())
            moveItem(list, at, to);
        if (list == AlternateOrderListBox)
            AlternateOrderListBoxClick();
        else
            ListBoxClick(list);
        enableApply();
    });
}

bool TOperatorSettingsForm::ListBoxDragOver(platform::ui::ListBox* source, platform::ui::ListBox* target,
                                            QPoint) {
    return guardedBool("ListBoxDragOver", false, [&] {
        // Within one list a drag means reordering. That is allowed in AlternateOrderListBox when
        // it has a current item, and in a Displayed list with exactly one item selected, but not
        // in an Available list.
        if (source == target) {
            const TListPair* pair = pairOf(target);
            if (target == AlternateOrderListBox)
                return target->itemIndex() >= 0;
            return pair && target == pair->Displayed && target->selectedItems().size() == 1;
        }
        // The order list exchanges items with no other list: its columns can only change places.
        if (source == AlternateOrderListBox || target == AlternateOrderListBox)
            return false;
        return pairOf(source) != nullptr && pairOf(target) != nullptr;
    });
}

void TOperatorSettingsForm::ListBoxDragDrop(platform::ui::ListBox* source, platform::ui::ListBox* target,
                                            QPoint pos) {
    guarded("ListBoxDragDrop", [&] {
        if (source == target) {
            // For a Displayed list front() relies on ListBoxDragOver, which accepted the drop only
            // with exactly one item selected.
            const int from = target == AlternateOrderListBox ? target->itemIndex()
                                                             : target->row(target->selectedItems().front());
            // A drop below the last item gives no row and means the end of the list: with four
            // items it becomes row 3.
            int to = target->itemAtPos(pos);
            if (to < 0)
                to = target->count() - 1;
            if (from != to) {
                // moveItem adds the moved item to the selection, so the old selection is cleared
                // first to leave that item alone selected.
                target->clearSelection();
                moveItem(target, from, to);
            }
        } else {
            const bool all = source->count() > 0 && source->selectedItems().size() == source->count();
            AddItems(source, target, all);
        }
        if (target == AlternateOrderListBox)
            AlternateOrderListBoxClick();
        else
            ListBoxClick(target);
        enableApply();
    });
}

void TOperatorSettingsForm::AlternateOrderListBoxClick() {
    guarded("AlternateOrderListBoxClick", [&] {
        const int at = AlternateOrderListBox->itemIndex();
        const int n = AlternateOrderListBox->count();
        // With a single item or no current one, neither button is of use. With three items and the
        // first one current, only Down is enabled.
        const bool some = n > 1 && at >= 0;
        AltOrderUpButton->setEnabled(some && SupervisorEdit && at > 0);
        AltOrderDownButton->setEnabled(some && SupervisorEdit && at < n - 1);
    });
}

// Renames the item of one column in a list or a combo box. The item is found by the column's
// address, so the old text does not matter; a control that does not hold the column keeps its
// texts.
void TOperatorSettingsForm::ChangeItemText(QWidget* control, const TDisplayColumn* column,
                                           const std::string& text) {
    guarded("ChangeItemText", [&] {
        if (auto* list = dynamic_cast<platform::ui::ListBox*>(control)) {
            const int at = list->indexOfObject(column);
            if (at >= 0)
                list->setItemText(at, text);
        } else if (auto* box = qobject_cast<QComboBox*>(control)) {
            const int at = comboIndexOf(box, column);
            const int selected = box->currentIndex();
            if (at >= 0)
                box->setItemText(at, toQt(text));
            // The selected entry is put back after the rename, so that a new text does not change
            // the choice.
            box->setCurrentIndex(selected);
        }
    });
}

bool TOperatorSettingsForm::ColHdrsStringGridSelectCell(int, int column) {
    // Only the display text can be selected; the fixed name in column 0 cannot.
    return guardedBool("StringGrid1SelectCell", false, [&] { return column == 1; });
}

void TOperatorSettingsForm::ColHdrsStringGridSetEditText(int row, int) {
    guarded("StringGrid1SetEditText", [&] {
        if (row < 0 || row >= static_cast<int>(HeaderRows.size()))
            return;
        // Only the edited row is compared. Typing the default text back does not switch the
        // restore button off, as other rows may still differ.
        if (ColHdrsStringGrid->cell(row, 0) != ColHdrsStringGrid->cell(row, 1) &&
            !RestoreDefaultHdrsButton->isEnabled())
            RestoreDefaultHdrsButton->setEnabled(SupervisorEdit);
        enableApply();
        // Only marks the change. The other pages get the new texts when this page is left, through
        // PageControl1Changing.
        HeaderTextChanged = true;
    });
}

void TOperatorSettingsForm::RestoreDefaultHdrsButtonClick() {
    guarded("RestoreDefaultHdrsButtonClick", [&] {
        // Copies the fixed name of each row into its display text. As with typed changes, the
        // other pages follow when the page is left.
        for (int r = 0; r < static_cast<int>(HeaderRows.size()); ++r)
            ColHdrsStringGrid->setCell(r, 1, ColHdrsStringGrid->cell(r, 0));
        RestoreDefaultHdrsButton->setEnabled(false);
        HeaderTextChanged = true;
        enableApply();
    });
}

// Carries the header texts to every search box, default order box and column list, and to the
// working sort entries. The columns' own DisplayName is not touched here, so the new names exist
// only in the dialog's controls and working copies.
void TOperatorSettingsForm::propagateHeaderTexts() {
    HeaderTextChanged = false;
    std::vector<QWidget*> controls;
    for (TSearchPage* page : {&BusyLamp, &Internal, &External}) {
        controls.push_back(page->DefaultOrder);
        controls.insert(controls.end(), page->Search.begin(), page->Search.end());
    }
    for (TListPair* pair : {&BusyLamp.Lists, &Internal.Lists, &External.Lists, &Alternate}) {
        controls.push_back(pair->Available);
        controls.push_back(pair->Displayed);
    }
    controls.push_back(AlternateOrderListBox);
    for (int r = 0; r < static_cast<int>(HeaderRows.size()); ++r) {
        const std::string text = ColHdrsStringGrid->cell(r, 1);
        const TDisplayColumn* column = HeaderRows[static_cast<size_t>(r)];
        for (QWidget* control : controls)
            ChangeItemText(control, column, text);
        // Looked up by name because the working list holds copies, whose addresses differ from
        // those in HeaderRows.
        if (TDisplayColumn* entry = WorkSecondarySortList->FindByName(column->Name))
            entry->DisplayName = text;
    }
    // The grid shows DisplayName of the working entries, so it must be told to read them again.
    secondarySorts_->refresh();
}

// Passes changed header texts on just before the header page is left, so the next page already
// shows them. The change of page is not refused, even when passing them on raised.
bool TOperatorSettingsForm::PageControl1Changing(int fromPage) {
    guarded("PageControl1Changing", [&] {
        if (PageControl1->widget(fromPage) == FieldHeadersTabSheet && HeaderTextChanged)
            propagateHeaderTexts();
    });
    return true;
}

void TOperatorSettingsForm::PageControl1Change() {
    guarded("PageControl1Change", [&] {
        QWidget* page = PageControl1->currentWidget();
        PageControl1HelpContext = helpContextOf(page);
        // Takes the default role back from a server page's Connect or Activate button, so that
        // Enter on the new page means OK.
        setDefaultButton(OkBtn);
        if (page == FieldHeadersTabSheet && ColHdrsStringGrid->isEnabled() && ColHdrsStringGrid->isVisible())
            ColHdrsStringGrid->setFocus();
    });
}

void TOperatorSettingsForm::helpbtnClick() {
    console_.ShowHelp(PageControl1HelpContext);
}

// Called while the grid paints. Besides giving the row's colour it enables the restore button for
// a colour that is not the default. A row outside the queue list gives 0.
uint32_t TOperatorSettingsForm::QueueCallColoursGridGetDrawInfo(int row) {
    uint32_t colour = 0;
    guarded("QueueCallColoursGridGetDrawInfo", [&] {
        if (!queues() || row < 0 || row >= queues()->Count())
            return;
        const TQCallColour& c = queues()->Queue(row)->Colour;
        // While the dialog is open, DefaultColour carries the pending pick and Colour the value
        // that done() returns to. The grid therefore shows DefaultColour.
        colour = static_cast<uint32_t>(c.DefaultColour);
        if (c.DefaultColour != defaultQueueColour() && SupervisorEdit)
            RestoreDefColoursButton->setEnabled(true);
    });
    return colour;
}

void TOperatorSettingsForm::QueueCallColoursGridButtonClick(int row) {
    guarded("QueueCallColoursGridButtonClick", [&] {
        if (!queues() || row < 0 || row >= queues()->Count())
            return;
        TQCallColour& c = queues()->Queue(row)->Colour;
        platform::ui::ColourRequest request;
        // The choice starts from Colour, not from a pick made earlier in this dialog.
        request.initial = static_cast<uint32_t>(c.Colour);
        request.customColours = CustomColours;
        request.parent = this;
        if (std::optional<uint32_t> chosen = platform::ui::chooseColour(request)) {
            CustomColours = request.customColours;
            c.DefaultColour = static_cast<int32_t>(*chosen);
            // The repaint shows the new colour and, through QueueCallColoursGridGetDrawInfo, also
            // decides whether the restore button is enabled.
            QueueCallColoursGrid->viewport()->update();
            enableApply();
        }
    });
}

void TOperatorSettingsForm::RestoreDefColoursButtonClick() {
    guarded("RestoreDefColoursButtonClick", [&] {
        for (int i = 0; queues() && i < queues()->Count(); ++i)
            queues()->Queue(i)->Colour.DefaultColour = defaultQueueColour();
        // The repaint below does not enable it again, since each queue now has the default colour.
        RestoreDefColoursButton->setEnabled(false);
        QueueCallColoursGrid->viewport()->update();
        enableApply();
    });
}

// Offers the display names of the entries except the row's own, so that a column cannot be picked
// as its own secondary sort. For row 1 of four entries the result holds entries 0, 2 and 3.
// Positions in it are thus not list indexes, and the pick comes back as text.
std::vector<std::string> TOperatorSettingsForm::SecondarySortGridComboCellLoaded(int row) const {
    std::vector<std::string> texts;
    for (int i = 0; WorkSecondarySortList && i < WorkSecondarySortList->Count(); ++i)
        if (i != row)
            texts.push_back(WorkSecondarySortList->Items(i)->DisplayName);
    return texts;
}

void TOperatorSettingsForm::SecondarySortGridComboGetValue(int row, const std::string& text) {
    guarded("SecondarySortGridComboGetValue", [&] {
        // The row must be valid; TSecondarySortModel::setData checks it before calling.
        TDisplayColumn* entry = WorkSecondarySortList->Items(row);
        TDisplayColumn* picked = nullptr;
        // The text must equal a display name exactly. If several entries share it, the last one is
        // taken; if none has it, the old link stays.
        for (int i = 0; i < WorkSecondarySortList->Count(); ++i)
            if (i != row && WorkSecondarySortList->Items(i)->DisplayName == text)
                picked = WorkSecondarySortList->Items(i);
        if (!picked)
            return;
        entry->SecondaryColumn = picked;
        const TDisplayColumn* appliedEntry = consoleContext().G_SecondarySortList->FindByName(entry->Name);
        const TDisplayColumn* applied = appliedEntry ? appliedEntry->SecondaryColumn : nullptr;
        // Compared by name, because the applied list and the working list hold different objects.
        // Picking the sort that is already applied switches neither button on.
        if (!applied || applied->Name != picked->Name) {
            RestoreDefSortButton->setEnabled(true);
            enableApply();
        }
    });
}

void TOperatorSettingsForm::RestoreDefSortButtonClick() {
    guarded("RestoreDefSortButtonClick", [&] {
        for (int i = 0; i < WorkSecondarySortList->Count(); ++i) {
            const TDisplayColumn* entry = WorkSecondarySortList->Items(i);
            // SecondaryName is the entry's own default partner, which the copies took over from
            // the applied entries.
            WorkSecondarySortList->SetSortColumn(entry->Name, entry->SecondaryName);
        }
        secondarySorts_->refresh();
        RestoreDefSortButton->setEnabled(false);
        enableApply();
    });
}

// Runs however the dialog ends, since QDialog's accept and reject both come here. It sets each
// queue's pending colour back to Colour, so a pick that was not copied into Colour before this
// point is dropped.
void TOperatorSettingsForm::done(int result) {
    guarded("FormClose", [&] {
        for (int i = 0; queues() && i < queues()->Count(); ++i) {
            TQCallColour& c = queues()->Queue(i)->Colour;
            c.DefaultColour = c.Colour;
        }
    });
    // Stands outside guarded, so the dialog closes even if resetting the colours raised.
    QDialog::done(result);
}

} // namespace console
