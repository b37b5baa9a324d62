/*
 * Builds the views of the two code editors, reason codes and completion codes, on one shared page
 * layout, and passes what the user does on to their controllers. The widgets of a page call the
 * callbacks of TCodePageActions, which run a controller method as a step inside the view's act.
 * Typed text reaches the controller's Fields through readFields and comes back through showFields,
 * which also sets the selected rows, the enabled buttons and the page to show. loading_ is up
 * while the code itself changes the widgets, so that those changes do not count as edits. The name
 * tables, the Pages arrays and the controllers' Page values must keep one order.
 */
#include "admin/users/code_editor_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_table_view.h"

namespace admin {

using namespace form_detail;

namespace {

// What makes one code page differ from another: object names, captions and limits. codeLength is
// the maximum length of the edit and equals the cut the controller makes in Update, 5 for codes
// and 30 for group names, so the edit takes no more than Update keeps. A null multiple means a
// page without the check box.
struct TCodePageNames {
    const char *list, *del, *box, *boxCaption, *code, *codeLabel;
    int codeLength;
    bool upper;
    const char *memo, *newButton, *update, *multiple;
};

// What the widgets of a code page call. buildCodePage copies the whole struct into its signal
// handlers, so it may be a local of the caller, but the editor and the loading flag its callbacks
// refer to must outlive the page.
struct TCodePageActions {
    std::function<void(int)> row;
    std::function<void()> edited, create, update, remove;
};

using TViewStep = std::function<bool(const std::function<bool()>&)>;

// The actions of a code page over its controller's page, each run through the view's `act`: a
// new code focuses the controller's control when made, an update when refused.
template <class Editor, class Page>
TCodePageActions codePageActions(Editor& editor, Page page, const bool& loading, TViewStep act,
                                 std::function<void()> focus) {
    // The editor and the loading flag are captured by reference, so a callback sees the flag as it
    // stands when the signal comes; page, act and focus are copied, because the parameters are
    // gone by then.
    TCodePageActions a;
    a.row = [&editor, page, act](int row) {
        act([&editor, page, row] { return editor.SelectRow(page, row); });
    };
    a.edited = [&editor, page, &loading, act] {
        // The edits also signal when showFields fills them; without this test, merely showing a
        // code would mark its page as changed.
        if (loading)
            return;
        editor.Edited(page);
        // The step has nothing left to do, but it still goes through act like the other actions,
        // so that the view follows the new pending state.
        act([] { return true; });
    };
    a.create = [&editor, page, act, focus] {
        // New returns false when the user keeps an unapplied change; the focus then stays where it
        // is.
        if (act([&editor, page] { return editor.New(page); }))
            focus();
    };
    a.update = [&editor, page, act, focus] {
        // The opposite test to that of a.create: a refused Update has named the offending edit in
        // FocusControl, while a successful one leaves the focus alone.
        if (!act([&editor, page] { return editor.Update(page); }))
            focus();
    };
    a.remove = [&editor, page, act] { act([&editor, page] { return editor.Delete(page); }); };
    return a;
}

// The page control of a code editor: a change of page asks the pending questions (the fields
// read first) and shows the new page's first code, with its help context.
template <class Editor, class Page>
void wireCodePageControl(platform::ui::PageControl& control, Editor& editor, const bool& loading,
                         std::function<void()> readFields, std::function<void()> showHelp, TViewStep act) {
    control.onChanging = [&editor, readFields](int, int) {
        // The edits are read before the question, while the old page is still the active one. Any
        // answer but Yes returns false and so vetoes the change of page.
        readFields();
        return editor.ConfirmAbandonChanges() == editor_detail::kAnswerYes;
    };
    control.onChange = [&editor, &loading, showHelp, act](int page) {
        // A page switched by the code itself (loading), or before a graph is open, must not reset
        // the page to its first row; in showFields that would throw away the entry a refusal wants
        // corrected.
        if (loading || editor.Graph() == nullptr)
            return;
        showHelp();
        act([&editor, page] {
            // The index of the tab is used as the Page value, so tabs must be added in the order
            // of the enum.
            editor.ShowFirst(static_cast<Page>(page));
            return true;
        });
    };
}

// A list on the left with "&Delete" under it, the properties box with the code (or name) edit and
// the one-line description memo on the right, "&New" and "&Update" under the box.
TCodePageControls buildCodePage(
    QWidget& page, TEditorRows& rows, const TCodePageNames& n, const TCodePageActions& a,
    const std::function<platform::ui::TableView*(const char*, TEditorRows&, std::function<void(int)>)>&
        makeList) {
    TCodePageControls c;
    auto* grid = new QGridLayout(&page);
    c.List = makeList(n.list, rows, a.row);
    c.List->setMinimumWidth(300);
    grid->addWidget(c.List, 0, 0);
    c.Delete = new QPushButton("&Delete");
    c.Delete->setObjectName(n.del);
    grid->addWidget(c.Delete, 1, 0, Qt::AlignLeft);
    c.Box = new QGroupBox(n.boxCaption);
    c.Box->setObjectName(n.box);
    auto* box = new QGridLayout(c.Box);
    c.Code = new QLineEdit;
    c.Code->setObjectName(n.code);
    c.Code->setMaxLength(n.codeLength);
    c.Description = new QLineEdit;
    c.Description->setObjectName(n.memo);
    c.Description->setMaxLength(50);
    box->addWidget(new QLabel(n.codeLabel), 0, 0);
    box->addWidget(c.Code, 0, 1);
    box->addWidget(new QLabel("Description:"), 1, 0);
    box->addWidget(c.Description, 1, 1);
    // Only the completion groups name this check box. On the other pages c.Multiple is not set
    // here, and showCodePage and readCodePage test it before use.
    if (n.multiple != nullptr) {
        c.Multiple = new QCheckBox("Allow multiple completion codes to be selected from this group");
        c.Multiple->setObjectName(n.multiple);
        box->addWidget(c.Multiple, 2, 0, 1, 2);
        // clicked comes from the user alone and not from setChecked, whereas the textChanged of
        // the edits needs the loading test in a.edited.
        QObject::connect(c.Multiple, &QCheckBox::clicked, &page, [a] { a.edited(); });
    }
    box->setRowStretch(3, 1);
    grid->addWidget(c.Box, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    c.New = new QPushButton("&New");
    c.New->setObjectName(n.newButton);
    c.Update = new QPushButton("&Update");
    c.Update->setObjectName(n.update);
    buttons->addWidget(c.New);
    buttons->addWidget(c.Update);
    grid->addLayout(buttons, 1, 1);
    // textEdited is sent for typing and not for setText, so writing the upper-case text back does
    // not call this handler again; setText still sends textChanged, which reports the edit.
    if (n.upper)
        QObject::connect(c.Code, &QLineEdit::textEdited, &page, [edit = c.Code](const QString& text) {
            if (text != text.toUpper()) {
                // setText moves the cursor to the end, so its place is kept and put back. Typing b
                // between A and C gives "AbC" with the cursor at 2; the edit becomes "ABC" with
                // the cursor still at 2.
                const int at = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(at);
            }
        });
    for (QLineEdit* e : {c.Code, c.Description})
        QObject::connect(e, &QLineEdit::textChanged, &page, [a] { a.edited(); });
    QObject::connect(c.New, &QPushButton::clicked, &page, [a] { a.create(); });
    QObject::connect(c.Update, &QPushButton::clicked, &page, [a] { a.update(); });
    QObject::connect(c.Delete, &QPushButton::clicked, &page, [a] { a.remove(); });
    // The Delete key goes through the button, so it gets the same question and checks as a click,
    // and does nothing while no code is selected.
    c.List->installEventFilter(new DeleteKeyFilter(c.List, [button = c.Delete] {
        if (button->isEnabled())
            button->click();
    }));
    return c;
}

// Puts a controller page into its widgets. The caller must have loading_ up, since setText sends
// textChanged. `usable` locks the box and Update on top of the page's own state, but leaves Delete
// to depend on the current row alone.
void showCodePage(TCodePageControls& c, const TCodeListPage& p, bool usable) {
    setText(*c.Code, p.Fields.Code);
    setText(*c.Description, p.Fields.Description);
    if (c.Multiple != nullptr)
        c.Multiple->setChecked(p.Fields.MultiSelection);
    c.Box->setEnabled(p.BoxEnabled && usable);
    c.Update->setEnabled(p.Pending && usable);
    c.Delete->setEnabled(p.Current != nullptr);
    // One of the two buttons is the default at a time: Update while there is a change to apply,
    // otherwise New.
    c.Update->setDefault(c.Update->isEnabled());
    c.New->setDefault(!c.Update->isEnabled());
}

// The way back from showCodePage. Without the check box, MultiSelection keeps the value the
// controller gave it.
void readCodePage(const TCodePageControls& c, TCodeListPage& p) {
    p.Fields.Code = TypedText(*c.Code);
    p.Fields.Description = TypedText(*c.Description);
    if (c.Multiple != nullptr)
        p.Fields.MultiSelection = c.Multiple->isChecked();
}

// Indexed by TReasonCodesEditor::Page, unavailable reasons first. The edit names must stay the
// same as the strings the controller puts in FocusControl, or focusNamed cannot find the edit.
constexpr TCodePageNames kReasonPages[] = {
    {"UnavailableReasonListView", "DeleteUnavailableRsnButton", "UnavailablePropertiesGroupBox",
     " Unavailable Reason Properties ", "ReasonCodeEdit", "Code:", 5, true, "ReasonDescMemo",
     "NewUnavailableRsnButton", "UpdateUnavailableRsnButton", nullptr},
    {"BreakReasonListView", "DeleteBreakButton", "BreakPropertiesGroupBox", " Break Reason Properties ",
     "BreakCodeEdit", "Code:", 5, true, "BreakDescMemo", "NewBreakButton", "UpdateBreakButton", nullptr}};

// Indexed by TCallCompletionEditor::Page for Codes and Groups. Assignment has no entry here, so
// buildPage must not be called with it; buildAssignmentPage makes that page.
constexpr TCodePageNames kCompletionPages[] = {
    {"CompletionCodesListView", "DeleteCompletionCodeButton", "CompletionCodeDetailsGroupBox",
     " Completion Code Properties ", "CompletionCodeEdit", "Code:", 5, true, "CompletionCodeDescMemo",
     "NewCompletionCodeButton", "UpdateCompletionCodesButton", nullptr},
    {"CompletionGroupsListView", "DeleteCompletionGroupButton", "CompletionGroupPropertiesGroupBox",
     " Completion Code Group Properties ", "CompletionGroupNameEdit", "Name:", 30, false,
     "CompletionGroupDescMemo", "NewCompletionGroupButton", "UpdateCompletionGroupsButton",
     "MultipleCompletionCodesCheckBox"}};

} // namespace

// ---- Reason codes ----

TReasonCodesForm::TReasonCodesForm(TAdminContext& context, TViewHost& main)
    : TEditorView(main, editor_, "ReasonCodesPanel"), editor_(context) {
    // The base class is given editor_ before that member is constructed, so its constructor may
    // keep the reference but not call through it. The pages are built here in the body, when
    // editor_ and its rows exist.
    RsnCodesPageControl = new platform::ui::PageControl("RsnCodesPageControl");
    RsnCodesPageControl->addPage(buildPage(TReasonCodesEditor::Unavailable), "UnavailableReasonsTabSheet",
                                 "Unavailable Reasons");
    RsnCodesPageControl->addPage(buildPage(TReasonCodesEditor::Break), "BreakReasonsTabSheet",
                                 "Break Reasons");
    layout_->addWidget(RsnCodesPageControl, 1);
    finishButtons();
    wireCodePageControl<TReasonCodesEditor, TReasonCodesEditor::Page>(
        *RsnCodesPageControl, editor_, loading_, [this] { readFields(); },
        [this] { main_.SetHelpContext(helpContext()); },
        [this](const std::function<bool()>& step) { return act(step); });
}

TReasonCodesForm::~TReasonCodesForm() = default;

QWidget* TReasonCodesForm::buildPage(TReasonCodesEditor::Page page) {
    auto* widget = new QWidget;
    const TCodePageActions a = codePageActions(
        editor_, page, loading_, [this](const std::function<bool()>& step) { return act(step); },
        [this] { focusNamed(editor_.FocusControl); });
    // The list is bound to the controller's own Rows object, which therefore has to stay in place
    // as long as the view does.
    Pages[page] = buildCodePage(*widget, editor_.PageOf(page).Rows, kReasonPages[page], a,
                                [this](const char* name, TEditorRows& rows, std::function<void(int)> onRow) {
                                    return makeList(name, rows, std::move(onRow));
                                });
    return widget;
}

// Opens the controller first; when that fails the panel is hidden, the main view drops its
// references to the form, and no widget is filled.
bool TReasonCodesForm::FormInitialise() {
    if (!editor_.FormInitialise()) {
        panel_->hide();
        main_.ResetFormReferences();
        return false;
    }
    // The page control may still stand on another page; with loading_ up, going back to page 0
    // does not run the onChange step.
    loading_ = true;
    RsnCodesPageControl->setActivePage(0);
    loading_ = false;
    main_.SetHelpContext(helpContext());
    opened();
    Pages[0].Code->setFocus();
    return true;
}

// Reads both pages, not just the visible one, so the controller has all typed text before any step
// or question.
void TReasonCodesForm::readFields() {
    for (int page = 0; page < 2; ++page)
        readCodePage(Pages[page], editor_.PageOf(static_cast<TReasonCodesEditor::Page>(page)));
}

void TReasonCodesForm::showFields() {
    // The earlier value is restored instead of false, because a caller may already have loading_
    // up and still need it after this returns.
    const bool was = loading_;
    loading_ = true;
    // FocusPage is a request for one showing: a refusal or a kept change sets it, and it is
    // cleared here so that later refreshes do not pull the user back to that page.
    if (editor_.FocusPage >= 0) {
        RsnCodesPageControl->setActivePage(editor_.FocusPage);
        editor_.FocusPage = -1;
    }
    for (int page = 0; page < 2; ++page) {
        const auto p = static_cast<TReasonCodesEditor::Page>(page);
        showCodePage(Pages[page], editor_.PageOf(p), editor_.EditsUsable(p));
        selectRow(*Pages[page].List, editor_.PageOf(p).CurrentRow());
    }
    loading_ = was;
}

// Gives 33 for the first page and 34 for the second. A third page would give 35, which the
// completion form already uses for its first.
int TReasonCodesForm::helpContext() const {
    return 33 + RsnCodesPageControl->activePage();
}

// ---- Completion codes ----

TCallCompletionForm::TCallCompletionForm(TAdminContext& context, TViewHost& main)
    : TEditorView(main, editor_, "CompletionPanel"), editor_(context) {
    CompletionPageControl = new platform::ui::PageControl("CompletionPageControl");
    CompletionPageControl->addPage(buildPage(TCallCompletionEditor::Codes), "CompletionCodesTabSheet",
                                   "Completion Codes");
    CompletionPageControl->addPage(buildPage(TCallCompletionEditor::Groups), "CompletionGroupsTabSheet",
                                   "Completion Groups");
    CompletionPageControl->addPage(buildAssignmentPage(), "CompletionCodeGroupsTabSheet",
                                   "Completion Code Groups");
    layout_->addWidget(CompletionPageControl, 1);
    finishButtons();
    wireCodePageControl<TCallCompletionEditor, TCallCompletionEditor::Page>(
        *CompletionPageControl, editor_, loading_, [this] { readFields(); },
        [this] { main_.SetHelpContext(helpContext()); },
        [this](const std::function<bool()>& step) { return act(step); });
}

TCallCompletionForm::~TCallCompletionForm() = default;

QWidget* TCallCompletionForm::buildPage(TCallCompletionEditor::Page page) {
    auto* widget = new QWidget;
    const TCodePageActions a = codePageActions(
        editor_, page, loading_, [this](const std::function<bool()>& step) { return act(step); },
        [this] { focusNamed(editor_.FocusControl); });
    Pages[page] = buildCodePage(*widget, editor_.PageOf(page).Rows, kCompletionPages[page], a,
                                [this](const char* name, TEditorRows& rows, std::function<void(int)> onRow) {
                                    return makeList(name, rows, std::move(onRow));
                                });
    // Quotes are kept out of both edits here, and the controller's Update refuses them as well.
    // The reason code pages have neither step.
    DropQuotes(*Pages[page].Code);
    DropQuotes(*Pages[page].Description);
    return widget;
}

QWidget* TCallCompletionForm::buildAssignmentPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    CompletionCodeGroupListView =
        makeList("CompletionCodeGroupListView", editor_.AssignmentGroups,
                 [this](int row) { act([this, row] { return editor_.SelectGroup(row); }); });
    CompletionCodeGroupListView->setMinimumWidth(200);
    grid->addWidget(CompletionCodeGroupListView, 0, 0);
    CompletionCodeGroupGroupBox = new QGroupBox(" Completion Group Codes ");
    CompletionCodeGroupGroupBox->setObjectName("CompletionCodeGroupGroupBox");
    auto* box = new QGridLayout(CompletionCodeGroupGroupBox);
    // A click in either code list changes nothing in the controller; the buttons read currentRow
    // when they are pressed.
    const auto noRow = [](int) {};
    AvailableCompletionCodesListView = makeList("AvailableCompletionCodesListView", editor_.Available, noRow);
    AssignedCompletionCodesListView = makeList("AssignedCompletionCodesListView", editor_.Assigned, noRow);
    AddCompletionCodeGroupButton = new QPushButton("&Add ");
    AddCompletionCodeGroupButton->setObjectName("AddCompletionCodeGroupButton");
    RemoveCompletionCodeGroupButton = new QPushButton("&Remove");
    RemoveCompletionCodeGroupButton->setObjectName("RemoveCompletionCodeGroupButton");
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(AddCompletionCodeGroupButton);
    middle->addWidget(RemoveCompletionCodeGroupButton);
    middle->addStretch(1);
    box->addWidget(AvailableCompletionCodesListView, 0, 0);
    box->addLayout(middle, 0, 1);
    box->addWidget(AssignedCompletionCodesListView, 0, 2);
    grid->addWidget(CompletionCodeGroupGroupBox, 0, 1);
    UpdateCompletionCodeGroupButton = new QPushButton("&Update");
    UpdateCompletionCodeGroupButton->setObjectName("UpdateCompletionCodeGroupButton");
    grid->addWidget(UpdateCompletionCodeGroupButton, 1, 1, Qt::AlignRight);
    QObject::connect(AddCompletionCodeGroupButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.Add(AvailableCompletionCodesListView->currentRow()); });
    });
    QObject::connect(RemoveCompletionCodeGroupButton, &QPushButton::clicked, page, [this] {
        act([this] { return editor_.Remove(AssignedCompletionCodesListView->currentRow()); });
    });
    // Double clicks and the Delete key below move a code at once. Only the Remove button asks
    // before the group loses its last code.
    QObject::connect(AvailableCompletionCodesListView, &QAbstractItemView::doubleClicked, page, [this] {
        act([this] { return editor_.Add(AvailableCompletionCodesListView->currentRow()); });
    });
    QObject::connect(AssignedCompletionCodesListView, &QAbstractItemView::doubleClicked, page, [this] {
        act([this] { return editor_.RemoveWithoutQuestion(AssignedCompletionCodesListView->currentRow()); });
    });
    AssignedCompletionCodesListView->installEventFilter(
        new DeleteKeyFilter(AssignedCompletionCodesListView, [this] {
            act([this] {
                return editor_.RemoveWithoutQuestion(AssignedCompletionCodesListView->currentRow());
            });
        }));
    QObject::connect(UpdateCompletionCodeGroupButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.UpdateAssignment(); }); });
    return page;
}

bool TCallCompletionForm::FormInitialise() {
    if (!editor_.FormInitialise()) {
        panel_->hide();
        main_.ResetFormReferences();
        return false;
    }
    loading_ = true;
    CompletionPageControl->setActivePage(0);
    loading_ = false;
    main_.SetHelpContext(helpContext());
    opened();
    Pages[0].Code->setFocus();
    return true;
}

// Covers the two pages with edits. The assignment page has nothing to read, since its moves change
// the controller's lists directly.
void TCallCompletionForm::readFields() {
    for (int page = 0; page < 2; ++page)
        readCodePage(Pages[page], editor_.PageOf(static_cast<TCallCompletionEditor::Page>(page)));
}

void TCallCompletionForm::showFields() {
    const bool was = loading_;
    loading_ = true;
    if (editor_.FocusPage >= 0) {
        CompletionPageControl->setActivePage(editor_.FocusPage);
        editor_.FocusPage = -1;
    }
    for (int page = 0; page < 2; ++page) {
        const auto p = static_cast<TCallCompletionEditor::Page>(page);
        showCodePage(Pages[page], editor_.PageOf(p), true);
        selectRow(*Pages[page].List, editor_.PageOf(p).CurrentRow());
    }
    const bool group = editor_.CurrentGroup() != nullptr;
    selectRow(*CompletionCodeGroupListView, editor_.AssignmentGroups.RowOf(editor_.CurrentGroup()));
    CompletionCodeGroupGroupBox->setEnabled(group);
    // Every refresh selects the first row of a list that has rows, so Add or Remove can be pressed
    // again and again without picking a row.
    selectRow(*AvailableCompletionCodesListView, editor_.Available.Count() > 0 ? 0 : -1);
    selectRow(*AssignedCompletionCodesListView, editor_.Assigned.Count() > 0 ? 0 : -1);
    AddCompletionCodeGroupButton->setEnabled(group && editor_.Available.Count() > 0);
    RemoveCompletionCodeGroupButton->setEnabled(group && editor_.Assigned.Count() > 0);
    UpdateCompletionCodeGroupButton->setEnabled(editor_.AssignmentPending());
    loading_ = was;
}

// Gives 35, 36 or 37, following the order in which the constructor added the pages.
int TCallCompletionForm::helpContext() const {
    return 35 + CompletionPageControl->activePage();
}

} // namespace admin
