#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "admin/frame/form_helpers.h"
#include "admin/paging/paging_messages_form.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

using RowsModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

template <class W> W* searchNamed(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// Enter in the region box runs the search.
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter)
        : QObject(parent), onEnter_(std::move(onEnter)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> onEnter_;
};

} // namespace

TPagingSearchContacts::TPagingSearchContacts(const TQDXStaticDetails& graph,
                                             const TPagingContactList& pagingContacts,
                                             TGroupContactList& groupContacts, QWidget* parent)
    : QDialog(parent), search_(graph, pagingContacts, groupContacts) {
    setObjectName("PagingSearchContacts");
    setWindowTitle("Search Contacts");
    setProperty("helpContext", 368);
    resize(640, 420);
    auto* v = new QVBoxLayout(this);
    auto* criteria = new QFormLayout;
    cmbGroupLocations = searchNamed(new QComboBox, "cmbGroupLocations");
    for (const std::string& name : search_.RegionNames())
        cmbGroupLocations->addItem(platform::ui::toQt(name));
    txtDepartment = searchNamed(new QLineEdit, "txtDepartment");
    txtExtension = searchNamed(new QLineEdit, "txtExtension");
    txtName = searchNamed(new QLineEdit, "txtName");
    criteria->addRow("Region:", cmbGroupLocations);
    criteria->addRow("Department:", txtDepartment);
    criteria->addRow("Extension:", txtExtension);
    criteria->addRow("Name:", txtName);
    auto* top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    auto* searchButtons = new QVBoxLayout;
    cmdPagingSearchApply = searchNamed(new QPushButton("&Search"), "cmdPagingSearchApply");
    cmdPagingSearchClear = searchNamed(new QPushButton("C&lear"), "cmdPagingSearchClear");
    searchButtons->addWidget(cmdPagingSearchApply);
    searchButtons->addWidget(cmdPagingSearchClear);
    searchButtons->addStretch(1);
    top->addLayout(searchButtons);
    v->addLayout(top);
    UsedDevicesGrid = searchNamed(new platform::ui::TableView, "UsedDevicesGrid");
    UsedDevicesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UsedDevicesGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UsedDevicesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UsedDevicesGrid->verticalHeader()->hide();
    UsedDevicesGrid->horizontalHeader()->setStretchLastSection(true);
    model_ = std::make_unique<RowsModel>(search_.ResultRows());
    UsedDevicesGrid->setTableModel(model_.get());
    UsedDevicesGrid->setColumnHidden(6, true);
    UsedDevicesGrid->setColumnHidden(7, true);
    v->addWidget(UsedDevicesGrid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    OKbtn = searchNamed(new QPushButton("&Add"), "OKbtn");
    btnCancel = searchNamed(new QPushButton("&Cancel"), "btnCancel");
    OKbtn->setDefault(true);
    bottom->addWidget(OKbtn);
    bottom->addWidget(btnCancel);
    v->addLayout(bottom);
    cmdPagingSearchApply->setEnabled(false);
    cmdPagingSearchClear->setEnabled(false);

    const auto criteriaChanged = [this] {
        readCriteria();
        if (search_.CanSearch())
            cmdPagingSearchApply->setEnabled(true);
    };
    for (QLineEdit* e : {txtDepartment, txtExtension, txtName})
        QObject::connect(e, &QLineEdit::textChanged, this, criteriaChanged);
    QObject::connect(cmbGroupLocations, &QComboBox::currentIndexChanged, this, criteriaChanged);
    cmbGroupLocations->installEventFilter(new EnterFilter(this, [this] {
        readCriteria();
        if (search_.CanSearch())
            runSearch();
    }));
    QObject::connect(cmdPagingSearchApply, &QPushButton::clicked, this, [this] {
        cmdPagingSearchClear->setEnabled(true);
        runSearch();
    });
    QObject::connect(cmdPagingSearchClear, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {txtDepartment, txtExtension, txtName})
            e->clear();
        cmbGroupLocations->setCurrentIndex(0);
        search_.Clear();
        cmdPagingSearchClear->setEnabled(false);
        states();
    });
    QObject::connect(UsedDevicesGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { states(); });
    QObject::connect(OKbtn, &QPushButton::clicked, this, [this] {
        search_.Add(UsedDevicesGrid->selectedRows());
        accept();
    });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    states();
}

TPagingSearchContacts::~TPagingSearchContacts() {
    UsedDevicesGrid->setTableModel(nullptr);
}

void TPagingSearchContacts::readCriteria() {
    search_.Name = TypedText(*txtName);
    search_.Extension = TypedText(*txtExtension);
    search_.Department = TypedText(*txtDepartment);
    search_.Region = std::max(0, cmbGroupLocations->currentIndex());
}

void TPagingSearchContacts::runSearch() {
    readCriteria();
    search_.Search();
    states();
}

void TPagingSearchContacts::states() {
    OKbtn->setEnabled(!UsedDevicesGrid->selectedRows().empty());
}

} // namespace admin
