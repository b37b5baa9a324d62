#include "admin/frame/form_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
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
#include "platform/ui_views.h"

namespace admin {

namespace {

constexpr int kScrollBarWidth = 17;
constexpr const char* kTagProperty = "Tag";

// The box's own controls, not those of the controls inside them.
QList<QWidget*> controlsOf(QGroupBox& box) {
    return box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

bool isEditOrCombo(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) != nullptr ||
           qobject_cast<const QComboBox*>(control) != nullptr ||
           qobject_cast<const QTextEdit*>(control) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(control) != nullptr;
}

std::optional<int64_t> wholeNumber(const std::string& text) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

} // namespace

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
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, enabled ? WindowColour() : ButtonFaceColour());
    control.setPalette(palette);
}

void SetGroupBoxEnableState(QGroupBox& box, bool enabled) {
    assertMainThread();
    for (QWidget* control : controlsOf(box)) {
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
        rows = view.height() / itemHeight - 1;
    }
    const int columns = view.columnCount();
    if (columns == 0)
        return;
    const int last = columns - 1;
    const int tag = view.property(kTagProperty).toInt();
    if (rows < items) {
        const int full = tag != 0 ? tag : view.columnWidth(last);
        view.setProperty(kTagProperty, full);
        view.setColumnWidth(last, full - kScrollBarWidth);
    } else if (items < rows && tag != 0) {
        view.setColumnWidth(last, tag);
    }
}

int ItemAlreadyExists(const void* object, const QWidget* control) {
    assertMainThread();
    if (const auto* view = dynamic_cast<const platform::ui::ReportView*>(control))
        return view->rowOfObject(object);
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->findData(QVariant::fromValue<void*>(const_cast<void*>(object)));
    return -1;
}

bool ListViewCaptionExists(const platform::ui::ReportView& view, int skipRow, std::string_view text) {
    assertMainThread();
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
            return platform::lowerCase(a.text) < platform::lowerCase(b.text);
        });
    box.beginUpdate();
    box.clear();
    for (const Entry& entry : entries)
        box.addItem(entry.text, entry.object);
    box.endUpdate();
}

} // namespace admin
