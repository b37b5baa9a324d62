/*
 * Builds the tabs of the business hours editor and moves data between their controls and the
 * TBusinessHours object passed in, which holds the records and decides whether an action goes
 * ahead. A user action typically copies the controls into hours_ with readBreak or readAssignment,
 * calls a method there, and redraws from hours_ with showQueueBreaks, showTemplates or
 * showAssignment. The show methods raise loading_ while they fill the controls, so that the change
 * signals they cause are not taken for edits, and then recompute which controls are enabled. Queue
 * breaks and template breaks share the same build, show and read code, with a flag where the two
 * differ. The constructor only builds the controls; Load fills them.
 */
#include "admin/queues/business_hours_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

using form_detail::namedButton;
using form_detail::RowsModel;

// The order matters: the position in this array becomes the index in the day combo, and showBreak
// and readBreak exchange that index with TBreakFields::Day, so 0 is Sunday and 6 is Saturday.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

QString qs(const std::string& text) {
    return platform::ui::toQt(text);
}

// Date counts from 30 December 1899, as the graph keeps them.
QDate dateOf(platform::TDateTime t) {
    // The floor drops the time of day: 2.75 becomes 2 days after 30 December 1899, which is 1
    // January 1900.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(t)));
}
// The inverse of dateOf for whole days: 1 January 1900 gives 2.0. The result never carries a time
// of day.
platform::TDateTime countOf(const QDate& d) {
    return static_cast<platform::TDateTime>(QDate(1899, 12, 30).daysTo(d));
}

// Makes a read-only list that selects whole rows. The model is stored in the caller's unique_ptr
// and the view gets just the bare pointer, so that member must keep the model alive for as long as
// the view uses it; the destructor detaches the views for this reason.
platform::ui::TableView* bhListView(const char* name, TEditorRows& rows,
                                    std::unique_ptr<platform::ui::TableModelBase>& model,
                                    bool multi = false) {
    auto* v = new platform::ui::TableView;
    v->setObjectName(name);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    model = std::make_unique<RowsModel>(rows);
    v->setTableModel(model.get());
    // Day or date, start and end at their widths; the reason takes the rest.
    for (int column = 0; column + 1 < rows.ColumnCount(); ++column)
        v->setColumnWidth(column, column == 0 ? 80 : 70);
    return v;
}

QComboBox* bhCombo(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    return c;
}

// The row of the record in the list selected alone, or no row.
void bhSelectObject(platform::ui::TableView& view, const TEditorRows& rows, const void* object) {
    // A null object stands for "nothing current" and is not looked up. Clearing comes before the
    // row test, so a list that does not hold the object ends up with no selection; the days and
    // dates lists rely on this, as both are given the same current break.
    const int row = object ? rows.RowOf(object) : -1;
    view.clearSelection();
    if (row >= 0)
        view.selectRow(row);
}

// A key released on a list: the key to the callback.
class KeyReleaseFilter final : public QObject {
public:
    // The parent owns the filter, so a filter created with the watched view as its parent is
    // deleted along with it.
    KeyReleaseFilter(QObject* parent, std::function<void(int key)> released)
        : QObject(parent), released_(std::move(released)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // While a key is held down, the releases made by auto-repeat are skipped, so running
        // through a list with an arrow key calls back once, when the key is finally let go.
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            released_(static_cast<QKeyEvent*>(event)->key());
        // Returning false lets the event go on to the list, which still handles the key itself.
        return false;
    }

private:
    std::function<void(int key)> released_;
};

} // namespace

// Registers as the view of hours_, then builds all pages. The builders read the row lists and the
// Setup variant from hours_, so both must be ready before the form is made.
TBusinessHoursForm::TBusinessHoursForm(TBusinessHours& hours) : hours_(hours) {
    hours_.SetView(this);
    page_ = new QWidget;
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(2, 2, 2, 2);
    NightServiceSubPageControl = new platform::ui::PageControl("NightServiceSubPageControl");
    NightServiceSubPageControl->addPage(buildQueueBreaksPage(), "QueueBreaksSubTabSheet", "Queue Breaks");
    auto* templates = new QWidget;
    auto* t = new QVBoxLayout(templates);
    TemplatePageControl = new platform::ui::PageControl("TemplatePageControl");
    TemplatePageControl->addPage(buildTemplatesPage(), "TemplateTabSheet", "Templates");
    TemplatePageControl->addPage(buildConfigurationPage(), "TempalteConfigTabSheet",
                                 "Template Configuration");
    t->addWidget(TemplatePageControl);
    NightServiceSubPageControl->addPage(templates, "BreakHoursTemplatesTabSheet", "Break Hours Templates");
    NightServiceSubPageControl->addPage(buildAssignmentPage(), "TemplateAssignmentSubTabSheet",
                                        "Template Assignment");
    layout->addWidget(NightServiceSubPageControl);
    // Both page controls get the same handlers, and only after all pages have been added. Load
    // writes to controls on every page, so it must not run while some of them are still unbuilt.
    for (platform::ui::PageControl* pc : {NightServiceSubPageControl, TemplatePageControl}) {
        pc->onChanging = [this](int, int) {
            // Taken before the question is asked, so that whatever the callback does to the
            // pending state cannot change the test further down.
            const bool breakPending = hours_.BreakChanged();
            // Without a callback the page change goes ahead unasked. With one, any answer other
            // than Yes returns false and refuses the change.
            if (hours_.Setup().ConfirmAbandonChanges &&
                hours_.Setup().ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
                return false;
            // Passes null instead of the current queue. The Load that follows the page change then
            // works with whatever Queue() returns after this call.
            if (breakPending && hours_.Setup().Variant.AbandonedBreakLoadsFirstQueue)
                hours_.LoadQueueBreaks(nullptr);
            return true;
        };
        pc->onChange = [this](int) {
            if (!loading_)
                Load();
        };
    }
}

// The view pointer is cleared so that hours_ does not keep a pointer to a destroyed form. The
// models are members and are destroyed after this body, so the lists have to let go of them here
// first; the lists themselves must still exist at this point.
TBusinessHoursForm::~TBusinessHoursForm() {
    hours_.SetView(nullptr);
    for (platform::ui::TableView* v :
         {BHDaysListView, BHDatesListView, BHTemplatesListView, BHTemplateBreakDaysListView,
          BHTemplateBreakDatesListView, BHTemplateAssignmentQueuesListView})
        v->setTableModel(nullptr);
}

// Builds one break editor, for a queue or for a template, and fills in c. The names are taken by
// position: group, date radio, day radio, date, day, reason, start, end, destination type. The
// handlers keep a reference to c, so it must be a member such as Break or TemplateBreak that lives
// as long as the controls, never a local.
QGroupBox* TBusinessHoursForm::buildBreakControls(TBreakControls& c, const char* const names[9],
                                                  bool templateBreak) {
    c.group = new QGroupBox(" Break Properties ");
    c.group->setObjectName(names[0]);
    auto* grid = new QGridLayout(c.group);
    c.dateRadio = new QRadioButton("D&ate:");
    c.dateRadio->setObjectName(names[1]);
    c.dayRadio = new QRadioButton("Da&y:");
    c.dayRadio->setObjectName(names[2]);
    c.date = new QDateEdit;
    c.date->setObjectName(names[3]);
    c.date->setCalendarPopup(true);
    c.date->setDisplayFormat("dd/MM/yyyy");
    c.day = bhCombo(names[4]);
    for (const char* d : kDays)
        c.day->addItem(d);
    c.reason = bhCombo(names[5]);
    c.start = new QTimeEdit;
    c.start->setObjectName(names[6]);
    c.end = new QTimeEdit;
    c.end->setObjectName(names[7]);
    for (QTimeEdit* e : {c.start, c.end})
        e->setDisplayFormat("HH:mm:ss");
    c.destType = bhCombo(names[8]);
    for (const std::string& d : hours_.Setup().Variant.DestinationTypes)
        c.destType->addItem(qs(d));
    c.dest = bhCombo(templateBreak ? "BHTemplateBreakForwardDestComboBox" : "BHDestComboBox");
    grid->addWidget(c.dateRadio, 0, 0);
    grid->addWidget(c.date, 0, 1);
    grid->addWidget(c.dayRadio, 1, 0);
    grid->addWidget(c.day, 1, 1);
    auto* reason = new QGroupBox(" Reason ");
    auto* r = new QGridLayout(reason);
    r->addWidget(c.reason, 0, 0, 1, 2);
    r->addWidget(new QLabel("Start Time:"), 1, 0);
    r->addWidget(c.start, 1, 1);
    r->addWidget(new QLabel("End Time:"), 2, 0);
    r->addWidget(c.end, 2, 1);
    grid->addWidget(reason, 2, 0, 1, 2);
    auto* overflow = new QGroupBox(" Overflow ");
    auto* o = new QGridLayout(overflow);
    o->addWidget(new QLabel("Forward Destination Type:"), 0, 0);
    o->addWidget(c.destType, 1, 0);
    o->addWidget(new QLabel("Forward Destination:"), 2, 0);
    o->addWidget(c.dest, 3, 0);
    grid->addWidget(overflow, 3, 0, 1, 2);
    // Shared change handler. The loading_ test is what separates a user's edit from a value
    // written by a show method; without it, merely displaying a break would mark it as changed.
    const auto edited = [this, templateBreak] {
        if (loading_)
            return;
        if (templateBreak)
            hours_.TemplateBreakEdited();
        else
            hours_.BreakEdited();
        updateControlStates();
    };
    for (QComboBox* cb : {c.day, c.reason, c.dest})
        QObject::connect(cb, &QComboBox::currentIndexChanged, page_, edited);
    QObject::connect(c.dest, &QComboBox::editTextChanged, page_, edited);
    QObject::connect(c.date, &QDateEdit::dateChanged, page_, edited);
    for (QTimeEdit* e : {c.start, c.end})
        QObject::connect(e, &QTimeEdit::timeChanged, page_, edited);
    // A new destination type needs a new list of destinations. The controls are read into a local
    // copy, so hours_ keeps its own fields, and the destination is emptied because the old one was
    // chosen under the previous type. The list is then refilled and the change reported like any
    // other edit.
    QObject::connect(c.destType, &QComboBox::currentIndexChanged, page_, [this, &c, templateBreak, edited] {
        if (loading_)
            return;
        TBreakFields f;
        readBreak(c, f);
        f.Destination.clear();
        fillDestinations(c, f, templateBreak);
        edited();
    });
    // Both radios sit in the same group box, so Qt lets just one be checked. A switch fires
    // toggled on each of them, and both calls work from the current state, so the picker of the
    // checked radio is the one left enabled.
    for (QRadioButton* rb : {c.dateRadio, c.dayRadio})
        QObject::connect(rb, &QRadioButton::toggled, page_, [&c] {
            c.date->setEnabled(c.dateRadio->isChecked());
            c.day->setEnabled(c.dayRadio->isChecked());
        });
    // Uses clicked rather than toggled, so showing a break, which sets the radios from code, does
    // not move the focus. On a user's click toggled comes first, so the picker is already enabled
    // when it is given the focus.
    if (templateBreak && hours_.Setup().Variant.TemplateRadioFocuses) {
        QObject::connect(c.dateRadio, &QRadioButton::clicked, page_, [&c] { c.date->setFocus(); });
        QObject::connect(c.dayRadio, &QRadioButton::clicked, page_, [&c] { c.day->setFocus(); });
    }
    return c.group;
}

// Builds the page for the breaks of one queue and connects it. The handlers follow one pattern:
// copy the controls into hours_.Fields where the action needs them, act, then redraw from Fields.
QWidget* TBusinessHoursForm::buildQueueBreaksPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* breaks = new QGroupBox(" Breaks ");
    auto* b = new QGridLayout(breaks);
    NightSeviceQueueCombo = bhCombo("NightSeviceQueueCombo");
    b->addWidget(new QLabel("Queue Name:"), 0, 0);
    b->addWidget(NightSeviceQueueCombo, 0, 1);
    auto* days = new QGroupBox(" Days ");
    BHDaysListView = bhListView("BHDaysListView", hours_.DayRows(), dayModel_);
    (new QVBoxLayout(days))->addWidget(BHDaysListView);
    auto* dates = new QGroupBox(" Dates ");
    BHDatesListView = bhListView("BHDatesListView", hours_.DateRows(), dateModel_);
    (new QVBoxLayout(dates))->addWidget(BHDatesListView);
    b->addWidget(days, 1, 0, 1, 2);
    b->addWidget(dates, 2, 0, 1, 2);
    DeleteBHDateButton = namedButton("&Delete", "DeleteBHDateButton");
    b->addWidget(DeleteBHDateButton, 3, 1, Qt::AlignRight);
    grid->addWidget(breaks, 0, 0, 2, 1);
    static const char* const names[9] = {
        "BHPropertiesGroupBox",  "BHDateRadioButton",       "BHDayRadioButton",
        "BHDateDateTimePicker",  "BHDaysComboBox",          "BHReasonComboBox",
        "BHSTimeDateTimePicker", "BHEndTimeDateTimePicker", "BHDestTypeComboBox"};
    grid->addWidget(buildBreakControls(Break, names, false), 0, 1);
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    BHNewButton = namedButton("&New", "BHNewButton");
    BHUpdateButton = namedButton("&Update", "BHUpdateButton");
    buttons->addStretch(1);
    buttons->addWidget(BHNewButton);
    buttons->addWidget(BHUpdateButton);
    grid->addLayout(buttons, 1, 1);

    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // showQueueBreaks can rebuild the combo without setting this off.
    QObject::connect(NightSeviceQueueCombo, &QComboBox::activated, page, [this] {
        auto* queue = static_cast<TQDXQueueDetails*>(NightSeviceQueueCombo->currentData().value<void*>());
        // Picking the queue already shown skips SelectQueue. If SelectQueue refuses, the combo
        // goes back to the queue still held by hours_ and the handler returns without a redraw,
        // which leaves the typed break values as they are.
        if (queue != hours_.Queue() && !hours_.SelectQueue(queue)) {
            loading_ = true;
            NightSeviceQueueCombo->setCurrentIndex(
                NightSeviceQueueCombo->findData(QVariant::fromValue<void*>(hours_.Queue())));
            loading_ = false;
            return;
        }
        showQueueBreaks();
    });
    for (platform::ui::TableView* v : {BHDaysListView, BHDatesListView}) {
        // The controls are copied to Fields first because showQueueBreaks writes Fields back into
        // them. If SelectBreakRow leaves the fields alone, the user's unsaved values therefore
        // reappear instead of being lost.
        const auto showRow = [this, v](int row) {
            readBreak(Break, hours_.Fields);
            hours_.SelectBreakRow(v == BHDaysListView, row);
            showQueueBreaks();
        };
        QObject::connect(v, &QAbstractItemView::clicked, page,
                         [showRow](const QModelIndex& index) { showRow(index.row()); });
        // A row reached by the keyboard is shown when the key is let go.
        v->installEventFilter(new KeyReleaseFilter(v, [this, v, showRow](int key) {
            // The row is -1 when the list has no current cell, and nothing is shown then. Without
            // AnyKeyShowsBreak just the up and down arrows count, so releasing Home or Page Down
            // moves the current row but does not show its break.
            const int row = v->currentIndex().row();
            if (row >= 0 &&
                (hours_.Setup().Variant.AnyKeyShowsBreak || key == Qt::Key_Up || key == Qt::Key_Down))
                showRow(row);
        }));
    }
    // When NewBreak returns false there is no redraw, and the controls keep what was typed.
    QObject::connect(BHNewButton, &QPushButton::clicked, page, [this] {
        readBreak(Break, hours_.Fields);
        if (hours_.NewBreak())
            showQueueBreaks();
    });
    // Redraws whatever the outcome, so the controls end up showing what hours_ holds after the
    // attempt. Reading them beforehand is what keeps the typed values if the update changes
    // nothing.
    QObject::connect(BHUpdateButton, &QPushButton::clicked, page, [this] {
        readBreak(Break, hours_.Fields);
        hours_.UpdateBreak();
        showQueueBreaks();
    });
    QObject::connect(DeleteBHDateButton, &QPushButton::clicked, page, [this] {
        if (hours_.DeleteBreak())
            showQueueBreaks();
    });
    return page;
}

// Builds the page that lists the templates and edits a template's name. It shares the current
// template with the configuration page, so showTemplates refreshes both together.
QWidget* TBusinessHoursForm::buildTemplatesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    BHTemplatesListView = bhListView("BHTemplatesListView", hours_.TemplateRows(), templateModel_);
    grid->addWidget(BHTemplatesListView, 0, 0, 3, 1);
    BHTemplateDeleteButton = namedButton("&Delete", "BHTemplateDeleteButton");
    BHSetAsDefaultTemplateButton = namedButton("Set as De&fault", "BHSetAsDefaultTemplateButton");
    BHTemplateCopyButton = namedButton("Copy &Template", "BHTemplateCopyButton");
    auto* side = new QHBoxLayout;
    for (QPushButton* b : {BHTemplateDeleteButton, BHSetAsDefaultTemplateButton, BHTemplateCopyButton})
        side->addWidget(b);
    grid->addLayout(side, 3, 0);
    auto* details = new QGroupBox(" Template Details ");
    details->setObjectName("BHTemplateDetailsGroupBox");
    auto* d = new QGridLayout(details);
    BHTemplateNameEdit = new QLineEdit;
    BHTemplateNameEdit->setObjectName("BHTemplateNameEdit");
    BHTemplateNameEdit->setMaxLength(50);
    // Typed characters of the forbidden set are dropped; a paste is checked at Update.
    BHTemplateNameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression("[^!\"#$%&'*@^`~\\x{A3}\\x{AC}]*"), BHTemplateNameEdit));
    const TBusinessHoursVariant& variant = hours_.Setup().Variant;
    BHTemplateNewButton = namedButton(variant.TemplateNewCaption.c_str(), "BHTemplateNewButton");
    BHTemplateNewButton->setToolTip("Create New Break Hours Template");
    BHTemplateUpdateButton = namedButton("U&pdate", "BHTemplateUpdateButton");
    d->addWidget(new QLabel("Name: "), 0, 0);
    d->addWidget(BHTemplateNameEdit, 0, 1, 1, 2);
    d->addWidget(BHTemplateNewButton, 1, 1);
    d->addWidget(BHTemplateUpdateButton, 1, 2);
    grid->addWidget(details, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    QObject::connect(BHTemplatesListView, &QAbstractItemView::clicked, page,
                     [this](const QModelIndex& index) {
                         hours_.SelectTemplateRow(index.row());
                         showTemplates();
                     });
    // textEdited fires for typing but not for setText, so showTemplates does not count as an edit.
    // The two buttons are set directly here; the next updateControlStates works out their state
    // again from hours_.
    QObject::connect(BHTemplateNameEdit, &QLineEdit::textEdited, page, [this] {
        hours_.TemplateName = TypedText(*BHTemplateNameEdit);
        hours_.TemplateNameEdited();
        BHTemplateUpdateButton->setEnabled(true);
        BHTemplateDeleteButton->setEnabled(false);
    });
    QObject::connect(BHTemplateNewButton, &QPushButton::clicked, page, [this] {
        hours_.NewTemplate();
        showTemplates();
        // The focus must come after showTemplates: the name box may have been disabled until then,
        // and updateControlStates enables it once hours_ reports a new template. A disabled box
        // would not take the focus.
        BHTemplateNameEdit->setFocus();
    });
    QObject::connect(BHTemplateUpdateButton, &QPushButton::clicked, page, [this] {
        hours_.TemplateName = TypedText(*BHTemplateNameEdit);
        if (hours_.UpdateTemplate())
            showTemplates();
    });
    QObject::connect(BHTemplateDeleteButton, &QPushButton::clicked, page, [this] {
        if (hours_.DeleteTemplate())
            showTemplates();
    });
    QObject::connect(BHSetAsDefaultTemplateButton, &QPushButton::clicked, page, [this] {
        hours_.SetAsDefault();
        showTemplates();
    });
    QObject::connect(BHTemplateCopyButton, &QPushButton::clicked, page, [this] {
        if (hours_.CopyTemplate())
            showTemplates();
    });
    return page;
}

// Builds the page for the breaks inside a template. It mirrors the queue breaks page but works on
// TemplateBreak and hours_.TemplateBreakFields, and its lists react to clicks, with no key filter.
QWidget* TBusinessHoursForm::buildConfigurationPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* breaks = new QGroupBox(" Breaks ");
    breaks->setObjectName("BHTemplateBreaksGroupBox");
    auto* b = new QGridLayout(breaks);
    TemplateComboBox = bhCombo("TemplateComboBox");
    b->addWidget(new QLabel("Template Name:"), 0, 0);
    b->addWidget(TemplateComboBox, 0, 1);
    auto* days = new QGroupBox(" Days ");
    BHTemplateBreakDaysListView =
        bhListView("BHTemplateBreakDaysListView", hours_.TemplateDayRows(), templateDayModel_);
    (new QVBoxLayout(days))->addWidget(BHTemplateBreakDaysListView);
    auto* dates = new QGroupBox(" Dates ");
    BHTemplateBreakDatesListView =
        bhListView("BHTemplateBreakDatesListView", hours_.TemplateDateRows(), templateDateModel_);
    (new QVBoxLayout(dates))->addWidget(BHTemplateBreakDatesListView);
    b->addWidget(days, 1, 0, 1, 2);
    b->addWidget(dates, 2, 0, 1, 2);
    BHTemplateBreakDeleteButton = namedButton("De&lete", "BHTemplateBreakDeleteButton");
    b->addWidget(BHTemplateBreakDeleteButton, 3, 1, Qt::AlignRight);
    grid->addWidget(breaks, 0, 0, 2, 1);
    static const char* const names[9] = {"BHTemplateBreakPropsGroupBox",
                                         "BHTemplateBreakDateRadioButton",
                                         "BHTemplateBreakDayRadioButton",
                                         "BHTemplateBreakDateTimePicker",
                                         "BHTemplateBreakDayComboBox",
                                         "BHTemplateBreakReasonComboBox",
                                         "BHTemplateBreakStartTimeDateTimePicker",
                                         "BHTemplateBreakEndTimeDateTimePicker",
                                         "BHTemplateBreakForwardDestTypeComboBox"};
    grid->addWidget(buildBreakControls(TemplateBreak, names, true), 0, 1);
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    const TBusinessHoursVariant& variant = hours_.Setup().Variant;
    BHTemplateBreakNewButton =
        namedButton(variant.TemplateBreakNewCaption.c_str(), "BHTemplateBreakNewButton");
    BHTemplateBreakUpdateButton =
        namedButton(variant.TemplateBreakUpdateCaption.c_str(), "BHTemplateBreakUpdateButton");
    buttons->addStretch(1);
    buttons->addWidget(BHTemplateBreakNewButton);
    buttons->addWidget(BHTemplateBreakUpdateButton);
    grid->addLayout(buttons, 1, 1);

    QObject::connect(TemplateComboBox, &QComboBox::activated, page, [this] {
        // The combo items carry the template object, and the row is looked up from it instead of
        // being taken from the combo index. showTemplates then sets the combo to the current
        // template again, so a choice that was not accepted is undone on screen.
        const int row = hours_.TemplateRows().RowOf(TemplateComboBox->currentData().value<void*>());
        hours_.SelectTemplateRow(row);
        showTemplates();
    });
    for (platform::ui::TableView* v : {BHTemplateBreakDaysListView, BHTemplateBreakDatesListView})
        QObject::connect(v, &QAbstractItemView::clicked, page, [this, v](const QModelIndex& index) {
            // The edits shown stay when the row is not shown (a No, or the row already shown).
            readBreak(TemplateBreak, hours_.TemplateBreakFields);
            hours_.SelectTemplateBreakRow(v == BHTemplateBreakDaysListView, index.row());
            showTemplates();
        });
    QObject::connect(BHTemplateBreakNewButton, &QPushButton::clicked, page, [this] {
        if (hours_.NewTemplateBreak())
            showTemplates();
    });
    QObject::connect(BHTemplateBreakUpdateButton, &QPushButton::clicked, page, [this] {
        readBreak(TemplateBreak, hours_.TemplateBreakFields);
        hours_.UpdateTemplateBreak();
        showTemplates();
    });
    QObject::connect(BHTemplateBreakDeleteButton, &QPushButton::clicked, page, [this] {
        if (hours_.DeleteTemplateBreak())
            showTemplates();
    });
    return page;
}

// Builds the page that applies one template to several queues at once; its list is the one that
// allows multiple selection. The template combo has no handler of its own: its choice reaches
// hours_ when readAssignment runs, on a click in the list or on Update.
QWidget* TBusinessHoursForm::buildAssignmentPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    BHTemplateAssignmentQueuesListView =
        bhListView("BHTemplateAssignmentQueuesListView", hours_.AssignmentRows(), assignmentModel_, true);
    grid->addWidget(BHTemplateAssignmentQueuesListView, 0, 0, 2, 1);
    auto* group = new QGroupBox(" Break Hours Template ");
    group->setObjectName("BHTemplateGroupBox");
    auto* g = new QGridLayout(group);
    BHTemplatesComboBox = bhCombo("BHTemplatesComboBox");
    BHTemplatesComboBox->setMinimumWidth(200);
    ApplyBHTemplateButton = namedButton("&Update", "ApplyBHTemplateButton");
    g->addWidget(new QLabel("Template:"), 0, 0);
    g->addWidget(BHTemplatesComboBox, 0, 1);
    g->addWidget(ApplyBHTemplateButton, 1, 1, Qt::AlignRight);
    grid->addWidget(group, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    QObject::connect(BHTemplateAssignmentQueuesListView, &QAbstractItemView::clicked, page, [this] {
        // A Ctrl+click can remove the last selected row. The first row is then selected instead,
        // so after a click a list that has rows always has a selection.
        if (BHTemplateAssignmentQueuesListView->selectedRows().empty() && hours_.AssignmentRows().Count() > 0)
            BHTemplateAssignmentQueuesListView->selectRow(0);
        readAssignment();
        updateControlStates();
    });
    QObject::connect(ApplyBHTemplateButton, &QPushButton::clicked, page, [this] {
        readAssignment();
        // On success the queue breaks page is redrawn too, since the queue shown there may be
        // among those just given the template.
        if (hours_.ApplyTemplate()) {
            showQueueBreaks();
            showAssignment();
        }
    });
    return page;
}

// Looks a control up by its object name anywhere under the page, so the names set in the builders
// are part of the interface to callers and must be passed exactly as spelled there. An unknown
// name or a disabled control leaves the focus where it is.
void TBusinessHoursForm::FocusBreakControl(const std::string& control) {
    if (QWidget* w = page_->findChild<QWidget*>(qs(control)); w && w->isEnabled())
        w->setFocus();
}

// Fills the destination type and destination combos from f. It runs both from showBreak, under
// loading_, and from the type handler, where loading_ is not set.
void TBusinessHoursForm::fillDestinations(TBreakControls& c, const TBreakFields& f, bool templateBreak) {
    const TBusinessHoursSetup& s = hours_.Setup();
    // Only a queue break has an owning queue to pass on; for a template break, or with no queue
    // selected, the reference is empty.
    const std::string own = !templateBreak && hours_.Queue() ? hours_.Queue()->QueueRef : std::string();
    SetDestinationCombos(*c.destType, *c.dest, f.DestType.empty() ? "None" : f.DestType, s.Registry, s.Graph,
                         own, f.Destination);
    // Runs after the combos are set, because it tests the type actually displayed: a new queue
    // break whose type is None then loses its whole destination list under this variant.
    if (!templateBreak && hours_.BreakIsNew() && s.Variant.NewBreakDestinationEmpty &&
        c.destType->currentText() == "None")
        c.dest->clear();
}

// Writes f into the controls. The caller must have loading_ set, or the change signals would
// report the break as edited.
void TBusinessHoursForm::showBreak(TBreakControls& c, const TBreakFields& f, bool templateBreak) {
    c.reason->clear();
    for (const TQDXReasonCodeDetails* r : hours_.OfferedReasons(templateBreak))
        c.reason->addItem(qs(r->Description),
                          QVariant::fromValue<void*>(const_cast<TQDXReasonCodeDetails*>(r)));
    // Reasons are matched by object, not by description, so two with the same text stay distinct.
    // A reason that is null or not offered gives index -1 and an empty choice, which readBreak
    // returns as null.
    c.reason->setCurrentIndex(
        c.reason->findData(QVariant::fromValue<void*>(const_cast<TQDXReasonCodeDetails*>(f.Reason))));
    c.reason->setEnabled(c.reason->count() > 0);
    // Both calls are needed. Qt does not let the checked button of an exclusive group be unchecked
    // directly, so going from date to day the first call has no effect, and checking the day radio
    // is what clears the date radio.
    c.dateRadio->setChecked(f.DateMode);
    c.dayRadio->setChecked(!f.DateMode);
    c.date->setDate(dateOf(f.Date));
    c.day->setCurrentIndex(f.Day);
    // Times are seconds since midnight: 34200 is shown as 09:30:00 and read back as 34200. The
    // usable range is 0 to 86399, as QTime wraps at midnight.
    c.start->setTime(QTime(0, 0).addSecs(f.From));
    c.end->setTime(QTime(0, 0).addSecs(f.To));
    fillDestinations(c, f, templateBreak);
    // Set explicitly because toggled does not fire when the radios already have the wanted state.
    c.date->setEnabled(f.DateMode);
    c.day->setEnabled(!f.DateMode);
}

// The reverse of showBreak. Both the date and the day are read whichever radio is checked, so the
// value of the disabled picker survives a redraw. It does not touch hours_ itself; the caller
// chooses where the fields go.
void TBusinessHoursForm::readBreak(const TBreakControls& c, TBreakFields& f) const {
    f.DateMode = c.dateRadio->isChecked();
    f.Date = countOf(c.date->date());
    f.Day = c.day->currentIndex();
    f.Reason = static_cast<const TQDXReasonCodeDetails*>(c.reason->currentData().value<void*>());
    f.From = QTime(0, 0).secsTo(c.start->time());
    f.To = QTime(0, 0).secsTo(c.end->time());
    f.DestType = TypedText(*c.destType);
    f.Destination = TypedText(*c.dest);
}

// Refreshes everything from the data. Both loads must come before the show calls, which take what
// they display from hours_.
void TBusinessHoursForm::Load() {
    hours_.LoadQueueBreaks(hours_.Queue());
    hours_.FillTemplatesPage();
    showQueueBreaks();
    showTemplates();
    showAssignment();
}

// Redraws the queue breaks page from hours_. Typed values not yet copied by readBreak are
// overwritten. loading_ is a plain flag that is set to false at the end, not a counter, so the
// show methods are called one after another and not from inside one another.
void TBusinessHoursForm::showQueueBreaks() {
    loading_ = true;
    NightSeviceQueueCombo->clear();
    for (TQDXQueueDetails* q : hours_.OfferedQueues())
        NightSeviceQueueCombo->addItem(qs(q->QueueName), QVariant::fromValue<void*>(q));
    // The combo was just rebuilt, so the current queue is found again by its object. If it is null
    // or no longer offered, the index is -1 and the combo shows no choice.
    NightSeviceQueueCombo->setCurrentIndex(
        NightSeviceQueueCombo->findData(QVariant::fromValue<void*>(hours_.Queue())));
    NightSeviceQueueCombo->setEnabled(NightSeviceQueueCombo->count() > 0);
    showBreak(Break, hours_.Fields, false);
    bhSelectObject(*BHDaysListView, hours_.DayRows(), hours_.CurrentBreak());
    bhSelectObject(*BHDatesListView, hours_.DateRows(), hours_.CurrentBreak());
    loading_ = false;
    updateControlStates();
}

// Redraws the templates page and the configuration page together, because both follow the same
// current template.
void TBusinessHoursForm::showTemplates() {
    loading_ = true;
    BHTemplateNameEdit->setText(qs(hours_.TemplateName));
    bhSelectObject(*BHTemplatesListView, hours_.TemplateRows(), hours_.CurrentTemplate());
    TemplateComboBox->clear();
    // Built from the same rows as the templates list, with the text of column 0 and the row's
    // object as data, so the lookup by current template below can find its entry.
    for (int i = 0; i < hours_.TemplateRows().Count(); ++i)
        TemplateComboBox->addItem(qs(hours_.TemplateRows().CellText(i, 0)),
                                  QVariant::fromValue<void*>(hours_.TemplateRows().Object(i)));
    TemplateComboBox->setCurrentIndex(
        TemplateComboBox->findData(QVariant::fromValue<void*>(hours_.CurrentTemplate())));
    showBreak(TemplateBreak, hours_.TemplateBreakFields, true);
    bhSelectObject(*BHTemplateBreakDaysListView, hours_.TemplateDayRows(), hours_.CurrentTemplateBreak());
    bhSelectObject(*BHTemplateBreakDatesListView, hours_.TemplateDateRows(), hours_.CurrentTemplateBreak());
    loading_ = false;
    updateControlStates();
}

// Restores the selection and the template choice last stored by readAssignment. AssignmentSelected
// is indexed by row, so flag 2 belongs to the third row of the list.
void TBusinessHoursForm::showAssignment() {
    loading_ = true;
    BHTemplateAssignmentQueuesListView->clearSelection();
    for (size_t i = 0; i < hours_.AssignmentSelected.size(); ++i)
        if (hours_.AssignmentSelected[i])
            BHTemplateAssignmentQueuesListView->selectionModel()->select(
                BHTemplateAssignmentQueuesListView->model()->index(static_cast<int>(i), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    BHTemplatesComboBox->clear();
    for (TBreakHoursTemplate* t : hours_.AssignmentTemplates())
        BHTemplatesComboBox->addItem(qs(TBusinessHours::AssignmentText(*t)), QVariant::fromValue<void*>(t));
    BHTemplatesComboBox->setCurrentIndex(
        BHTemplatesComboBox->findData(QVariant::fromValue<void*>(hours_.AssignmentTemplate)));
    loading_ = false;
    updateControlStates();
    // Called directly because updateControlStates does so only under AssignmentEnablingOnClick.
    updateAssignmentStates();
}

// Stores the selection as one flag per row: with four rows and the second and fourth selected, the
// flags are false, true, false, true. With no choice in the combo the template becomes null.
void TBusinessHoursForm::readAssignment() {
    std::vector<bool> selected(static_cast<size_t>(hours_.AssignmentRows().Count()), false);
    for (int row : BHTemplateAssignmentQueuesListView->selectedRows())
        if (row >= 0 && static_cast<size_t>(row) < selected.size())
            selected[static_cast<size_t>(row)] = true;
    hours_.AssignmentSelected = selected;
    hours_.AssignmentTemplate =
        static_cast<TBreakHoursTemplate*>(BHTemplatesComboBox->currentData().value<void*>());
}

// Derives the enabled state of the buttons, groups and lists from hours_ alone, so it can be
// called after any change, in any order. It is the last step of the show methods and also runs
// after each reported edit.
void TBusinessHoursForm::updateControlStates() {
    // A new break that is not stored yet has no current record but still needs its editor enabled.
    const bool shown = hours_.CurrentBreak() != nullptr || hours_.BreakIsNew();
    Break.group->setEnabled(shown);
    BHNewButton->setEnabled(!hours_.BreakIsNew() && hours_.Queue() != nullptr);
    // A change is always required. Under UpdateDisabledWithBreak a break must also be shown;
    // otherwise a change alone enables the button.
    BHUpdateButton->setEnabled(hours_.BreakChanged() &&
                               (shown || !hours_.Setup().Variant.UpdateDisabledWithBreak));
    DeleteBHDateButton->setEnabled(hours_.CurrentBreak() != nullptr);
    BHDaysListView->setEnabled(hours_.DayRows().Count() > 0);
    BHDatesListView->setEnabled(hours_.DateRows().Count() > 0);
    const bool templateShown = hours_.CurrentTemplate() != nullptr;
    BHTemplateNewButton->setEnabled(!hours_.TemplateIsNew());
    BHTemplateUpdateButton->setEnabled(hours_.TemplateIsNew() || hours_.TemplateChanged());
    BHTemplateDeleteButton->setEnabled(templateShown);
    BHTemplateCopyButton->setEnabled(templateShown);
    // The order of the test matters: templateShown guards the access to CurrentTemplate, which is
    // null when no template is selected.
    BHSetAsDefaultTemplateButton->setEnabled(templateShown && !hours_.CurrentTemplate()->IsDefault);
    BHTemplateNameEdit->setEnabled(templateShown || hours_.TemplateIsNew());
    // A selected template is enough to enable the editor, even before one of its breaks is chosen.
    TemplateBreak.group->setEnabled(hours_.CurrentTemplateBreak() != nullptr || templateShown);
    BHTemplateBreakNewButton->setEnabled(templateShown);
    BHTemplateBreakUpdateButton->setEnabled(hours_.TemplateBreakIsNew() || hours_.TemplateBreakChanged());
    BHTemplateBreakDeleteButton->setEnabled(hours_.CurrentTemplateBreak() != nullptr);
    // Without this variant, clicking queue rows does not alter these two controls; they keep the
    // state that showAssignment last gave them.
    if (hours_.Setup().Variant.AssignmentEnablingOnClick)
        updateAssignmentStates();
}

void TBusinessHoursForm::updateAssignmentStates() {
    // In this mode the button stays enabled even with no queue selected or no template on offer,
    // so ApplyTemplate can be called with an empty selection or a null template.
    if (hours_.Setup().Variant.AssignmentAlwaysEnabled) {
        BHTemplatesComboBox->setEnabled(BHTemplatesComboBox->count() > 0);
        ApplyBHTemplateButton->setEnabled(true);
        return;
    }
    // In the normal mode both conditions must hold: at least one queue selected and at least one
    // template to choose from.
    const bool anyQueue = !BHTemplateAssignmentQueuesListView->selectedRows().empty();
    BHTemplatesComboBox->setEnabled(anyQueue && BHTemplatesComboBox->count() > 0);
    ApplyBHTemplateButton->setEnabled(anyQueue && BHTemplatesComboBox->count() > 0);
}

} // namespace admin
