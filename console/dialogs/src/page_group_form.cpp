/*
 * Lets the user pick one page group from a sorted list. SetEnvironment fills the list and must run
 * before the dialog is shown; each row keeps a raw pointer to its TPageGroup. OK, or a double
 * click that goes through the same button, accepts the dialog, after which the caller can read
 * SelectedGroup. The event filter keeps the OK button enabled only while a row is selected.
 */
#include "console/dialogs/page_group_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "console/dialogs/directory_dialog_host.h"
#include "console/model/console_log.h"
#include "console/model/message_boxes.h"
#include "console/model/paging.h"
#include "console/texts/message_text_globals.h"
#include "platform/ui_text.h"

namespace console {

namespace {
// Data role under which a row stores its TPageGroup pointer, written in SetEnvironment and read in
// SelectedGroup.
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kHelpGroups = 278;
} // namespace

TSelectPageGroupForm::TSelectPageGroupForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent), PageListView(new QTreeWidget(this)),
      PageButton(new QPushButton(QStringLiteral("&OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("&Cancel"), this)), host_(host) {
    setObjectName(QStringLiteral("SelectPageGroupForm"));
    setWindowTitle(QStringLiteral("Internal Page"));
    PageListView->setObjectName(QStringLiteral("PageListView"));
    PageListView->setHeaderLabels({QStringLiteral("Page Group")});
    PageListView->setColumnWidth(0, 205);
    PageListView->setRootIsDecorated(false);
    PageListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    PageListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageListView->setSortingEnabled(true);
    PageListView->sortByColumn(0, Qt::AscendingOrder);
    QPalette tip = PageListView->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    PageListView->setPalette(tip);
    PageButton->setObjectName(QStringLiteral("PageButton"));
    PageButton->setDefault(true);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // cancel.
    CancelButton->setAutoDefault(false);
    connect(PageButton, &QPushButton::clicked, this, [this] { PageButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (PageButton->isEnabled())
            PageButton->click();
    });
    // Both filters are needed: an item view gets mouse events on its viewport but key events on
    // the view itself.
    PageListView->viewport()->installEventFilter(this);
    PageListView->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PageButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageListView, 1);
    layout->addLayout(buttons);
    setFixedSize(225, 295);
}

// Adds side effects only and returns the base result, so the list still gets its events. The
// button is updated on release because the press has normally changed the selection by then.
bool TSelectPageGroupForm::eventFilter(QObject* watched, QEvent* event) {
    const bool result = QDialog::eventFilter(watched, event);
    if ((watched == PageListView->viewport() && event->type() == QEvent::MouseButtonRelease) ||
        (watched == PageListView && event->type() == QEvent::KeyRelease))
        PageListViewClick();
    if (watched == PageListView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1)
            host_.ShowHelp(kHelpGroups);
    }
    return result;
}

// The rows do not own the groups, so the groups must outlive every use of SelectedGroup. Null
// entries and objects of another type fail the cast and are skipped; a null list counts as empty.
void TSelectPageGroupForm::SetEnvironment(const TCustomSearchList* groups) {
    try {
        PageListView->clear();
        const int count = groups ? groups->Count() : 0;
        for (int i = 0; i < count; ++i) {
            auto* group = dynamic_cast<TPageGroup*>(groups->GetObject(i));
            if (group == nullptr)
                continue;
            auto* item = new QTreeWidgetItem(PageListView, {platform::ui::toQt(group->Name)});
            item->setData(0, kGroupRole, QVariant::fromValue(static_cast<void*>(group)));
        }
        if (PageListView->topLevelItemCount() == 0) {
            PageButton->setEnabled(false);
        } else {
            // Sorting is on, so row 0 is the first group by name, not the first in the list passed
            // in.
            PageListView->setCurrentItem(PageListView->topLevelItem(0));
            PageButton->setEnabled(true);
        }
        PageListView->setFocus();
        setProperty("HelpContext", kHelpGroups);
    } catch (const std::exception& e) {
        EXCEPTION("TPageForm.SetEnvironment", e.what());
    }
}

TPageGroup* TSelectPageGroupForm::SelectedGroup() const {
    const QList<QTreeWidgetItem*> selected = PageListView->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // The pointer was stored as void* from a TPageGroup*, so it must be cast back to exactly that
    // type.
    return static_cast<TPageGroup*>(selected.first()->data(0, kGroupRole).value<void*>());
}

void TSelectPageGroupForm::PageButtonClick() {
    try {
        // With nothing selected the dialog stays open. The message is skipped if no message box
        // service is set.
        if (PageListView->selectedItems().isEmpty()) {
            if (ConsoleMessageBoxes* boxes = consoleServices().messageBoxes)
                boxes->ShowInformation(strMUST_SPECIFY_PAGE_GROUP, mbOK);
            PageListView->setFocus();
            return;
        }
        accept();
    } catch (const std::exception& e) {
        EXCEPTION("TPageForm.PageButtonClick", e.what());
    }
}

void TSelectPageGroupForm::PageListViewClick() {
    PageButton->setEnabled(!PageListView->selectedItems().isEmpty());
}

} // namespace console
