/*
 * Gives the editors their common panel: lists, the OK, Cancel and Help buttons, and the passage of
 * data between widgets and editor. An action runs through act, which reads the fields, runs the
 * step and shows the fields again. Meanwhile loading_ is set, so that selection changes made by
 * the program are not taken for the administrator's.
 */
#include "admin/editors/editor_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// Swallows a typed single or double quote by reporting the key press as handled. Pasted text is
// not looked at.
class QuoteFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return text == "'" || text == "\"";
    }
};

} // namespace

// Unchanged text is not set again, because QLineEdit::setText moves the cursor to the end and
// drops the selection and the undo history.
void setText(QLineEdit& edit, const std::string& text) {
    const QString q = platform::ui::toQt(text);
    if (edit.text() != q)
        edit.setText(q);
}

void DropQuotes(QLineEdit& edit) {
    // The filter is a child of the edit, so Qt deletes it along with the edit.
    edit.installEventFilter(new QuoteFilter(&edit));
}

TEditorView::TEditorView(TViewHost& main, TEditorFrame& frame, const char* panelName)
    : main_(main), frame_(frame) {
    // The panel is made without a parent, and the destructor deletes it.
    panel_ = new QWidget;
    panel_->setObjectName(panelName);
    panel_->hide();
    layout_ = new QVBoxLayout(panel_);
    layout_->setContentsMargins(4, 4, 4, 4);
}

// The lists let go of their models before the models are destroyed; the lists themselves go with
// the panel, last.
TEditorView::~TEditorView() {
    for (platform::ui::TableView* list : lists_)
        list->setTableModel(nullptr);
    models_.clear();
    delete panel_;
}

// Adds the button row at the end of the layout, so it must be called after the pages are added for
// the buttons to be at the bottom.
void TEditorView::finishButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseButton = new QPushButton("&OK");
    CancelButton = new QPushButton("&Cancel");
    HelpButton = new QPushButton("&Help");
    CloseButton->setObjectName("CloseButton");
    CancelButton->setObjectName("CancelButton");
    HelpButton->setObjectName("HelpButton");
    CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QPushButton* b : {CloseButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    layout_->addLayout(buttons);
    QObject::connect(CloseButton, &QPushButton::clicked, panel_, [this] { CloseButtonClick(); });
    QObject::connect(CancelButton, &QPushButton::clicked, panel_, [this] { CancelButtonClick(); });
    QObject::connect(HelpButton, &QPushButton::clicked, panel_, [this] { ShowHelp(helpContext()); });
}

platform::ui::TableView* TEditorView::makeList(const char* name, TEditorRows& rows,
                                               std::function<void(int)> onRow, int width) {
    auto* list = form_detail::rowsList(name, rows, models_);
    if (width > 0)
        list->setMinimumWidth(width);
    lists_.push_back(list);
    // The row handler gets -1 when no row is current. It is not called while loading_ is set, so
    // filling or selecting from code cannot start an edit.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, panel_,
                     [this, onRow = std::move(onRow)](const QModelIndex& now) {
                         if (!loading_)
                             onRow(now.isValid() ? now.row() : -1);
                     });
    return list;
}

void TEditorView::selectRow(platform::ui::TableView& list, int row) {
    // The old value is restored rather than set to false, since the call may come from within act:
    // clearing the flag there would let the rest of showFields trigger row handlers.
    const bool was = loading_;
    loading_ = true;
    form_detail::selectOnly(list, row);
    loading_ = was;
}

// The fields are shown again whether or not the step succeeded, so the widgets also follow a
// refusal. The step may close the editor, but this view must outlive the call, as showFields and
// loading_ are used afterwards.
bool TEditorView::act(const std::function<bool()>& step) {
    readFields();
    const bool was = loading_;
    loading_ = true;
    const bool done = step();
    showFields();
    loading_ = was;
    return done;
}

void TEditorView::focusNamed(const std::string& name) {
    if (name.empty())
        return;
    // The loop climbs from the control to the panel. A QTabWidget keeps its pages in an inner
    // QStackedWidget, so a page is recognised by a stack as parent and a tab widget above it;
    // nested tabs are each switched in turn.
    if (auto* w = panel_->findChild<QWidget*>(platform::ui::toQt(name))) {
        // A control on a page not shown would take the focus unseen.
        for (QWidget* page = w; page != nullptr && page != panel_; page = page->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs->setCurrentWidget(page);
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
    }
}

bool TEditorView::opened() {
    loading_ = true;
    showFields();
    loading_ = false;
    return true;
}

void TEditorView::closeEditor() {
    panel_->hide();
    main_.ResetFormReferences();
}

void TEditorView::CloseButtonClick() {
    readFields();
    TellTypedTexts();
    // The outcome travels in this variable, as the result of act is not used. The focus moves only
    // after act has shown the fields again, so that the selected text is the text finally
    // displayed.
    bool closed = false;
    act([this, &closed] {
        closed = frame_.OK();
        if (closed)
            closeEditor();
        return true;
    });
    if (!closed)
        focusNamed(refusedControl());
}

void TEditorView::CancelButtonClick() {
    readFields();
    // Cancel runs inside act as well, so if the administrator decides to stay, the fields show the
    // editor's present state.
    act([this] {
        if (frame_.Cancel())
            closeEditor();
        return true;
    });
}

} // namespace admin
