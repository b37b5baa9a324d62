/*
 * Builds the tabbed panel and carries values between its controls and paging_, which takes the
 * decisions. A typical action runs in three steps: readFields copies the controls into the
 * controller, a controller method runs, and showFields writes the outcome back and refreshes the
 * enabled states and help context. loading_ is set while code changes the controls, so that their
 * signals are not taken for the user's edits. The tables show models over the controller's own row
 * lists, and showFields selects the current rows. The panel is hidden and the host told once the
 * controller agrees to OK or Cancel.
 */
#include "admin/paging/paging_messages_form.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/editors/view_parts.h"
#include "admin/editors/view_rows.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

using RowsModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

using view_parts::named;
using view_parts::qt;
using view_parts::text;
QPushButton* button(const char* caption, const char* name) {
    return view_parts::namedButton(caption, name);
}
QToolButton* arrow(Qt::ArrowType type, const char* name) {
    auto* b = named(new QToolButton, name);
    b->setArrowType(type);
    return b;
}
QLineEdit* edit(const char* name, int maxLength) {
    return view_parts::namedEdit(name, maxLength);
}
QSpinBox* spin(const char* name, int min, int max) {
    auto* s = named(new QSpinBox, name);
    s->setRange(min, max);
    return s;
}
platform::ui::TableView* table(const char* name, bool multi = false) {
    return view_parts::plainTable(name, multi);
}
QGroupBox* group(const char* caption, QLayout* layout, const char* name = "") {
    return view_parts::titledGroup(caption, layout, name);
}
// The leading stretch pushes the widgets to the right edge; without it they share the full width.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchFirst = true) {
    auto* h = new QHBoxLayout;
    if (stretchFirst)
        h->addStretch(1);
    for (QWidget* w : widgets)
        h->addWidget(w);
    return h;
}
QHBoxLayout* duration(QSpinBox* h, QSpinBox* m, QSpinBox* s) {
    auto* l = new QHBoxLayout;
    l->addWidget(h);
    l->addWidget(new QLabel("h"));
    l->addWidget(m);
    l->addWidget(new QLabel("min"));
    l->addWidget(s);
    l->addWidget(new QLabel("s"));
    // Takes up the spare width, so the three boxes stay together on the left.
    l->addStretch(1);
    return l;
}
// Each box whose value changes emits valueChanged, so callers set loading_ first to keep these
// from counting as edits.
void setDuration(const TDuration& d, QSpinBox* h, QSpinBox* m, QSpinBox* s) {
    h->setValue(d.Hours);
    m->setValue(d.Minutes);
    s->setValue(d.Seconds);
}
// The braces fill the struct in the order hours, minutes, seconds.
TDuration readDuration(const QSpinBox* h, const QSpinBox* m, const QSpinBox* s) {
    return {h->value(), m->value(), s->value()};
}
// The index is set after the list is filled, since an index into an empty list selects nothing. A
// current of -1 leaves no entry selected.
void setCombo(QComboBox* c, const std::vector<std::string>& items, int current) {
    view_rows::FillList(c, items);
    c->setCurrentIndex(current);
}

// The Delete key on a list clicks the list's delete button while it is enabled.
class DeleteKey final : public QObject {
public:
    // The filter is a child of the list and is deleted with it, so the places that create one keep
    // no pointer.
    DeleteKey(QWidget* list, QPushButton* button) : QObject(list), button_(button) {
        list->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Other keys and events return false and reach the list as usual.
        if (e->type() != QEvent::KeyRelease || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Delete)
            return false;
        if (button_->isEnabled())
            button_->click();
        // The key is consumed even when the button is disabled, so the list never acts on it.
        return true;
    }

private:
    QPushButton* button_;
};

} // namespace

// The pages are built before anything is wired to them, because building assigns the control
// members that the connections and key filters below use.
TPagingMsgForm::TPagingMsgForm(TAdminContext& context, TViewHost& main) : main_(main), paging_(context) {
    paging_.SetView(this);
    MessagingPanel = named(new QWidget, "MessagingPanel");
    // Stays hidden here; nothing in the constructor shows the panel, and close hides it again.
    MessagingPanel->hide();
    auto* layout = new QVBoxLayout(MessagingPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    MessagingPageControl = new platform::ui::PageControl("MessagingPageControl");
    MessagingPageControl->addPage(buildConfiguration(), "ConfigurationTab", "Configuration");
    MessagingSubPageControl = new platform::ui::PageControl("MessagingSubPageControl");
    // The order of these pages matters: page adds the active index to PagingPage::General, so a
    // page inserted or moved here needs the same change in the enum and in the help contexts.
    MessagingSubPageControl->addPage(buildGeneral(), "GeneralPage", "General");
    MessagingSubPageControl->addPage(buildRequests(), "PageRequestPage", "Page Request");
    MessagingSubPageControl->addPage(buildResponses(), "PageResponsePage", "Page Response");
    MessagingSubPageControl->addPage(buildGroups(), "PageGroupsPage", "Page Groups");
    MessagingSubPageControl->addPage(buildGroupContacts(), "PageGroupContactsPage", "Page Group Contacts");
    MessagingPageControl->addPage(MessagingSubPageControl, "PagingTab", "Paging");
    layout->addWidget(MessagingPageControl, 1);
    CloseButton = button("&OK", "CloseButton");
    CancelButton = button("&Cancel", "CancelButton");
    HelpButton = button("&Help", "HelpButton");
    CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addLayout(row({CloseButton, CancelButton, HelpButton}));

    // The panel is the context object, so Qt drops these connections when the panel is destroyed.
    QObject::connect(CloseButton, &QPushButton::clicked, MessagingPanel, [this] { CloseButtonClick(); });
    QObject::connect(CancelButton, &QPushButton::clicked, MessagingPanel, [this] { CancelButtonClick(); });
    QObject::connect(HelpButton, &QPushButton::clicked, MessagingPanel,
                     [this] { ShowHelp(main_.HelpContext()); });
    // Runs before a tab changes, and false keeps the old tab. The controls are read first so that
    // the controller holds the user's latest values if the change is refused. Tab changes made by
    // code pass without a question because loading_ is set.
    const auto changing = [this](int, int) {
        readFields();
        return loading_ || paging_.CheckAbandonChanges();
    };
    const auto changed = [this](int) {
        if (loading_)
            return;
        // Filling a page may move the focus, and a text box that loses it emits editingFinished;
        // loading_ keeps the name handlers from running then. It is cleared before showFields,
        // which sets it for itself.
        loading_ = true;
        // Every visit fills the page again from the graph; the check has already run.
        paging_.ChangePage(page());
        loading_ = false;
        showFields();
    };
    // Created only now because both the lists and their delete buttons must exist.
    new DeleteKey(PageRequestListView, cmdPageRequestDelete);
    new DeleteKey(PageRequestItemsListView, cmdPageRequestDetailsDelete);
    new DeleteKey(PageResponseListView, cmdPageResponseDelete);
    new DeleteKey(GroupListView, cmdPageGroupsDelete);
    // Both group lists sort by a clicked header. Each pair ties a table to the controller list
    // behind it.
    for (const auto& [view, list] : {std::pair{GroupListView, &paging_.GroupRows()},
                                     std::pair{DirectoryGroupListView, &paging_.ContactGroupRows()}}) {
        // A structured binding cannot be captured by a lambda before C++20, so the pointer is
        // copied to an ordinary variable.
        TEditorRows* rows = list;
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, MessagingPanel,
                         [this, rows](int column) {
                             // Sorting moves rows, so showFields follows to select the current
                             // group at its new position.
                             paging_.SortGroupRows(*rows, column);
                             showFields();
                         });
    }
    // The outer and inner tabs share the handlers, since page works out the current page from
    // both.
    MessagingPageControl->onChanging = changing;
    MessagingSubPageControl->onChanging = changing;
    MessagingPageControl->onChange = [this, changed](int tab) {
        // The "Paging" tab opens on its "General" page.
        if (!loading_ && tab == 1 && MessagingSubPageControl->activePage() != 0) {
            // Without loading_ the inner switch would run its own page change before the one
            // below; this way the page is filled once.
            loading_ = true;
            MessagingSubPageControl->setActivePage(0);
            loading_ = false;
        }
        changed(tab);
    };
    MessagingSubPageControl->onChange = changed;
}

TPagingMsgForm::~TPagingMsgForm() {
    // Detached first, so that the controller cannot call back into a form that is being destroyed.
    paging_.SetView(nullptr);
    // The models are members and die with the form, while the tables belong to the panel, which is
    // not deleted here. Clearing the models leaves no table pointing at a freed one.
    for (platform::ui::TableView* t : {PageRequestListView, PageRequestItemsListView, PageResponseListView,
                                       GroupListView, DirectoryGroupListView, UsedDevicesGrid})
        t->setTableModel(nullptr);
}

// The first outer tab is the Configuration page; under "Paging" the inner index is added to
// General, so "Page Response", at index 2, gives General + 2.
PagingPage TPagingMsgForm::page() const {
    if (MessagingPageControl->activePage() == 0)
        return PagingPage::Configuration;
    return static_cast<PagingPage>(static_cast<int>(PagingPage::General) +
                                   MessagingSubPageControl->activePage());
}

// A negative row clears the selection. The earlier loading_ is restored because showFields calls
// this in the middle of its own loading section.
void TPagingMsgForm::selectRow(platform::ui::TableView* view, int r) {
    const bool was = loading_;
    loading_ = true;
    if (r < 0)
        view->clearSelection();
    else
        view->selectRow(r);
    loading_ = was;
}

QWidget* TPagingMsgForm::buildConfiguration() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* messages = new QFormLayout;
    txtMaxDismiss = spin("txtMaxDismiss", 1, 999);
    // Set before the signal is connected, so this first value marks nothing as edited.
    txtMaxDismiss->setValue(99);
    txtMaxDismiss->setMaximumWidth(80);
    messages->addRow("Maximum Dismissed Messages:", txtMaxDismiss);
    v->addWidget(group("  Group Messages  ", messages));
    auto* notify = new QGridLayout;
    txtNotificationFile = edit("txtNotificationFile", 255);
    // The name changes only through Browse, which checks the file and remembers where it lies.
    txtNotificationFile->setReadOnly(true);
    cmdNotificationBrowse = button("&Browse...", "cmdNotificationBrowse");
    notify->addWidget(new QLabel("Notification Media File:"), 0, 0);
    notify->addWidget(txtNotificationFile, 0, 1);
    notify->addWidget(cmdNotificationBrowse, 0, 2);
    NotificationCheckBox = named(new QCheckBox("Override Phone Volume"), "NotificationCheckBox");
    NotificationVolumeTrackBar = named(new QSlider(Qt::Horizontal), "NotificationVolumeTrackBar");
    // Twenty-five steps of four per cent cover 0 to 100, matching the division and multiplication
    // by 4 in the controller.
    NotificationVolumeTrackBar->setRange(0, 25);
    lblTrackerPosition = named(new QLabel("0%"), "lblTrackerPosition");
    notify->addWidget(NotificationCheckBox, 1, 0);
    auto* volume = new QHBoxLayout;
    volume->addWidget(new QLabel("Volume:  0%"));
    volume->addWidget(NotificationVolumeTrackBar, 1);
    volume->addWidget(new QLabel("100%"));
    volume->addWidget(lblTrackerPosition);
    notify->addLayout(volume, 1, 1, 1, 2);
    v->addWidget(group("  Notification  ", notify));
    auto* reminder = new QGridLayout;
    ReminderCheckBox = named(new QCheckBox("Reminder"), "ReminderCheckBox");
    txtReminderNotificationFile = edit("txtReminderNotificationFile", 255);
    txtReminderNotificationFile->setReadOnly(true);
    cmdReminderBrowse = button("B&rowse...", "cmdReminderBrowse");
    // The limits of 99, 59 and 59 are the caps TDuration::FromSeconds applies, so a duration from
    // the controller always fits.
    ReminderIntervalHours = spin("ReminderIntervalHours", 0, 99);
    ReminderIntervalMins = spin("ReminderIntervalMins", 0, 59);
    ReminderIntervalSecs = spin("ReminderIntervalSecs", 0, 59);
    reminder->addWidget(ReminderCheckBox, 0, 0);
    reminder->addWidget(new QLabel("Reminder Media File:"), 1, 0);
    reminder->addWidget(txtReminderNotificationFile, 1, 1);
    reminder->addWidget(cmdReminderBrowse, 1, 2);
    reminder->addWidget(new QLabel("Reminder Interval:"), 2, 0);
    reminder->addLayout(duration(ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs), 2, 1);
    v->addWidget(group("  Reminder  ", reminder));
    cmdPagingGeneralUpdate = button("&Update", "cmdPagingGeneralUpdate");
    v->addLayout(row({cmdPagingGeneralUpdate}));
    v->addStretch(1);

    // valueChanged is also emitted when code sets the value; edited drops those calls while
    // loading_ is set.
    QObject::connect(txtMaxDismiss, &QSpinBox::valueChanged, page, [this] { edited(PagingMark::Settings); });
    for (QSpinBox* s : {ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs})
        QObject::connect(s, &QSpinBox::valueChanged, page, [this] { edited(PagingMark::Settings); });
    QObject::connect(NotificationVolumeTrackBar, &QSlider::valueChanged, page, [this](int position) {
        // Position 15 reads "60%".
        lblTrackerPosition->setText(QString::number(position * 4) + "%");
        edited(PagingMark::Settings);
    });
    // clicked comes only from the user, not from setChecked, so showFields can tick the box
    // without running this.
    QObject::connect(NotificationCheckBox, &QCheckBox::clicked, page, [this] {
        // Zero is the stored form of "no override". Moving the slider also resets the percentage
        // label through its own handler.
        if (!NotificationCheckBox->isChecked())
            NotificationVolumeTrackBar->setValue(0);
        edited(PagingMark::Settings);
    });
    QObject::connect(ReminderCheckBox, &QCheckBox::clicked, page, [this] {
        // Turning the reminder off empties its fields at once, so what is shown agrees with the
        // empty file and zero interval that UpdateSettings stores.
        if (!ReminderCheckBox->isChecked()) {
            txtReminderNotificationFile->clear();
            for (QSpinBox* s : {ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs})
                s->setValue(0);
        }
        edited(PagingMark::Settings);
    });
    // Both Browse buttons share this. The controls are read first because showFields rewrites them
    // all from the controller, and edits not yet read would be lost.
    const auto browse = [this](bool notification) {
        readFields();
        platform::ui::OpenFileRequest request;
        request.filter = "Wave Files (*.WAV)|*.wav";
        request.defaultExt = "wav";
        request.parent = MessagingPanel;
        // A cancelled dialog becomes empty text, which both Choose methods turn down; the controls
        // then stay as they are.
        const std::string chosen = platform::ui::chooseOpenFile(request).value_or("");
        if (notification ? paging_.ChooseNotificationFile(chosen) : paging_.ChooseReminderFile(chosen))
            showFields();
    };
    QObject::connect(cmdNotificationBrowse, &QPushButton::clicked, page, [browse] { browse(true); });
    QObject::connect(cmdReminderBrowse, &QPushButton::clicked, page, [browse] { browse(false); });
    QObject::connect(cmdPagingGeneralUpdate, &QPushButton::clicked, page, [this] {
        readFields();
        // The result is not needed: after a refusal the Settings mark is still set, so showFields
        // puts back the user's values and leaves Update enabled.
        paging_.UpdateSettings();
        showFields();
    });
    return page;
}

QWidget* TPagingMsgForm::buildGeneral() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    txtPageTimeOutHours = spin("txtPageTimeOutHours", 0, 99);
    txtPageTimeOutMinutes = spin("txtPageTimeOutMinutes", 0, 59);
    txtPageTimeOutSeconds = spin("txtPageTimeOutSeconds", 0, 59);
    txtCallPageTimeOutHours = spin("txtCallPageTimeOutHours", 0, 99);
    txtCallPageTimeOutMinutes = spin("txtCallPageTimeOutMinutes", 0, 59);
    txtCallPageTimeOutSeconds = spin("txtCallPageTimeOutSeconds", 0, 59);
    form->addRow("Page Timeout:",
                 duration(txtPageTimeOutHours, txtPageTimeOutMinutes, txtPageTimeOutSeconds));
    form->addRow("Call Page Timeout:",
                 duration(txtCallPageTimeOutHours, txtCallPageTimeOutMinutes, txtCallPageTimeOutSeconds));
    v->addWidget(group("  Page Timeouts  ", form));
    cmdGeneralUpdate = button("&Update", "cmdGeneralUpdate");
    v->addLayout(row({cmdGeneralUpdate}));
    v->addStretch(1);
    // The six boxes share one mark because one Update stores both time-outs.
    for (QSpinBox* s : {txtPageTimeOutHours, txtPageTimeOutMinutes, txtPageTimeOutSeconds,
                        txtCallPageTimeOutHours, txtCallPageTimeOutMinutes, txtCallPageTimeOutSeconds})
        QObject::connect(s, &QSpinBox::valueChanged, page, [this] { edited(PagingMark::Timeouts); });
    QObject::connect(cmdGeneralUpdate, &QPushButton::clicked, page, [this] {
        readFields();
        paging_.UpdateTimeouts();
        // Needed even after a plain update, because UpdateTimeouts raises a zero time-out to one
        // second and the boxes must show it.
        showFields();
    });
    return page;
}

QWidget* TPagingMsgForm::buildRequests() {
    auto* page = new QWidget;
    // Bundles the controller with the read and show steps, so the handlers below only need to name
    // a controller method.
    const view_rows::Actions<TPagingMsg> act{paging_, [this] { readFields(); }, [this] { showFields(); }};
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    PageRequestListView = table("PageRequestListView");
    // The model is built over the controller's own list and holds no second set of rows. The form
    // owns the model; the table is only given a pointer.
    requestModel_ = std::make_unique<RowsModel>(paging_.RequestRows());
    PageRequestListView->setTableModel(requestModel_.get());
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(PageRequestListView, 1);
    auto* arrows = new QVBoxLayout;
    PageRequestSpeedButtonUP = arrow(Qt::UpArrow, "PageRequestSpeedButtonUP");
    PageRequestSpeedButtonDN = arrow(Qt::DownArrow, "PageRequestSpeedButtonDN");
    arrows->addWidget(PageRequestSpeedButtonUP);
    arrows->addWidget(PageRequestSpeedButtonDN);
    arrows->addStretch(1);
    listRow->addLayout(arrows);
    left->addLayout(listRow, 1);
    cmdPageRequestPriorityUpdate = button("Upda&te", "cmdPageRequestPriorityUpdate");
    cmdPageRequestNew = button("&New", "cmdPageRequestNew");
    cmdPageRequestUpdate = button("&Update", "cmdPageRequestUpdate");
    cmdPageRequestDelete = button("&Delete", "cmdPageRequestDelete");
    left->addLayout(row({cmdPageRequestPriorityUpdate}));
    left->addLayout(row({cmdPageRequestNew, cmdPageRequestUpdate, cmdPageRequestDelete}, false));
    h->addLayout(left, 2);

    auto* details = new QVBoxLayout;
    auto* fields = new QFormLayout;
    txtPageRequestDisplayName = edit("txtPageRequestDisplayName", 100);
    txtPageRequestDescription = edit("txtPageRequestDescription", 50);
    chkAutoExpand = named(new QCheckBox("Automatically Expand"), "chkAutoExpand");
    fields->addRow("Display Name:", txtPageRequestDisplayName);
    fields->addRow("Description:", txtPageRequestDescription);
    fields->addRow("", chkAutoExpand);
    details->addLayout(fields);
    auto* items = new QGridLayout;
    PageRequestItemsListView = table("PageRequestItemsListView");
    itemModel_ = std::make_unique<RowsModel>(paging_.ItemRows());
    PageRequestItemsListView->setTableModel(itemModel_.get());
    cmdRequestItemPriorityUp = arrow(Qt::UpArrow, "cmdRequestItemPriorityUp");
    cmdRequestItemPriorityDN = arrow(Qt::DownArrow, "cmdRequestItemPriorityDN");
    auto* itemArrows = new QVBoxLayout;
    itemArrows->addWidget(cmdRequestItemPriorityUp);
    itemArrows->addWidget(cmdRequestItemPriorityDN);
    itemArrows->addStretch(1);
    items->addWidget(PageRequestItemsListView, 0, 0);
    items->addLayout(itemArrows, 0, 1);
    cmdPageRequestItemsPriorityUpdate = button("U&pdate", "cmdPageRequestItemsPriorityUpdate");
    // This button stores the order set with the arrows; it is enabled by its own ItemOrder mark,
    // apart from the edits of an item's text.
    items->addLayout(row({cmdPageRequestItemsPriorityUpdate}), 1, 0);
    auto* itemFields = new QFormLayout;
    txtPageRequestItemDisplayName = edit("txtPageRequestItemDisplayName", 100);
    txtPageRequestItemMessage = edit("txtPageRequestItemMessage", 200);
    txtPageRequestItemPriority = spin("txtPageRequestItemPriority", 1, 99);
    chkAllowFreeFormat = named(new QCheckBox("Allow Free Format Message"), "chkAllowFreeFormat");
    itemFields->addRow("Display Name:", txtPageRequestItemDisplayName);
    itemFields->addRow("Message Text:", txtPageRequestItemMessage);
    itemFields->addRow("Priority:", txtPageRequestItemPriority);
    itemFields->addRow("", chkAllowFreeFormat);
    items->addLayout(itemFields, 2, 0, 1, 2);
    cmdPageRequestDetailsAdd = button("&Add", "cmdPageRequestDetailsAdd");
    cmdPageRequestDetailsReplace = button("&Replace", "cmdPageRequestDetailsReplace");
    cmdPageRequestDetailsDelete = button("D&elete", "cmdPageRequestDetailsDelete");
    items->addLayout(
        row({cmdPageRequestDetailsAdd, cmdPageRequestDetailsReplace, cmdPageRequestDetailsDelete}), 3, 0, 1,
        2);
    details->addWidget(group("  Page Request Items  ", items));
    PageRequestDetails = group(" Page Request Details ", details, "PageRequestDetails");
    h->addWidget(PageRequestDetails, 3);

    // textEdited is emitted for typing but not for setText, so filling the boxes raises no mark.
    for (QLineEdit* e : {txtPageRequestDisplayName, txtPageRequestDescription})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(PagingMark::Request); });
    QObject::connect(chkAutoExpand, &QCheckBox::clicked, page, [this] { edited(PagingMark::Request); });
    // With a current item the edit marks both the item and its request. With none, the text is for
    // an item still to be added, so only the request is marked and Replace stays disabled.
    const auto itemEdited = [this] {
        edited(paging_.CurrentItem() ? PagingMark::Item : PagingMark::Request);
        edited(PagingMark::Request);
    };
    for (QLineEdit* e : {txtPageRequestItemDisplayName, txtPageRequestItemMessage})
        QObject::connect(e, &QLineEdit::textEdited, page, itemEdited);
    QObject::connect(chkAllowFreeFormat, &QCheckBox::clicked, page, itemEdited);
    // Unlike the text boxes, a spin box also signals when code sets it; the loading_ test in
    // edited covers that.
    QObject::connect(txtPageRequestItemPriority, &QSpinBox::valueChanged, page, itemEdited);
    // editingFinished comes with Return and when the focus leaves, including a focus change made
    // by code, hence the loading_ test. The name is then handed to the controller, and showFields
    // shows what it made of it.
    QObject::connect(txtPageRequestDisplayName, &QLineEdit::editingFinished, page, [this, act] {
        if (!loading_)
            act(&TPagingMsg::RequestNameLeft);
    });
    QObject::connect(txtPageRequestItemDisplayName, &QLineEdit::editingFinished, page, [this, act] {
        if (!loading_)
            act(&TPagingMsg::ItemNameLeft);
    });
    // loading_ is passed along so that a row selected by selectRow can be told from one chosen by
    // the user.
    act.OnRowChosen(PageRequestListView, page, loading_, &TPagingMsg::SelectRequest);
    act.OnRowChosen(PageRequestItemsListView, page, loading_, &TPagingMsg::SelectItem);
    act.OnClick(cmdPageRequestNew, page, &TPagingMsg::NewRequest);
    act.OnClick(cmdPageRequestUpdate, page, &TPagingMsg::UpdateRequest);
    act.OnClick(cmdPageRequestDelete, page, &TPagingMsg::DeleteRequest);
    act.OnClick(cmdPageRequestDetailsAdd, page, &TPagingMsg::AddItem);
    act.OnClick(cmdPageRequestDetailsReplace, page, &TPagingMsg::ReplaceItem);
    act.OnClick(cmdPageRequestDetailsDelete, page, &TPagingMsg::DeleteItem);
    act.OnClick(cmdPageRequestPriorityUpdate, page, &TPagingMsg::UpdateRequestOrder);
    act.OnClick(cmdPageRequestItemsPriorityUpdate, page, &TPagingMsg::UpdateItemOrder);
    // The last argument is the direction: true moves the row up, false moves it down.
    act.OnClick(PageRequestSpeedButtonUP, page, &TPagingMsg::MoveRequest, true);
    act.OnClick(PageRequestSpeedButtonDN, page, &TPagingMsg::MoveRequest, false);
    act.OnClick(cmdRequestItemPriorityUp, page, &TPagingMsg::MoveItem, true);
    act.OnClick(cmdRequestItemPriorityDN, page, &TPagingMsg::MoveItem, false);
    return page;
}

QWidget* TPagingMsgForm::buildResponses() {
    auto* page = new QWidget;
    const view_rows::Actions<TPagingMsg> act{paging_, [this] { readFields(); }, [this] { showFields(); }};
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    PageResponseListView = table("PageResponseListView");
    responseModel_ = std::make_unique<RowsModel>(paging_.ResponseRows());
    // The table must have its model before its row selection is wired below, because Qt gives a
    // view a new selection model whenever its model is set.
    PageResponseListView->setTableModel(responseModel_.get());
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(PageResponseListView, 1);
    auto* arrows = new QVBoxLayout;
    PageResponsePriorityUp = arrow(Qt::UpArrow, "PageResponsePriorityUp");
    PageResponsePriorityDN = arrow(Qt::DownArrow, "PageResponsePriorityDN");
    arrows->addWidget(PageResponsePriorityUp);
    arrows->addWidget(PageResponsePriorityDN);
    arrows->addStretch(1);
    listRow->addLayout(arrows);
    left->addLayout(listRow, 1);
    cmdPageResponsePriorityUpdate = button("U&pdate", "cmdPageResponsePriorityUpdate");
    left->addLayout(row({cmdPageResponsePriorityUpdate}));
    h->addLayout(left, 2);
    auto* fields = new QFormLayout;
    txtPageResponseDisplayName = edit("txtPageResponseDisplayName", 100);
    txtPageResponseMessage = edit("txtPageResponseMessage", 50);
    fields->addRow("Display Name:", txtPageResponseDisplayName);
    fields->addRow("Message Text:", txtPageResponseMessage);
    cmdPageResponseNew = button("&New", "cmdPageResponseNew");
    cmdPageResponseUpdate = button("&Update", "cmdPageResponseUpdate");
    cmdPageResponseDelete = button("&Delete", "cmdPageResponseDelete");
    PageResponseDetails = group(" Page Response Details ", fields, "PageResponseDetails");
    // "&New" stays reachable while the details are disabled.
    auto* right = new QVBoxLayout;
    right->addWidget(PageResponseDetails);
    right->addLayout(row({cmdPageResponseNew, cmdPageResponseUpdate, cmdPageResponseDelete}));
    right->addStretch(1);
    h->addLayout(right, 3);

    for (QLineEdit* e : {txtPageResponseDisplayName, txtPageResponseMessage})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(PagingMark::Response); });
    // As with the request names, the controller sees the name when the user leaves the box, not at
    // each key.
    QObject::connect(txtPageResponseDisplayName, &QLineEdit::editingFinished, page, [this, act] {
        if (!loading_)
            act(&TPagingMsg::ResponseNameLeft);
    });
    act.OnRowChosen(PageResponseListView, page, loading_, &TPagingMsg::SelectResponse);
    act.OnClick(cmdPageResponseNew, page, &TPagingMsg::NewResponse);
    act.OnClick(cmdPageResponseUpdate, page, &TPagingMsg::UpdateResponse);
    act.OnClick(cmdPageResponseDelete, page, &TPagingMsg::DeleteResponse);
    // The arrows only rearrange the list; this button has its own mark and stores the new order.
    act.OnClick(cmdPageResponsePriorityUpdate, page, &TPagingMsg::UpdateResponseOrder);
    act.OnClick(PageResponsePriorityUp, page, &TPagingMsg::MoveResponse, true);
    act.OnClick(PageResponsePriorityDN, page, &TPagingMsg::MoveResponse, false);
    return page;
}

QWidget* TPagingMsgForm::buildGroups() {
    auto* page = new QWidget;
    const view_rows::Actions<TPagingMsg> act{paging_, [this] { readFields(); }, [this] { showFields(); }};
    auto* h = new QHBoxLayout(page);
    GroupListView = table("GroupListView");
    groupModel_ = std::make_unique<RowsModel>(paging_.GroupRows());
    GroupListView->setTableModel(groupModel_.get());
    auto* left = new QVBoxLayout;
    left->addWidget(GroupListView, 1);
    cmdPageGroupsNew = button("&New", "cmdPageGroupsNew");
    cmdPageGroupsUpdate = button("&Update", "cmdPageGroupsUpdate");
    cmdPageGroupsDelete = button("&Delete", "cmdPageGroupsDelete");
    left->addLayout(row({cmdPageGroupsNew, cmdPageGroupsUpdate, cmdPageGroupsDelete}, false));
    h->addLayout(left, 1);
    auto* fields = new QFormLayout;
    txtPageGroup = edit("txtPageGroup", 30);
    txtPageGroupDescription = edit("txtPageGroupDescription", 50);
    // Left empty here: the region names come from the graph, so showFields fills the box once one
    // is loaded.
    cmbRegion = named(new QComboBox, "cmbRegion");
    fields->addRow("Page Group:", txtPageGroup);
    fields->addRow("Description:", txtPageGroupDescription);
    fields->addRow("Region:", cmbRegion);
    PageGroupDetails = group(" Page Group Details ", fields, "PageGroupDetails");
    auto* right = new QVBoxLayout;
    right->addWidget(PageGroupDetails);
    right->addStretch(1);
    h->addLayout(right, 1);
    for (QLineEdit* e : {txtPageGroup, txtPageGroupDescription})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(PagingMark::Group); });
    // activated is emitted for the user's choice only, so refilling the box and setting its index
    // marks nothing.
    QObject::connect(cmbRegion, &QComboBox::activated, page, [this] { edited(PagingMark::Group); });
    act.OnRowChosen(GroupListView, page, loading_, &TPagingMsg::SelectGroup);
    act.OnClick(cmdPageGroupsNew, page, &TPagingMsg::NewGroup);
    act.OnClick(cmdPageGroupsUpdate, page, &TPagingMsg::UpdateGroup);
    act.OnClick(cmdPageGroupsDelete, page, &TPagingMsg::DeleteGroup);
    return page;
}

QWidget* TPagingMsgForm::buildGroupContacts() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // This table lists the groups again over a separate list, ContactGroupRows, so its sorting and
    // current row are independent of the Page Groups page.
    DirectoryGroupListView = table("DirectoryGroupListView");
    DirectoryGroupListView->setMaximumHeight(130); // five rows
    contactGroupModel_ = std::make_unique<RowsModel>(paging_.ContactGroupRows());
    DirectoryGroupListView->setTableModel(contactGroupModel_.get());
    v->addWidget(DirectoryGroupListView);
    auto* box = new QVBoxLayout;
    auto* fields = new QHBoxLayout;
    txtContactsPageGroup = edit("txtContactsPageGroup", 30);
    txtContactsRegion = edit("txtContactsRegion", 50);
    // These two only repeat the chosen group's cells and are never read back by readFields.
    for (QLineEdit* e : {txtContactsPageGroup, txtContactsRegion})
        e->setReadOnly(true);
    fields->addWidget(new QLabel("Page Group:"));
    fields->addWidget(txtContactsPageGroup);
    fields->addWidget(new QLabel("Region:"));
    fields->addWidget(txtContactsRegion);
    box->addLayout(fields);
    // Several members can be selected at once, and Remove takes them all together.
    UsedDevicesGrid = table("UsedDevicesGrid", true);
    memberModel_ = std::make_unique<RowsModel>(paging_.MemberRows());
    UsedDevicesGrid->setTableModel(memberModel_.get());
    // In the column order of PagingContactCells, 6 and 7 are the contact and number references,
    // which serve the program rather than the user.
    UsedDevicesGrid->setColumnHidden(6, true);
    UsedDevicesGrid->setColumnHidden(7, true);
    box->addWidget(UsedDevicesGrid, 1);
    cmdPageGroupContactsAdd = button("&Add...", "cmdPageGroupContactsAdd");
    cmdPageGroupContactsRemove = button("&Remove", "cmdPageGroupContactsRemove");
    cmdPageGroupContactsRemoveAll = button("R&emove All", "cmdPageGroupContactsRemoveAll");
    cmdPageGroupContactsUpdate = button("&Update", "cmdPageGroupContactsUpdate");
    box->addLayout(row({cmdPageGroupContactsAdd, cmdPageGroupContactsRemove, cmdPageGroupContactsRemoveAll,
                        cmdPageGroupContactsUpdate}));
    ContactsUsedBox = group(" Contacts Used In Page Group  ", box, "ContactsUsedBox");
    v->addWidget(ContactsUsedBox, 1);

    // Choosing a group, or changing its members, reads no controls.
    const view_rows::Actions<TPagingMsg> shown{paging_, nullptr, [this] { showFields(); }};
    shown.OnRowChosen(DirectoryGroupListView, page, loading_, &TPagingMsg::SelectContactGroup);
    // The selection of members lives in the grid and not in the controller, so the states are
    // refreshed here to enable or disable Remove. The connection must follow setTableModel, which
    // replaces the selection model.
    QObject::connect(UsedDevicesGrid->selectionModel(), &QItemSelectionModel::selectionChanged, page,
                     [this] { states(); });
    QObject::connect(cmdPageGroupContactsAdd, &QPushButton::clicked, page, [this] {
        // Contacts can only be added to a chosen group.
        if (paging_.CurrentContactGroup() == nullptr)
            return;
        TPagingSearchContacts dialog(*paging_.Graph(), paging_.PagingContacts(), paging_.GroupContacts(),
                                     MessagingPanel);
        // The dialog lives on the stack, so this pointer is valid only while exec runs and is
        // cleared straight after.
        SearchDialog = &dialog;
        dialog.exec();
        SearchDialog = nullptr;
        // ContactsAdded is true only if the dialog was accepted as well, so the controller hears
        // false after a cancel.
        paging_.MembersAdded(dialog.ContactsAdded());
        showFields();
    });
    QObject::connect(cmdPageGroupContactsRemove, &QPushButton::clicked, page, [this] {
        // The selected row numbers are read before the removal changes the list; showFields then
        // selects and enables afresh.
        paging_.RemoveMembers(UsedDevicesGrid->selectedRows());
        showFields();
    });
    shown.OnClick(cmdPageGroupContactsRemoveAll, page, &TPagingMsg::RemoveAllMembers);
    shown.OnClick(cmdPageGroupContactsUpdate, page, &TPagingMsg::UpdateMembers);
    return page;
}

// Opens the controller first and touches the tabs only if that worked. On failure the host is told
// to reset its references and false is returned, without filling any control.
bool TPagingMsgForm::FormInitialise() {
    loading_ = true;
    const bool opened = paging_.FormInitialise();
    if (opened) {
        // Both tab controls return to their first page to match the controller, which starts on
        // Configuration. With loading_ set, these switches neither ask about changes nor load a
        // page.
        MessagingPageControl->setActivePage(0);
        MessagingSubPageControl->setActivePage(0);
    }
    loading_ = false;
    if (!opened) {
        main_.ResetFormReferences();
        return false;
    }
    showFields();
    return true;
}

// The controller names controls by text, such as "txtMaxDismiss", and they are found by Qt object
// name. Renaming a control therefore means changing the string in the controller too; an unknown
// name is silently ignored.
void TPagingMsgForm::FocusControl(const std::string& control) {
    if (auto* w = MessagingPanel->findChild<QWidget*>(qt(control)))
        w->setFocus();
}

// Tells the controller and then refreshes the buttons, so that an Update button comes alive with
// the first change. Calls made while controls are being filled are dropped.
void TPagingMsgForm::edited(PagingMark mark) {
    if (loading_)
        return;
    paging_.Edited(mark);
    states();
}

// Writes every page's controls, visible or not, from the controller. Anything typed but not yet
// read is overwritten, so handlers that must keep it call readFields first.
void TPagingMsgForm::showFields() {
    loading_ = true;
    const TPagingSettingsFields& s = paging_.Settings;
    // strtol gives 0 for empty or non-numeric text, which is raised to 1; "1500" is lowered to
    // 999.
    txtMaxDismiss->setValue(
        std::clamp(static_cast<int>(std::strtol(s.MaxDismiss.c_str(), nullptr, 10)), 1, 999));
    txtNotificationFile->setText(qt(s.NotificationFile));
    NotificationCheckBox->setChecked(s.OverrideVolume);
    NotificationVolumeTrackBar->setValue(s.VolumePosition);
    // Set directly because the slider signals only when its value changes, so an unchanged
    // position would not refresh the label.
    lblTrackerPosition->setText(QString::number(s.VolumePosition * 4) + "%");
    ReminderCheckBox->setChecked(s.Reminder);
    txtReminderNotificationFile->setText(qt(s.ReminderFile));
    setDuration(s.ReminderInterval, ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs);
    setDuration(paging_.Timeouts.PageTimeout, txtPageTimeOutHours, txtPageTimeOutMinutes,
                txtPageTimeOutSeconds);
    setDuration(paging_.Timeouts.CallPageTimeout, txtCallPageTimeOutHours, txtCallPageTimeOutMinutes,
                txtCallPageTimeOutSeconds);

    txtPageRequestDisplayName->setText(qt(paging_.Request.DisplayName));
    txtPageRequestDescription->setText(qt(paging_.Request.Description));
    chkAutoExpand->setChecked(paging_.Request.AutoExpand);
    txtPageRequestItemDisplayName->setText(qt(paging_.Item.DisplayName));
    txtPageRequestItemMessage->setText(qt(paging_.Item.MessageText));
    txtPageRequestItemPriority->setValue(paging_.Item.Priority);
    chkAllowFreeFormat->setChecked(paging_.Item.AllowFreeFormat);
    // Rows are found from the controller's current objects rather than remembered by number, so
    // the selection stays right after sorting, moving or deleting.
    selectRow(PageRequestListView, paging_.RequestRows().RowOf(paging_.CurrentRequest()));
    selectRow(PageRequestItemsListView, paging_.ItemRows().RowOf(paging_.CurrentItem()));

    txtPageResponseDisplayName->setText(qt(paging_.Response.DisplayName));
    txtPageResponseMessage->setText(qt(paging_.Response.MessageText));
    selectRow(PageResponseListView, paging_.ResponseRows().RowOf(paging_.CurrentResponse()));

    txtPageGroup->setText(qt(paging_.Group.Name));
    txtPageGroupDescription->setText(qt(paging_.Group.Description));
    // There is no graph before the editor is opened or after it is closed, and then there are no
    // region names to list.
    if (paging_.Graph())
        setCombo(cmbRegion, paging_.RegionNames(), paging_.Group.Region);
    selectRow(GroupListView, paging_.GroupRows().RowOf(paging_.CurrentGroup()));

    // With no current group the row is negative, and both boxes are emptied instead of reading a
    // cell.
    const int contactRow = paging_.ContactGroupRows().RowOf(paging_.CurrentContactGroup());
    selectRow(DirectoryGroupListView, contactRow);
    txtContactsPageGroup->setText(contactRow < 0 ? QString()
                                                 : qt(paging_.ContactGroupRows().CellText(contactRow, 0)));
    txtContactsRegion->setText(contactRow < 0 ? QString()
                                              : qt(paging_.ContactGroupRows().CellText(contactRow, 1)));
    // Cleared outright, not restored as in selectRow, so a caller must not count on its own
    // loading_ lasting past this call.
    loading_ = false;
    // Follows the filling, because states reads the check boxes as well as the marks.
    states();
    helpContexts();
}

// Copies every page's controls, not only the visible one's. The hidden pages hold what showFields
// last wrote, so reading them along brings in no edits of their own.
void TPagingMsgForm::readFields() {
    TPagingSettingsFields& s = paging_.Settings;
    s.MaxDismiss = platform::ui::fromQt(txtMaxDismiss->text());
    s.NotificationFile = text(txtNotificationFile);
    s.OverrideVolume = NotificationCheckBox->isChecked();
    s.VolumePosition = NotificationVolumeTrackBar->value();
    s.Reminder = ReminderCheckBox->isChecked();
    s.ReminderFile = text(txtReminderNotificationFile);
    s.ReminderInterval = readDuration(ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs);
    paging_.Timeouts.PageTimeout =
        readDuration(txtPageTimeOutHours, txtPageTimeOutMinutes, txtPageTimeOutSeconds);
    paging_.Timeouts.CallPageTimeout =
        readDuration(txtCallPageTimeOutHours, txtCallPageTimeOutMinutes, txtCallPageTimeOutSeconds);
    // The braces assign by position, so the order must follow the fields of the struct; the same
    // holds for the item, response and group below.
    paging_.Request = {text(txtPageRequestDisplayName), text(txtPageRequestDescription),
                       chkAutoExpand->isChecked()};
    paging_.Item = {text(txtPageRequestItemDisplayName), text(txtPageRequestItemMessage),
                    txtPageRequestItemPriority->value(), chkAllowFreeFormat->isChecked()};
    paging_.Response = {text(txtPageResponseDisplayName), text(txtPageResponseMessage)};
    // An empty region box has index -1, which is stored as 0 so that the region is never negative.
    paging_.Group = {text(txtPageGroup), text(txtPageGroupDescription),
                     std::max(0, cmbRegion->currentIndex())};
}

// Works out which controls are enabled from the marks, list sizes and current rows. It changes no
// values, so it can be called after any event.
void TPagingMsgForm::states() {
    const auto mark = [this](PagingMark m) { return paging_.Mark(m); };
    cmdPagingGeneralUpdate->setEnabled(mark(PagingMark::Settings));
    // The slider counts only while the phone's volume is overridden.
    NotificationVolumeTrackBar->setEnabled(NotificationCheckBox->isChecked());
    const bool reminder = ReminderCheckBox->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtReminderNotificationFile, cmdReminderBrowse,
                                         ReminderIntervalHours, ReminderIntervalMins, ReminderIntervalSecs})
        w->setEnabled(reminder);
    cmdGeneralUpdate->setEnabled(mark(PagingMark::Timeouts));

    const int requests = paging_.RequestRows().Count();
    const int requestRow = paging_.RequestRows().RowOf(paging_.CurrentRequest());
    // With no requests the details stay disabled until New sets its mark; otherwise there would be
    // nothing for the text to belong to.
    PageRequestDetails->setEnabled(requests > 0 || mark(PagingMark::NewRequest));
    cmdPageRequestUpdate->setEnabled(mark(PagingMark::Request));
    cmdPageRequestPriorityUpdate->setEnabled(mark(PagingMark::RequestOrder) && requests > 0);
    cmdPageRequestDelete->setEnabled(requestRow >= 0);
    // With three rows, row 0 can only go down, row 2 only up, and row -1, nothing chosen, neither
    // way.
    PageRequestSpeedButtonUP->setEnabled(requests > 1 && requestRow > 0);
    PageRequestSpeedButtonDN->setEnabled(requests > 1 && requestRow >= 0 && requestRow < requests - 1);
    const int items = paging_.ItemRows().Count();
    const int itemRow = paging_.ItemRows().RowOf(paging_.CurrentItem());
    // Replacing needs both an edit and a chosen item to put it in.
    cmdPageRequestDetailsReplace->setEnabled(mark(PagingMark::Item) && itemRow >= 0);
    cmdPageRequestDetailsDelete->setEnabled(itemRow >= 0);
    cmdPageRequestItemsPriorityUpdate->setEnabled(mark(PagingMark::ItemOrder));
    cmdRequestItemPriorityUp->setEnabled(items > 1 && itemRow > 0);
    cmdRequestItemPriorityDN->setEnabled(items > 1 && itemRow >= 0 && itemRow < items - 1);

    const int responses = paging_.ResponseRows().Count();
    const int responseRow = paging_.ResponseRows().RowOf(paging_.CurrentResponse());
    PageResponseDetails->setEnabled(responses > 0 || mark(PagingMark::NewResponse));
    cmdPageResponseNew->setEnabled(true);
    cmdPageResponseUpdate->setEnabled(mark(PagingMark::Response));
    cmdPageResponsePriorityUpdate->setEnabled(mark(PagingMark::ResponseOrder));
    cmdPageResponseDelete->setEnabled(responseRow >= 0);
    // A row above 0 already implies a second row, so no count test is needed here.
    PageResponsePriorityUp->setEnabled(responseRow > 0);
    PageResponsePriorityDN->setEnabled(responseRow >= 0 && responseRow < responses - 1);

    const bool groups = paging_.GroupRows().Count() > 0;
    PageGroupDetails->setEnabled(groups || mark(PagingMark::NewGroup));
    cmdPageGroupsUpdate->setEnabled(mark(PagingMark::Group));
    cmdPageGroupsDelete->setEnabled(paging_.CurrentGroup() != nullptr);

    ContactsUsedBox->setEnabled(paging_.ContactGroupRows().Count() > 0);
    // Asks the grid itself, since the controller does not know which members are selected.
    cmdPageGroupContactsRemove->setEnabled(!UsedDevicesGrid->selectedRows().empty());
    cmdPageGroupContactsRemoveAll->setEnabled(paging_.MemberRows().Count() > 0);
    cmdPageGroupContactsUpdate->setEnabled(mark(PagingMark::GroupContacts));
}

// The table is indexed by the value of page, so it needs one entry for each page in the enum's
// order; a new page without an entry would read past the end.
void TPagingMsgForm::helpContexts() {
    static constexpr int kContexts[] = {351, 375, 353, 354, 355, 356};
    main_.SetHelpContext(kContexts[static_cast<int>(page())]);
}

// Shared by OK and Cancel, and reached only after the controller has let go of its data.
void TPagingMsgForm::close() {
    MessagingPanel->hide();
    main_.ResetFormReferences();
}

// The controls are read first, so the controller decides on what is on the screen. When OK returns
// false, because the user kept the edits or the save failed, the panel stays open for another try.
void TPagingMsgForm::CloseButtonClick() {
    readFields();
    TellTypedTexts();
    if (paging_.OK())
        close();
}

// Nothing is read from the controls, since their values are being dropped. Leave comes through
// here too, so leaving the view asks the same question as the button, and a "no" keeps the panel
// open.
void TPagingMsgForm::CancelButtonClick() {
    if (paging_.Cancel())
        close();
}

// The maker holds the context by reference, so the context must outlive the registry's use of it.
// Each call makes a new form.
void AddPagingMsgView(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::Messaging, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TPagingMsgForm>(context, form);
    });
}

} // namespace admin
