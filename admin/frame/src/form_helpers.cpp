/*
 * Enables and colours the controls of a group box, fits a list's last column, searches and sorts
 * lists, and reads typed text. Both group box functions start from the box's direct children and
 * colour them through SetControlColour, which takes its colours from the application palette. The
 * TypedText overloads for single controls end in the one that converts the text and, if a
 * character was replaced, looks up the field's caption and notes it in the current context.
 * TellTypedTexts reports those notes, so it must run after the fields have been read.
 */
#include "admin/frame/form_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "platform/text.h"
#include "platform/ui_list_box.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin {

namespace {

constexpr int kScrollBarWidth = 17;
// Dynamic property on the view itself, so the full width lasts from one fitting call to the next.
constexpr const char* kTagProperty = "Tag";

// The box's own controls, not those of the controls inside them.
QList<QWidget*> controlsOf(QGroupBox& box) {
    return box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// QTextEdit and QPlainTextEdit are unrelated classes, so a memo of either kind needs its own test.
bool isEditOrCombo(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) != nullptr ||
           qobject_cast<const QComboBox*>(control) != nullptr ||
           qobject_cast<const QTextEdit*>(control) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(control) != nullptr;
}

// Accepts the text only if the whole of it is a number that fits 64 bits: "099" gives 99, while
// "1a", "12 ", "+" and an overflowing number give none.
std::optional<int64_t> wholeNumber(const std::string& text) {
    std::string_view t = text;
    // from_chars takes a minus sign but no plus sign, so the plus is dropped first.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

// A label's caption without its accelerator and its colon.
std::string captionOf(const QLabel& label) {
    QString text = label.text();
    text.remove('&');
    // Trimmed before the colon test, since a space after the colon would hide it: "&Name: "
    // becomes "Name: ", then "Name:", then "Name".
    text = text.trimmed();
    if (text.endsWith(':'))
        text.chop(1);
    return platform::ui::fromQt(text.trimmed());
}

// The caption beside `field` in a grid: the label left of it, or above that one while it is blank.
std::string gridCaption(const QGridLayout& grid, const QWidget& field) {
    const int index = grid.indexOf(&field);
    if (index < 0)
        return {};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // Climbs the column left of the field, starting in the field's own row. A field in column 0
    // has nothing to its left and gets no caption.
    for (int r = row; column > 0 && r >= 0; --r) {
        QLayoutItem* item = grid.itemAtPosition(r, column - 1);
        const auto* label = item != nullptr ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
        // An empty cell or another kind of control ends the climb, so a caption from an unrelated
        // part of the grid is not picked up.
        if (label == nullptr)
            return {};
        if (std::string caption = captionOf(*label); !caption.empty())
            return caption;
    }
    return {};
}

} // namespace

std::string FieldCaption(const QWidget& field) {
    if (const QWidget* parent = field.parentWidget()) {
        // The buddy search comes first and covers labels at any depth under the parent. A buddy
        // with a blank caption does not count, and the layout is tried next.
        for (const QLabel* label : parent->findChildren<QLabel*>())
            if (label->buddy() == &field)
                if (std::string caption = captionOf(*label); !caption.empty())
                    return caption;
        if (const auto* grid = qobject_cast<const QGridLayout*>(parent->layout()))
            if (std::string caption = gridCaption(*grid, field); !caption.empty())
                return caption;
        if (const auto* form = qobject_cast<const QFormLayout*>(parent->layout()))
            if (const auto* label =
                    qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(&field))))
                if (std::string caption = captionOf(*label); !caption.empty())
                    return caption;
    }
    // Reached without a parent, or when no label gives a caption; the result is empty if the
    // object has no name.
    return platform::ui::fromQt(field.objectName());
}

std::string TypedText(const QString& text, const QWidget& field) {
    bool substituted = false;
    std::string stored = platform::ui::fromQt(text, &substituted);
    // The caption is looked up only after a replacement. The converted text is returned either
    // way, and without a context the replacement goes unnoted.
    if (substituted)
        if (TAdminContext* context = currentAdminContext())
            context->TypedTexts.Note(FieldCaption(field), stored);
    return stored;
}

void TellTypedTexts() {
    if (TAdminContext* context = currentAdminContext())
        context->TypedTexts.Tell();
}

std::string TypedText(const QLineEdit& edit) {
    return TypedText(edit.text(), edit);
}

std::string TypedText(const QComboBox& combo) {
    return TypedText(combo.currentText(), combo);
}

std::string TypedText(const QPlainTextEdit& memo) {
    return TypedText(memo.toPlainText(), memo);
}

QColor WindowColour() {
    return QApplication::palette().color(QPalette::Base);
}

QColor ButtonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}

QColor ControlColour(const QWidget& control) {
    // The colour set for it, whatever its enabled state shows.
    return control.palette().color(QPalette::Active, QPalette::Base);
}

void SetControlColour(QWidget& control, bool enabled) {
    // Works on a copy of the control's palette, so its other colours survive. Setting the colour
    // without a colour group covers the active, inactive and disabled states alike.
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, enabled ? WindowColour() : ButtonFaceColour());
    control.setPalette(palette);
}

void SetGroupBoxEnableState(QGroupBox& box, bool enabled) {
    assertMainThread();
    for (QWidget* control : controlsOf(box)) {
        // Sets the flag on each control itself, not just through its parent. Controls disabled
        // this way stay disabled until they are enabled themselves; enabling the box around them
        // is not enough.
        control->setEnabled(enabled);
        if (auto* inner = qobject_cast<QGroupBox*>(control))
            SetGroupBoxEnableState(*inner, enabled);
        else if (isEditOrCombo(control))
            SetControlColour(*control, enabled);
    }
}

void SetGroupBoxColour(QGroupBox& box, bool enabled) {
    assertMainThread();
    const QList<QWidget*> controls = controlsOf(box);
    // An inner group box gets no colour here and its contents are not visited; the second loop
    // switches only the inner box itself.
    for (QWidget* control : controls)
        if (isEditOrCombo(control) || qobject_cast<QAbstractItemView*>(control) != nullptr)
            SetControlColour(*control, enabled);
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void FitListViewColumnToScrollBar(platform::ui::ReportView& view, int visibleRows) {
    assertMainThread();
    const int items = view.rowCount();
    int rows = visibleRows;
    if (rows == 0) {
        const int itemHeight = items > 0 ? view.sizeHintForRow(0) : 0;
        if (itemHeight <= 0)
            return; // no items, or none measured yet
        // A view ten rows high counts as nine; one lower than a single row gives -1, which counts
        // as overflowing.
        rows = view.height() / itemHeight - 1;
    }
    const int columns = view.columnCount();
    if (columns == 0)
        return;
    const int last = columns - 1;
    // An unset property reads as 0, so 0 means that no full width has been stored yet.
    const int tag = view.property(kTagProperty).toInt();
    if (rows < items) {
        // Starts from the stored width once there is one, so repeated calls do not take off
        // another 17 pixels each time.
        const int full = tag != 0 ? tag : view.columnWidth(last);
        view.setProperty(kTagProperty, full);
        view.setColumnWidth(last, full - kScrollBarWidth);
    } else if (items < rows && tag != 0) {
        view.setColumnWidth(last, tag);
    }
}

int ItemAlreadyExists(const void* object, const QWidget* control) {
    assertMainThread();
    // Both casts give null for a null control, which therefore ends at -1.
    if (const auto* view = dynamic_cast<const platform::ui::ReportView*>(control))
        return view->rowOfObject(object);
    // The match is on the entry's user data, so the combo must hold its objects as void* variants.
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->findData(QVariant::fromValue<void*>(const_cast<void*>(object)));
    return -1;
}

bool ListViewCaptionExists(const platform::ui::ReportView& view, int skipRow, std::string_view text) {
    assertMainThread();
    // Only the cell is trimmed: a `text` with spaces around it matches no row, so callers pass it
    // trimmed. A `skipRow` of -1 checks every row.
    for (int row = 0; row < view.rowCount(); ++row)
        if (row != skipRow && platform::equalsIgnoreCase(platform::trim(view.cell(row, 0)), text))
            return true;
    return false;
}

void SortDeviceListBox(platform::ui::ListBox& box, const TRegistryData& registry) {
    assertMainThread();
    struct Entry {
        std::string text;
        void* object;
        int64_t number;
    };
    // The entries are copied out before the box is touched, which lets the numeric case give up
    // halfway with the list intact.
    std::vector<Entry> entries;
    const bool numeric = registry.DeviceConfiguration == "Device Numbers";
    for (int i = 0; i < box.count(); ++i) {
        Entry entry{box.itemText(i), box.itemObject(i), 0};
        if (numeric) {
            const std::optional<int64_t> number = wholeNumber(entry.text);
            if (!number)
                return;
            entry.number = *number;
        }
        entries.push_back(std::move(entry));
    }
    if (numeric)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.number < b.number; });
    else
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // Lower case serves the comparison only; the entries go back with their own spelling,
            // and those differing just in case keep their order.
            return platform::lowerCase(a.text) < platform::lowerCase(b.text);
        });
    box.beginUpdate();
    box.clear();
    for (const Entry& entry : entries)
        box.addItem(entry.text, entry.object);
    box.endUpdate();
}

} // namespace admin
