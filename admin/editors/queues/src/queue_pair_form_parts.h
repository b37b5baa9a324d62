// The widget parts the console and application queue editors' views share: their lists, the
// overflow group and its editor controls. Internal to the library and the voice editor's view.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/editing/forward_destinations.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editors/editor_rows.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/text.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin::form_detail {

// A read-only list of whole rows over the editor's rows; `onRow` gets each new current row.
inline platform::ui::TableView* rowsView(const char* name, TEditorRows& rows,
                                         std::vector<std::unique_ptr<platform::ui::TableModelBase>>& models,
                                         QObject* context, std::function<void(int)> onRow) {
    auto* view = rowsList(name, rows, models);
    if (onRow)
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, context,
                         [onRow](const QModelIndex& now) { onRow(now.isValid() ? now.row() : -1); });
    return view;
}

// The queue list of the queue pair views, 200 wide: a row chosen goes to the editor after the
// view's fields are read (`choose`, false when the user stayed: the editor's queue is selected
// again, `reselect`), else the fields are shown; the Delete key clicks the Delete button while it
// is enabled (`deleteButton`, made later).
inline platform::ui::TableView* queueList(TEditorRows& rows,
                                          std::vector<std::unique_ptr<platform::ui::TableModelBase>>& models,
                                          QWidget* page, const bool& loading, std::function<bool(int)> choose,
                                          std::function<void()> reselect, std::function<void()> showFields,
                                          QPushButton* const& deleteButton) {
    auto* view =
        rowsView("QueueListView", rows, models, page, [&loading, choose, reselect, showFields](int row) {
            if (loading)
                return;
            if (!choose(row)) {
                reselect();
                return;
            }
            showFields();
        });
    view->setFixedWidth(200);
    view->installEventFilter(new DeleteKeyFilter(view, [&deleteButton] {
        if (deleteButton->isEnabled())
            deleteButton->click();
    }));
    return view;
}

// The " Overflow Properties " group with the controls of admin/overflow_editing.h.
inline QGroupBox* buildOverflowGroup(TOverflowControls& c) {
    auto* group = new QGroupBox(" Overflow Properties ");
    group->setObjectName("OverflowPropertiesGroupBox");
    auto* grid = new QGridLayout(group);
    c.list = new platform::ui::ReportView("OverflowsListView");
    c.list->setColumns(
        {{"Overflow Type", 123}, {"Destination Type", 110}, {"Destination", 67}, {"Data", 45}});
    grid->addWidget(c.list, 0, 0, 1, 6);
    c.typeCombo = new QComboBox;
    c.typeCombo->setObjectName("DestTypeComboBox");
    // A hot-desking agent is a destination the rules may hold ("RAGT"): offered, so that a stored
    // one is shown and kept.
    for (const char* type : {"None", "Queue", "Voice session", "Application queue", "Console Queue", "Device",
                             "Hotdesking agent"})
        c.typeCombo->addItem(type);
    c.destinationCombo = new QComboBox;
    c.destinationCombo->setObjectName("DestComboBox");
    grid->addWidget(new QLabel("Forward Destination Type:"), 1, 0, 1, 2);
    grid->addWidget(c.typeCombo, 1, 2, 1, 4);
    grid->addWidget(new QLabel("Forward Destination:"), 2, 0, 1, 2);
    grid->addWidget(c.destinationCombo, 2, 2, 1, 4);
    c.value = namedEdit("OverflowDataEdit", 4);
    grid->addWidget(new QLabel("Overflow Data:"), 3, 0, 1, 2);
    grid->addWidget(c.value, 3, 2, 1, 2);
    c.hours = upDown(*grid, 4, 0, c.hoursEdit, "OFHoursEdit", "OFHoursUpDown", 24, nullptr);
    c.minutes = upDown(*grid, 4, 2, c.minutesEdit, "OFMinutesEdit", "OFMinutesUpDown", 59, nullptr);
    c.seconds = upDown(*grid, 4, 4, c.secondsEdit, "OFSecondsEdit", "OFSecondsUpDown", 59, nullptr);
    c.hoursLabel = new QLabel("Hours");
    c.minutesLabel = new QLabel("Minutes");
    c.secondsLabel = new QLabel("Seconds");
    grid->addWidget(c.hoursLabel, 5, 0, 1, 2);
    grid->addWidget(c.minutesLabel, 5, 2, 1, 2);
    grid->addWidget(c.secondsLabel, 5, 4, 1, 2);
    return group;
}

// The overflow group's signals: every edit is an edit of the queue (`edited`), the destination
// names follow the type, and the selected row shows what was chosen. `loading` is the view's.
inline void wireOverflowGroup(QWidget* owner, TOverflowControls& c, bool& loading,
                              std::function<TDestinationGraph()> graph,
                              std::function<const TRegistryFields*()> registry,
                              std::function<std::string()> ownRef, std::function<void()> edited,
                              std::function<void()> refresh) {
    QObject::connect(
        c.typeCombo, &QComboBox::activated, owner, [&c, &loading, graph, registry, ownRef, edited, refresh] {
            if (loading)
                return;
            FillDestinationNameCombo(*c.typeCombo, *c.destinationCombo, graph(), registry(), ownRef());
            if (c.destinationCombo->isEditable() && c.destinationCombo->lineEdit() != nullptr)
                c.destinationCombo->lineEdit()->installEventFilter(new DeviceKeyFilter(c.destinationCombo));
            const int row = c.list->selectedRow();
            if (row >= 0) {
                c.list->setCell(row, 1, TypedText(*c.typeCombo));
                c.list->setCell(row, 2, TypedText(*c.destinationCombo));
            }
            edited();
            refresh();
        });
    QObject::connect(c.destinationCombo, &QComboBox::currentTextChanged, owner,
                     [&c, &loading, edited, refresh](const QString& text) {
                         if (loading)
                             return;
                         const int row = c.list->selectedRow();
                         if (row >= 0)
                             c.list->setCell(row, 2, platform::ui::fromQt(text));
                         edited();
                         refresh();
                     });
    QObject::connect(c.value, &QLineEdit::textEdited, owner, [&c, edited, refresh](const QString& text) {
        const int row = c.list->selectedRow();
        if (row >= 0)
            c.list->setCell(row, 3, platform::ui::fromQt(text));
        edited();
        refresh();
    });
    for (auto [edit, spin] : {std::pair{c.hoursEdit, c.hours}, std::pair{c.minutesEdit, c.minutes},
                              std::pair{c.secondsEdit, c.seconds}})
        QObject::connect(edit, &QLineEdit::textEdited, owner,
                         [&c, edit = edit, spin = spin, edited, refresh] {
                             clampTyped(*edit, *spin);
                             UpdateOverflowTimeColumn(c);
                             edited();
                             refresh();
                         });
}

// The editor controls of the selected overflow row: enabled for a row with a destination other
// than the rows named in `fixed`; otherwise emptied and disabled.
inline void updateOverflowEditor(TOverflowControls& c, bool& loading, const TDestinationGraph& graph,
                                 const TRegistryFields* registry, const std::vector<std::string>& fixed) {
    const int row = c.list->selectedRow();
    const std::string type = TypedText(*c.typeCombo);
    const std::string destination(platform::trim(TypedText(*c.destinationCombo)));
    const std::string caption = row >= 0 ? c.list->cell(row, 0) : std::string();
    const std::vector<QWidget*> values = {c.hoursEdit, c.minutesEdit, c.secondsEdit, c.hours,
                                          c.minutes,   c.seconds,     c.value};
    const auto enable = [](QWidget* w, bool on) {
        w->setEnabled(on);
        SetControlColour(*w, on);
    };
    const bool isFixed = std::find(fixed.begin(), fixed.end(), caption) != fixed.end();
    if (type != "None" && !destination.empty() && destination != "None" && row >= 0 && !isFixed) {
        for (QWidget* w : values)
            enable(w, true);
        enable(c.destinationCombo, true);
        return;
    }
    if (row >= 0) {
        loading = true;
        if (caption == "Max Call Waiting Time")
            for (QLineEdit* e : {c.hoursEdit, c.minutesEdit, c.secondsEdit})
                e->setText("0");
        if (caption == "Max Calls")
            c.value->setText("0");
        loading = false;
        for (QWidget* w : values)
            enable(w, false);
        if (type == "None")
            enable(c.destinationCombo, false);
        return;
    }
    loading = true;
    c.typeCombo->setCurrentIndex(0);
    FillDestinationNameCombo(*c.typeCombo, *c.destinationCombo, graph, registry, "");
    loading = false;
    for (QWidget* w : values)
        enable(w, false);
    enable(c.typeCombo, false);
    enable(c.destinationCombo, false);
}

// Shows the selected overflow row in the editor controls without it counting as an edit.
inline void showOverflowRow(TOverflowControls& c, bool& loading, bool queueShown, bool queueIsNew,
                            const TRegistryFields* registry, const std::string& ownRef,
                            const TDestinationGraph& graph) {
    loading = true;
    UpdateSelectedOverflow(1, queueShown, queueIsNew, registry, ownRef, graph, c);
    if (c.destinationCombo->isEditable() && c.destinationCombo->lineEdit() != nullptr)
        c.destinationCombo->lineEdit()->installEventFilter(new DeviceKeyFilter(c.destinationCombo));
    loading = false;
}

// wireOverflowGroup over a queue editor: its graph, registry and current queue, and an edit of
// the group is an edit of the queue (QueueEdited).
template <class Editor>
void wireQueueOverflows(QWidget* owner, TOverflowControls& c, bool& loading, Editor& editor,
                        std::function<void()> refresh) {
    wireOverflowGroup(
        owner, c, loading, [&editor] { return TDestinationGraph(*editor.Graph()); },
        [&editor]() -> const TRegistryFields* { return editor.Registry(); },
        [&editor] {
            return editor.CurrentQueue() == nullptr ? std::string() : editor.CurrentQueue()->QueueRef;
        },
        [&editor] { editor.QueueEdited(); }, std::move(refresh));
}

} // namespace admin::form_detail
