// The widget helpers the ACD editor's page files share. Internal to the library.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/base/gen_proc.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_rows.h"
#include "admin/editors/view_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin::form_detail {

using view_parts::namedButton;
using view_parts::namedEdit;
using view_parts::qt;

// A two-digit edit with its up-down, as the time and value fields are laid out.
inline QSpinBox* upDown(QGridLayout& grid, int row, int column, QLineEdit*& edit, const char* editName,
                        const char* upDownName, int maximum, const char* caption) {
    edit = new QLineEdit;
    edit->setObjectName(editName);
    edit->setMaxLength(2);
    edit->setFixedWidth(32);
    edit->setText("00");
    auto* spin = new QSpinBox;
    spin->setObjectName(upDownName);
    spin->setRange(0, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(20);
    spin->setStyleSheet("QSpinBox { color: transparent; }");
    grid.addWidget(edit, row, column);
    grid.addWidget(spin, row, column + 1);
    if (caption != nullptr)
        grid.addWidget(new QLabel(caption), row, column + 2);
    // The edit shows the up-down's position, but not while its own text is being typed: the
    // typed number moves the up-down (clamped), and the edit shows the position when left.
    const auto show = [edit, spin] { edit->setText(qt(PadLeft(std::to_string(spin->value()), 2, '0'))); };
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit, show] {
        if (!edit->property("typing").toBool())
            show();
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, show);
    return spin;
}

// The typed text of a two-digit edit moves its up-down.
inline void clampTyped(QLineEdit& edit, QSpinBox& spin) {
    edit.setProperty("typing", true);
    bool changed = false;
    ClampMaskEditToUpDown(edit, spin, changed);
    edit.setProperty("typing", false);
}

using RowsModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

// A read-only list of whole rows over the editor's rows, its model kept in `models`; the
// columns but the last at the widths given.
inline platform::ui::TableView* rowsList(const char* name, TEditorRows& rows,
                                         std::vector<std::unique_ptr<platform::ui::TableModelBase>>& models,
                                         const std::vector<int>& widths = {}) {
    auto* view = view_parts::named(new platform::ui::TableView, name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    models.push_back(std::make_unique<RowsModel>(rows));
    view->setTableModel(models.back().get());
    for (size_t i = 0; i < widths.size(); ++i)
        view->setColumnWidth(static_cast<int>(i), widths[i]);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The row alone selected and current; none (-1) clears the current row as well.
inline void selectOnly(platform::ui::TableView& view, int row) {
    view.selectionModel()->clearSelection();
    if (row >= 0)
        view.selectRow(row);
    else
        view.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

inline QSpinBox* spinBox(const char* name, int minimum, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

inline int32_t millisecondsOf(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s) {
    return GetMillisecondsFromUpDowns(h, m, s);
}

// Typed characters other than these are dropped from a device destination; a paste is left to
// the check at Update.
class DeviceKeyFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1 || static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        const QChar c = text.at(0);
        if (c.unicode() < 32)
            return false;
        return !(c.isDigit() || QString(" #()*+.").contains(c));
    }
};

// The Delete key released on a list runs the list's Delete button.
class DeleteKeyFilter final : public QObject {
public:
    DeleteKeyFilter(QObject* parent, std::function<void()> onDelete)
        : QObject(parent), onDelete_(std::move(onDelete)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            onDelete_();
        return false;
    }

private:
    std::function<void()> onDelete_;
};

// The skill template page's controls (the ACD and web views' members of the same names) wired
// to the editor's template calls; `show` shows the editor's template, `update` the controls'
// states. The Delete key on the template list clicks its Delete button while enabled.
template <class Form, class Editor>
void wireSkillTemplatePage(Form& f, Editor& editor, QWidget* page, const bool& loading,
                           std::function<void()> show, std::function<void()> update) {
    f.TemplatesListView->installEventFilter(new DeleteKeyFilter(f.TemplatesListView, [&f] {
        if (f.SSTDeleteButton->isEnabled())
            f.SSTDeleteButton->click();
    }));
    for (platform::ui::TableView* v :
         {f.AssignedSkillTemplateListView, f.AgentTemplateAvailableSkillsListView})
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, page, update);
    QObject::connect(f.txtTemplateName, &QLineEdit::textChanged, page, [&f, &editor, &loading, update] {
        if (loading)
            return;
        editor.TemplateName = TypedText(*f.txtTemplateName);
        editor.TemplateNameEdited();
        update();
    });
    QObject::connect(f.cmdNewTemplate, &QPushButton::clicked, page, [&f, &editor, show] {
        editor.NewTemplate();
        show();
        f.txtTemplateName->setFocus();
    });
    QObject::connect(f.cmdTemplateSkillAdd, &QPushButton::clicked, page, [&f, &editor, update] {
        editor.AddTemplateSkill(f.AgentTemplateAvailableSkillsListView->currentRow(),
                                TypedText(*f.cmbTemplatesSkillLevel));
        update();
    });
    QObject::connect(f.cmdTemplateSkillRemove, &QPushButton::clicked, page, [&f, &editor, update] {
        editor.RemoveTemplateSkill(f.AssignedSkillTemplateListView->currentRow());
        update();
    });
    QObject::connect(f.cmdUpdateTemplate, &QPushButton::clicked, page, [&f, &editor, show, update] {
        editor.TemplateName = TypedText(*f.txtTemplateName);
        if (editor.UpdateTemplate())
            show();
        update();
    });
    QObject::connect(f.SSTDeleteButton, &QPushButton::clicked, page, [&editor, show, update] {
        if (editor.DeleteTemplate())
            show();
        update();
    });
}

// The Agent Skills page of the ACD and web views (their members of the same names): the agents,
// and the chosen agent's skills and the skills it lacks, with the level combo (its `levels`, when
// given, added at once). `list` makes a rows list; `agentRow` gets the agent list's new current
// row; `show` shows the editor's lists, `update` the controls' states; `apply` runs "&Update".
template <class Form, class Editor>
QWidget* buildAgentSkillsWidgets(
    Form& f, Editor& editor, bool& loading,
    const std::function<platform::ui::TableView*(const char*, TEditorRows&, std::vector<int>)>& list,
    const QStringList& levels, std::function<void(int)> agentRow, std::function<void()> show,
    std::function<void()> update, std::function<void()> apply) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    f.AgentsWithSkillsListView = list("AgentsWithSkillsListView", editor.AgentRows(), {231, 70});
    grid->addWidget(f.AgentsWithSkillsListView, 0, 0);
    f.AgentSkillsGroupBox = new QGroupBox(" Agent Skill Properties ");
    f.AgentSkillsGroupBox->setObjectName("AgentSkillsGroupBox");
    auto* props = new QGridLayout(f.AgentSkillsGroupBox);
    f.AgentSkillsListView = list("AgentSkillsListView", editor.AgentSkillRows(), {200, 61});
    f.AgentSkillsAvailableListView = list("AgentSkillsAvailableListView", editor.AvailableSkillRows(), {261});
    f.SkillLevelCombo = new QComboBox;
    f.SkillLevelCombo->setObjectName("SkillLevelCombo");
    if (!levels.isEmpty())
        f.SkillLevelCombo->addItems(levels);
    f.AddAgentSkillButton = namedButton("&Add ", "AddAgentSkillButton");
    f.RemoveAgentSkillbutton = namedButton("&Remove", "RemoveAgentSkillbutton");
    f.AgentSkillUpdateButton = namedButton("&Update", "AgentSkillUpdateButton");
    props->addWidget(f.AgentSkillsListView, 0, 0, 1, 3);
    props->addWidget(f.AgentSkillsAvailableListView, 1, 0, 1, 3);
    props->addWidget(new QLabel("Skill Level:"), 2, 0);
    props->addWidget(f.SkillLevelCombo, 2, 1, 1, 2);
    props->addWidget(f.AddAgentSkillButton, 3, 0);
    props->addWidget(f.RemoveAgentSkillbutton, 3, 1);
    props->addWidget(f.AgentSkillUpdateButton, 3, 2);
    grid->addWidget(f.AgentSkillsGroupBox, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    QObject::connect(f.AgentsWithSkillsListView->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     page, [agentRow](const QModelIndex& now) { agentRow(now.isValid() ? now.row() : -1); });
    // A choice in one skill list takes the selection from the other.
    QObject::connect(f.AgentSkillsAvailableListView->selectionModel(), &QItemSelectionModel::selectionChanged,
                     page, [&f, &loading, update] {
                         if (loading || !f.AgentSkillsAvailableListView->selectionModel()->hasSelection())
                             return;
                         loading = true;
                         selectOnly(*f.AgentSkillsListView, -1);
                         loading = false;
                         update();
                     });
    QObject::connect(f.AgentSkillsListView->selectionModel(), &QItemSelectionModel::selectionChanged, page,
                     [&f, &editor, &loading, update] {
                         const int row = f.AgentSkillsListView->currentRow();
                         if (loading || row < 0 || !f.AgentSkillsListView->selectionModel()->hasSelection())
                             return;
                         loading = true;
                         selectOnly(*f.AgentSkillsAvailableListView, -1);
                         // The level of the chosen skill is shown in the combo.
                         f.SkillLevelCombo->setCurrentText(qt(editor.AgentSkillRows().CellText(row, 1)));
                         loading = false;
                         update();
                     });
    QObject::connect(f.SkillLevelCombo, &QComboBox::currentTextChanged, page,
                     [&f, &editor, &loading, update](const QString& text) {
                         const int row = f.AgentSkillsListView->currentRow();
                         if (loading || row < 0 || !f.AgentSkillsListView->selectionModel()->hasSelection())
                             return;
                         editor.SetAgentSkillLevel(row, platform::ui::fromQt(text));
                         update();
                     });
    QObject::connect(f.AddAgentSkillButton, &QPushButton::clicked, page, [&f, &editor, show, update] {
        if (editor.AddAgentSkill(f.AgentSkillsAvailableListView->currentRow(), TypedText(*f.SkillLevelCombo)))
            show();
        update();
    });
    QObject::connect(f.RemoveAgentSkillbutton, &QPushButton::clicked, page, [&f, &editor, show, update] {
        if (editor.RemoveAgentSkill(f.AgentSkillsListView->currentRow()))
            show();
        update();
    });
    QObject::connect(f.AgentSkillUpdateButton, &QPushButton::clicked, page, [apply, update] {
        apply();
        update();
    });
    return page;
}

} // namespace admin::form_detail
