/*
 * Builds a panel with a General page for the date style and a Status page for the status list and
 * its details, and connects the widgets to editor_. Button clicks and list actions run editor
 * methods through act, readFields copies the widgets into editor_.Fields, and showFields copies
 * them back and sets which buttons are enabled. While loading_ is set, signals caused by the
 * form's own updates are ignored. newEntry_ tells a status being typed for the first time from
 * having no status selected, since neither has a row.
 */
#include "admin/users/presence_status_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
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

// These must equal the texts RequirementText returns. showRequirement selects by text, and a
// mismatch would leave the first entry, "Required", selected.
constexpr const char* kRequirements[] = {"Required", "Optional", "Not Required"};

// A press on one row and its release on another is a drag of the first onto the second.
class RowDragFilter final : public QObject {
public:
    // The list is the parent, so the filter is destroyed with it.
    RowDragFilter(platform::ui::TableView& list, std::function<void(int from, int to)> onDrop)
        : QObject(&list), list_(list), onDrop_(std::move(onDrop)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The selection does not follow the drag; the release decides.
        if (event->type() == QEvent::MouseMove && pressed_ >= 0)
            return true;
        if (event->type() == QEvent::MouseButtonPress) {
            // indexAt expects viewport coordinates, so the filter has to be installed on the
            // viewport, not on the list. A press below the last row gives -1, which starts no
            // drag.
            pressed_ = list_.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        } else if (event->type() == QEvent::MouseButtonRelease && pressed_ >= 0) {
            const int to = list_.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
            const int from = pressed_;
            // Cleared before onDrop_ runs, so mouse moves arriving while it works are no longer
            // swallowed as part of the drag.
            pressed_ = -1;
            if (to >= 0 && to != from) {
                onDrop_(from, to);
                return true;
            }
        }
        return false;
    }

private:
    platform::ui::TableView& list_;
    std::function<void(int, int)> onDrop_;
    int pressed_ = -1;
};

// Starts without entries; showRequirement fills it. It has no parent until a layout takes it in.
QComboBox* requirementCombo(const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    return combo;
}

// An empty or unknown code leaves the box without entries, and readFields turns that back into an
// empty code. For "O" the box gets its entries with "Optional" selected.
void showRequirement(QComboBox& combo, const std::string& code) {
    combo.clear();
    if (RequirementText(code).empty())
        return;
    for (const char* text : kRequirements)
        combo.addItem(text);
    combo.setCurrentText(qt(RequirementText(code)));
}

} // namespace

// The base class receives editor_ before that member is constructed, so its constructor may keep
// the reference but must not use the object.
TPresenceStatusForm::TPresenceStatusForm(TAdminContext& context, TViewHost& main)
    : TEditorView(main, editor_, "PresenceStatusPanel"), editor_(context) {
    PMPageControl = new platform::ui::PageControl("PMPageControl");
    PresenceStatusSubPageControl = new platform::ui::PageControl("PresenceStatusSubPageControl");
    // The order of these two calls fixes the page numbers, General 0 and Status 1. The editor's
    // FocusPage, onChange and helpContext rely on them.
    PresenceStatusSubPageControl->addPage(buildGeneralPage(), "PresenceStatusGeneralTab", "General");
    PresenceStatusSubPageControl->addPage(buildStatusPage(), "PresenceStatusStatusTab", "Status");
    auto* outer = new QWidget;
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->addWidget(PresenceStatusSubPageControl);
    PMPageControl->addPage(outer, "PresenceStatusTab", "Presence Status");
    layout_->addWidget(PMPageControl, 1);
    finishButtons();
    PresenceStatusSubPageControl->onChanging = [this](int, int) {
        // Typed values go into Fields before the question, so they are still there for showFields
        // if the user chooses to stay. Only kAnswerYes lets the page change go ahead.
        readFields();
        return editor_.ConfirmAbandonChanges() == editor_detail::kAnswerYes;
    };
    PresenceStatusSubPageControl->onChange = [this](int page) {
        // FillStatusList reads the graph, so nothing may run before one is loaded. FormInitialise
        // sets loading_ to keep its own page switch out of here.
        if (loading_ || editor_.Graph() == nullptr)
            return;
        main_.SetHelpContext(helpContext());
        act([this, page] {
            if (page == 1)
                editor_.FillStatusList();
            else
                editor_.ShowDateFormat();
            return true;
        });
    };
}

TPresenceStatusForm::~TPresenceStatusForm() = default;

QWidget* TPresenceStatusForm::buildGeneralPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = new QGroupBox(" Date Format ");
    box->setObjectName("DateFormatGroupBox");
    auto* v = new QVBoxLayout(box);
    EUStyleRadioButton = new QRadioButton("European Style Date Format (dd/mm/yyyy)");
    EUStyleRadioButton->setObjectName("EUStyleRadioButton");
    USStyleRadioButton = new QRadioButton("American Style Date Format (mm/dd/yyyy)");
    USStyleRadioButton->setObjectName("USStyleRadioButton");
    DateFormatUpdateButton = new QPushButton("Update");
    DateFormatUpdateButton->setObjectName("DateFormatUpdateButton");
    v->addWidget(EUStyleRadioButton);
    v->addWidget(USStyleRadioButton);
    v->addWidget(DateFormatUpdateButton, 0, Qt::AlignRight);
    outer->addWidget(box);
    outer->addStretch(1);
    // Both buttons report the state of the European one. They exclude each other, so a click on
    // the American button passes false.
    for (QRadioButton* b : {EUStyleRadioButton, USStyleRadioButton})
        QObject::connect(b, &QRadioButton::clicked, page, [this] {
            act([this] {
                editor_.DateStyleClicked(EUStyleRadioButton->isChecked());
                return true;
            });
        });
    QObject::connect(DateFormatUpdateButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.UpdateDateFormat();
            return true;
        });
    });
    return page;
}

QWidget* TPresenceStatusForm::buildStatusPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    PresenceStatusListView = makeList("PresenceStatusListView", editor_.Rows, [this](int row) {
        newEntry_ = false;
        act([this, row] { return editor_.SelectRow(row); });
    });
    PresenceStatusListView->setMinimumWidth(220);
    PresenceStatusListView->viewport()->installEventFilter(
        new RowDragFilter(*PresenceStatusListView, [this](int from, int to) {
            act([this, from, to] {
                editor_.SelectRow(from);
                return editor_.Exchange(from, to);
            });
        }));
    grid->addWidget(PresenceStatusListView, 0, 0);
    auto* moves = new QVBoxLayout;
    StatusMoveUpSpeedBtn = new QToolButton;
    StatusMoveUpSpeedBtn->setObjectName("StatusMoveUpSpeedBtn");
    StatusMoveUpSpeedBtn->setArrowType(Qt::UpArrow);
    StatusMoveDownSpeedBtn = new QToolButton;
    StatusMoveDownSpeedBtn->setObjectName("StatusMoveDownSpeedBtn");
    StatusMoveDownSpeedBtn->setArrowType(Qt::DownArrow);
    moves->addStretch(1);
    moves->addWidget(StatusMoveUpSpeedBtn);
    moves->addWidget(StatusMoveDownSpeedBtn);
    moves->addStretch(1);
    grid->addLayout(moves, 0, 1);
    auto* under = new QHBoxLayout;
    PresenceStatusDeleteButton = new QPushButton("&Delete");
    PresenceStatusDeleteButton->setObjectName("PresenceStatusDeleteButton");
    PresenceStatusUpdateButton = new QPushButton("U&pdate");
    PresenceStatusUpdateButton->setObjectName("PresenceStatusUpdateButton");
    under->addWidget(PresenceStatusDeleteButton);
    under->addWidget(PresenceStatusUpdateButton);
    grid->addLayout(under, 1, 0);

    StatusDetailsGroupBox = new QGroupBox(" Status Details ");
    StatusDetailsGroupBox->setObjectName("StatusDetailsGroupBox");
    auto* details = new QGridLayout(StatusDetailsGroupBox);
    StatusEdit = new QLineEdit;
    StatusEdit->setObjectName("StatusEdit");
    // The same 99 at which ApplyStatusDetails cuts the name.
    StatusEdit->setMaxLength(99);
    DNDCheckBox = new QCheckBox("Do Not Disturb");
    DNDCheckBox->setObjectName("DNDCheckBox");
    details->addWidget(new QLabel("Status:"), 0, 0);
    details->addWidget(StatusEdit, 0, 1);
    details->addWidget(DNDCheckBox, 1, 1);
    auto* needs = new QGroupBox(" When status is set user needs to specify ");
    needs->setObjectName("RequirementGroupBox");
    auto* n = new QGridLayout(needs);
    ExpiryDateComboBox = requirementCombo("ExpiryDateComboBox");
    ExpiryTimeComboBox = requirementCombo("ExpiryTimeComboBox");
    AltNumberComboBox = requirementCombo("AltNumberComboBox");
    FreeFormatComboBox = requirementCombo("FreeFormatComboBox");
    const std::pair<const char*, QComboBox*> combos[] = {{"Expiry Date:", ExpiryDateComboBox},
                                                         {"Expiry Time:", ExpiryTimeComboBox},
                                                         {"Alternate Number:", AltNumberComboBox},
                                                         {"Free Format Text:", FreeFormatComboBox}};
    int row = 0;
    for (const auto& [label, combo] : combos) {
        n->addWidget(new QLabel(label), row, 0);
        n->addWidget(combo, row++, 1);
        // activated fires only for a choice by the user, so refilling the box in showRequirement
        // does not count as an edit.
        QObject::connect(combo, &QComboBox::activated, page, [this] { edited(); });
    }
    details->addWidget(needs, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    StatusDeailsNewButton = new QPushButton("&New");
    StatusDeailsNewButton->setObjectName("StatusDeailsNewButton");
    StatusDeailsUpdateButton = new QPushButton("&Update");
    StatusDeailsUpdateButton->setObjectName("StatusDeailsUpdateButton");
    buttons->addWidget(StatusDeailsNewButton);
    buttons->addWidget(StatusDeailsUpdateButton);
    // Under the group, which is disabled while no status is shown: "&New" stays usable.
    grid->addWidget(StatusDetailsGroupBox, 0, 2);
    grid->addLayout(buttons, 1, 2);

    // Unlike clicked, textChanged also fires when the program sets the text; edited relies on
    // loading_ to tell the two apart.
    QObject::connect(StatusEdit, &QLineEdit::textChanged, page, [this] { edited(); });
    QObject::connect(DNDCheckBox, &QCheckBox::clicked, page, [this] { edited(); });
    QObject::connect(StatusMoveUpSpeedBtn, &QToolButton::clicked, page,
                     [this] { act([this] { return editor_.MoveUp(); }); });
    QObject::connect(StatusMoveDownSpeedBtn, &QToolButton::clicked, page,
                     [this] { act([this] { return editor_.MoveDown(); }); });
    // Stores the row order only; the details have their own button, StatusDeailsUpdateButton.
    QObject::connect(PresenceStatusUpdateButton, &QPushButton::clicked, page, [this] {
        act([this] {
            editor_.UpdateOrder();
            return true;
        });
    });
    QObject::connect(StatusDeailsNewButton, &QPushButton::clicked, page, [this] {
        // newEntry_ is set only once New has succeeded. The second showFields then enables the
        // group box, which has no current row to enable it, and this must come before setFocus
        // because a disabled field cannot take the focus.
        if (act([this] { return editor_.New(); })) {
            newEntry_ = true;
            showFields();
            StatusEdit->setFocus();
        }
    });
    QObject::connect(StatusDeailsUpdateButton, &QPushButton::clicked, page, [this] {
        // After a refusal newEntry_ keeps its value, so the group of a new status stays enabled
        // and the name can be corrected.
        if (act([this] { return editor_.ApplyStatusDetails(); }))
            newEntry_ = false;
        else
            StatusEdit->setFocus();
        showFields();
    });
    QObject::connect(PresenceStatusDeleteButton, &QPushButton::clicked, page,
                     [this] { act([this] { return editor_.Delete(); }); });
    // The key goes through the button, so it does nothing while deletion is disabled. Key events
    // reach the list itself, not its viewport, hence the different place from the drag filter.
    PresenceStatusListView->installEventFilter(new DeleteKeyFilter(PresenceStatusListView, [this] {
        if (PresenceStatusDeleteButton->isEnabled())
            PresenceStatusDeleteButton->click();
    }));
    return page;
}

// Without the loading_ test, showing another status would change the text in StatusEdit and mark
// that status as edited at once.
void TPresenceStatusForm::edited() {
    if (loading_)
        return;
    editor_.Edited();
    act([] { return true; });
}

bool TPresenceStatusForm::FormInitialise() {
    if (!editor_.FormInitialise()) {
        panel_->hide();
        main_.ResetFormReferences();
        return false;
    }
    // Keeps onChange from refilling the page during the switch. Since it returns before setting
    // the help context, that is done here afterwards.
    loading_ = true;
    PresenceStatusSubPageControl->setActivePage(0);
    loading_ = false;
    main_.SetHelpContext(helpContext());
    return opened();
}

// Combo texts are turned back into codes: "Not Required" becomes "N", and a box without a choice
// gives an empty code.
void TPresenceStatusForm::readFields() {
    TPresenceFields& f = editor_.Fields;
    f.Name = TypedText(*StatusEdit);
    f.DND = DNDCheckBox->isChecked();
    f.ExpiryDate = RequirementCode(TypedText(*ExpiryDateComboBox));
    f.ExpiryTime = RequirementCode(TypedText(*ExpiryTimeComboBox));
    f.AltNumber = RequirementCode(TypedText(*AltNumberComboBox));
    f.FreeFormat = RequirementCode(TypedText(*FreeFormatComboBox));
}

void TPresenceStatusForm::showFields() {
    // The old value is restored at the end instead of false, so a caller that had already set
    // loading_ stays protected after this returns.
    const bool was = loading_;
    loading_ = true;
    // A page request from the editor is used once. Resetting it to -1 keeps later refreshes from
    // pulling the user back to that page.
    if (editor_.FocusPage >= 0) {
        PresenceStatusSubPageControl->setActivePage(editor_.FocusPage);
        editor_.FocusPage = -1;
    }
    const TPresenceFields& f = editor_.Fields;
    setText(*StatusEdit, f.Name);
    DNDCheckBox->setChecked(f.DND);
    showRequirement(*ExpiryDateComboBox, f.ExpiryDate);
    showRequirement(*ExpiryTimeComboBox, f.ExpiryTime);
    showRequirement(*AltNumberComboBox, f.AltNumber);
    showRequirement(*FreeFormatComboBox, f.FreeFormat);
    const int row = editor_.CurrentRow();
    const int count = editor_.Rows.Count();
    selectRow(*PresenceStatusListView, row);
    StatusDetailsGroupBox->setEnabled(row >= 0 || newEntry_);
    StatusDeailsUpdateButton->setEnabled(editor_.DetailsChanged());
    // New raises the editor's changed flag, so this button goes off as soon as a new entry starts
    // and comes back once it is applied or another row is picked.
    StatusDeailsNewButton->setEnabled(!newEntry_ || !editor_.DetailsChanged());
    PresenceStatusDeleteButton->setEnabled(row >= 0);
    PresenceStatusUpdateButton->setEnabled(count > 0 && editor_.OrderChanged());
    StatusMoveUpSpeedBtn->setEnabled(row > 0);
    // With four rows, row 0 can only move down and row 3 only up. The test for row >= 0 is needed
    // because -1, meaning no selection, is also below count - 1.
    StatusMoveDownSpeedBtn->setEnabled(row >= 0 && row < count - 1);
    EUStyleRadioButton->setChecked(editor_.European);
    USStyleRadioButton->setChecked(!editor_.European);
    DateFormatUpdateButton->setEnabled(editor_.DateStylePending());
    loading_ = was;
}

// Gives 380 for the General page and 381 for the Status page.
int TPresenceStatusForm::helpContext() const {
    return 380 + PresenceStatusSubPageControl->activePage();
}

} // namespace admin
