/*
 * Lets the operator choose a page message and a recipient, then either pages directly or parks the
 * call and pages. SetEnvironment must run first: it fills the tree, picks the call in call_ and
 * puts the recipient in toTag_, which the group selection may later replace. Changes in the tree
 * or the memo end in SetButtonStates, which decides the enabled buttons and the default one. Both
 * send paths build their message with GetPageMessage and close the dialog only when the request
 * succeeds. The tree nodes carry bare pointers to messages owned elsewhere, so the message list
 * must outlive the tree's contents.
 */
#include "console/dialogs/paging_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "console/dialogs/directory_dialog_host.h"
#include "console/dialogs/page_group_form.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_objects.h"
#include "console/model/page_messages.h"
#include "console/model/paging.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "page_requests.h"
#include "platform/ui_text.h"

namespace console {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kMemoLength = 100;
constexpr int kHelpDialog = 250, kHelpPageNoCall = 251, kHelpPageCall = 252, kHelpPark = 253;
constexpr int kDefaultEditLength = 40;

using platform::ui::fromQt;
using platform::ui::toQt;

// A null node gives nullptr here, and the cast in nodeItem passes that on, so callers may hand
// over currentItem() without a check. nodeItem also gives nullptr for a message heading, which is
// how headings are told from items that can be sent.
TObject* nodeObject(const QTreeWidgetItem* node) {
    return node ? static_cast<TObject*>(node->data(0, kDataRole).value<void*>()) : nullptr;
}
TPageMessageItem* nodeItem(const QTreeWidgetItem* node) {
    return dynamic_cast<TPageMessageItem*>(nodeObject(node));
}

// The tree's nodes in their full order (children before the next sibling, expanded or not).
QTreeWidgetItem* nextNode(QTreeWidgetItem* node) {
    if (node->childCount() > 0)
        return node->child(0);
    // Climbs until some ancestor has a later sibling. With headings A (a1, a2) and B, a2 is the
    // last child, so the loop moves up to A and returns B. Running out of parents means the node
    // was the last one in the tree.
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        QTreeWidgetItem* parent = n->parent();
        QTreeWidget* tree = n->treeWidget();
        const int index = parent ? parent->indexOfChild(n) : tree->indexOfTopLevelItem(n);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}
QTreeWidgetItem* previousSibling(QTreeWidgetItem* node) {
    QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : node->treeWidget()->indexOfTopLevelItem(node);
    // Covers the first sibling (0) and a node that was not found (-1).
    if (index <= 0)
        return nullptr;
    return parent ? parent->child(index - 1) : node->treeWidget()->topLevelItem(index - 1);
}
QTreeWidgetItem* nextSibling(QTreeWidgetItem* node) {
    QTreeWidgetItem* parent = node->parent();
    QTreeWidget* tree = node->treeWidget();
    const int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index + 1 >= count)
        return nullptr;
    return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
}
// The mirror of nextNode: the deepest last descendant of the sibling before, or the parent for a
// first child. With headings A (a1, a2) and B, B gives a2, a1 gives A, and A gives nullptr.
QTreeWidgetItem* previousNode(QTreeWidgetItem* node) {
    QTreeWidgetItem* before = previousSibling(node);
    if (before == nullptr)
        return node->parent();
    while (before->childCount() > 0)
        before = before->child(before->childCount() - 1);
    return before;
}

// Falls back to 40 characters when the property list is absent, the property is unknown or its
// size is not positive, so an edit box does not end up with a limit of 0.
int propertySize(const char* name) {
    const TContactPropertiesList* properties = consoleContext().G_ContactPropertiesList.get();
    const TContactProperty* property = properties ? properties->FindProperty(name) : nullptr;
    return property && property->Size > 0 ? property->Size : kDefaultEditLength;
}

// Only the Base role is overwritten. The two roles it copies from stay as they were, so a widget
// can be switched back and forth any number of times.
void setTipColour(QWidget* widget, bool tip) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(tip ? QPalette::ToolTipBase : QPalette::Button));
    widget->setPalette(palette);
}
} // namespace

TPagingForm::TPagingForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent), ToEdit(new QLineEdit(this)),
      SelectGroupButton(new QPushButton(QStringLiteral("&Select Group"), this)),
      PageMessageGroupBox(new QGroupBox(QStringLiteral(" Page Message "), this)),
      NameEdit(new QLineEdit(PageMessageGroupBox)), CompanyEdit(new QLineEdit(PageMessageGroupBox)),
      UrgentCheckBox(new QCheckBox(QStringLiteral("URGENT!"), PageMessageGroupBox)),
      MessagesTreeView(new QTreeWidget(PageMessageGroupBox)),
      FreeFormatMsgMemo(new QPlainTextEdit(PageMessageGroupBox)),
      ParkButton(new QPushButton(QStringLiteral("&Park/Page"), this)),
      PageButton(new QPushButton(QStringLiteral("P&age"), this)),
      CancelButton(new QPushButton(QStringLiteral("&Cancel"), this)), host_(host) {
    // While this is set, resizeEvent leaves the settings alone, so the sizes tried during
    // construction cannot overwrite the operator's stored size before it is read below.
    creating_ = true;
    setObjectName(QStringLiteral("PagingForm"));
    setSizeGripEnabled(true);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    ToEdit->setReadOnly(true);
    setTipColour(ToEdit, false);
    SelectGroupButton->setObjectName(QStringLiteral("SelectGroupButton"));
    PageMessageGroupBox->setObjectName(QStringLiteral("PageMessageGroupBox"));
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    CompanyEdit->setObjectName(QStringLiteral("CompanyEdit"));
    setTipColour(NameEdit, true);
    setTipColour(CompanyEdit, true);
    UrgentCheckBox->setObjectName(QStringLiteral("UrgentCheckBox"));
    MessagesTreeView->setObjectName(QStringLiteral("MessagesTreeView"));
    MessagesTreeView->setHeaderHidden(true);
    MessagesTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTipColour(MessagesTreeView, true);
    FreeFormatMsgMemo->setObjectName(QStringLiteral("FreeFormatMsgMemo"));
    FreeFormatMsgMemo->setTabChangesFocus(true);
    FreeFormatMsgMemo->setFixedHeight(48);
    FreeFormatMsgMemo->setEnabled(false);
    setTipColour(FreeFormatMsgMemo, false);
    ParkButton->setObjectName(QStringLiteral("ParkButton"));
    PageButton->setObjectName(QStringLiteral("PageButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Push buttons in a dialog are auto-default by themselves and would take over the default role
    // on getting the focus. SetButtonStates assigns that role, and treeDoubleClick relies on it.
    for (QPushButton* b : {SelectGroupButton, ParkButton, PageButton, CancelButton})
        b->setAutoDefault(false);

    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("To:"), this));
    to->addWidget(ToEdit, 1);
    to->addWidget(SelectGroupButton);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Name:"), PageMessageGroupBox), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Company:"), PageMessageGroupBox), 1, 0);
    fields->addWidget(CompanyEdit, 1, 1);
    auto* group = new QVBoxLayout(PageMessageGroupBox);
    group->addLayout(fields);
    group->addWidget(UrgentCheckBox);
    group->addWidget(MessagesTreeView, 1);
    group->addWidget(new QLabel(QStringLiteral(" Free Format Message "), PageMessageGroupBox));
    group->addWidget(FreeFormatMsgMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ParkButton);
    buttons->addWidget(PageButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(to);
    layout->addWidget(PageMessageGroupBox, 1);
    layout->addLayout(buttons);
    setTabOrder(ToEdit, SelectGroupButton);
    setTabOrder(SelectGroupButton, NameEdit);
    setTabOrder(NameEdit, CompanyEdit);
    setTabOrder(CompanyEdit, UrgentCheckBox);
    setTabOrder(UrgentCheckBox, MessagesTreeView);
    setTabOrder(MessagesTreeView, FreeFormatMsgMemo);
    setTabOrder(FreeFormatMsgMemo, ParkButton);
    setTabOrder(ParkButton, PageButton);
    setTabOrder(PageButton, CancelButton);

    connect(PageButton, &QPushButton::clicked, this, [this] { PageButtonClick(); });
    connect(ParkButton, &QPushButton::clicked, this, [this] { ParkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CloseWith(ModalResult::mrCancel); });
    connect(SelectGroupButton, &QPushButton::clicked, this, [this] { SelectGroupButtonClick(); });
    connect(MessagesTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { treeChanged(node); });
    connect(MessagesTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { treeDoubleClick(); });
    connect(FreeFormatMsgMemo, &QPlainTextEdit::textChanged, this, [this] { memoChanged(); });
    // Two filters are needed because keys arrive at the tree itself, while mouse events arrive at
    // its viewport.
    MessagesTreeView->installEventFilter(this);
    MessagesTreeView->viewport()->installEventFilter(this);

    // The three buttons side by side, with the margins around the group box, at the least.
    const QMargins margins = layout->contentsMargins();
    minimumWidth_ = ParkButton->sizeHint().width() + PageButton->sizeHint().width() +
                    CancelButton->sizeHint().width() + 2 * buttons->spacing() + margins.left() +
                    margins.right();
    // However narrow the buttons turn out in the current font and style, the form keeps at least
    // 300 pixels.
    minimumWidth_ = std::max(minimumWidth_, 300);
    setMinimumSize(minimumWidth_, minimumHeight_);
    resize(345, 562);
    const TRegistryObject& settings = consoleSettings();
    int height = 562, width = 345;
    // A stored size of 0 means that none has been saved, and the 345 by 562 default stands. Height
    // and width are judged separately.
    if (settings.PageFormHeight != 0) {
        GP_LogFields(
            {"TPagingForm.FormCreate", "Page Form Height:" + std::to_string(settings.PageFormHeight)});
        height = settings.PageFormHeight;
    }
    if (settings.PageFormWidth != 0) {
        GP_LogFields({"TPagingForm.FormCreate", "Page Form Width:" + std::to_string(settings.PageFormWidth)});
        width = settings.PageFormWidth;
    }
    // A stored size below the minimum is raised to it: a saved width of 200 opens at
    // minimumWidth_, which is at least 300.
    resize(std::max(width, minimumWidth_), std::max(height, minimumHeight_));
    setProperty("HelpContext", kHelpDialog);
    creating_ = false;
}

TPagingForm::~TPagingForm() = default;

// Puts each new size into the settings object, from where the constructor takes it the next time
// the form is built. Without a settings object the size is simply not kept.
void TPagingForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (creating_)
        return;
    if (TRegistryObject* settings = consoleContext().G_Operator_Registry.get()) {
        settings->PageFormHeight = height();
        settings->PageFormWidth = width();
        GP_LogFields({"TPagingForm.WMGetMinMaxInfo", "Page Form Size", "Height:" + std::to_string(height()),
                      "Width:" + std::to_string(width())});
    }
}

void TPagingForm::SetEnvironment(TCallDisplayObject* line, TObject* target, bool groupPage) {
    constexpr const char* kName = "TPagingForm.SetEnvironment";
    try {
        TConsoleContext& context = consoleContext();
        call_ = nullptr;
        if (line) {
            NameEdit->setText(toQt(line->ContactName));
            CompanyEdit->setText(toQt(line->CompanyText));
            call_ = line->Call;
        }
        // The held call of a consultation takes precedence over the line's own call, because it is
        // the caller on hold who is to be parked or paged about. The name and company still come
        // from the line.
        if (context.CallEvents && context.CallEvents->HeldConsultationCall)
            call_ = context.CallEvents->HeldConsultationCall;
        // Setting the limit also cuts text that is already in the box, so the order after setText
        // does no harm. Text set later, from the page reply, is held to the same limit.
        NameEdit->setMaxLength(propertySize("FULL_NAME"));
        CompanyEdit->setMaxLength(propertySize("COMPANY_NAME"));

        // Only borrowed from the call. It is read here, before call_ may be dropped further down,
        // so a reply still fills the form in that case.
        const TXMLMsgResponse* reply = call_ && call_->PageReply ? call_->PageReply.get() : nullptr;
        FreeFormatMsgMemo->clear();
        MessagesTreeView->clear();
        QTreeWidgetItem* selected = nullptr;
        if (const TPageMessageList* messages = context.G_PageMessageList.get())
            for (int i = 0; i < messages->Count(); ++i) {
                TPageMessage* message = messages->InOrder(i);
                if (message == nullptr)
                    continue;
                auto* node = new QTreeWidgetItem(MessagesTreeView, {toQt(message->DisplayName)});
                node->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(message)));
                for (int j = 0; j < message->Items.Count(); ++j) {
                    TPageMessageItem* item = message->Items.InOrder(j);
                    if (item == nullptr)
                        continue;
                    auto* child = new QTreeWidgetItem(node, {toQt(item->DisplayName)});
                    child->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(item)));
                    // The first item whose reference matches the reply wins; later matches are
                    // ignored. An empty reference in the reply selects nothing, so items without a
                    // reference are not matched by accident.
                    if (selected == nullptr && reply && !reply->ItemRef.empty() &&
                        item->ItemRef == reply->ItemRef) {
                        selected = child;
                        node->setExpanded(true);
                        if (item->FreeText)
                            FreeFormatMsgMemo->setPlainText(toQt(GP_Trim(reply->ClientData)));
                    }
                }
                if (message->AutoOpen)
                    node->setExpanded(true);
            }
        // Selected only after the loop, when the tree is complete. The change signal runs
        // treeChanged, which enables the memo if the item takes free text; the memo's text was
        // already set in the loop.
        if (selected)
            MessagesTreeView->setCurrentItem(selected);
        if (reply) {
            UrgentCheckBox->setChecked(GP_Trim(reply->MsgLine1) == strURGENT_TEXT);
            if (!GP_Trim(reply->MsgLine2).empty())
                NameEdit->setText(toQt(reply->MsgLine2));
            if (!GP_Trim(reply->MsgLine3).empty())
                CompanyEdit->setText(toQt(reply->MsgLine3));
        }
        NameEdit->setFocus();
        setWindowTitle(toQt(groupPage ? strPAGING_GROUP : strPAGING_INDIVIDUAL));

        target_ = target;
        // toTag_ is the recipient that the send methods use. It starts as the given target and
        // changes when the operator selects a group.
        toTag_ = target;
        if (auto* entry = dynamic_cast<TCustomDisplayObject*>(target))
            ToEdit->setText(toQt(entry->GetName() + " (" + entry->GetNumber() + ")"));
        else if (auto* pageGroup = dynamic_cast<TPageGroup*>(target))
            ToEdit->setText(toQt(pageGroup->Name));
        else
            ToEdit->clear();

        // Without a match from a reply, the selection falls on the first item of an open first
        // message, or on the heading if that message is closed. A heading cannot be sent, so both
        // buttons then stay disabled until an item is chosen.
        if (MessagesTreeView->topLevelItemCount() > 0 && MessagesTreeView->currentItem() == nullptr) {
            QTreeWidgetItem* first = MessagesTreeView->topLevelItem(0);
            MessagesTreeView->setCurrentItem(first->isExpanded() && first->childCount() > 0 ? first->child(0)
                                                                                            : first);
        }
        // A call that is itself a paging call is not offered for parking, and a page sent from
        // here then goes out with call ID 0.
        if (call_ && call_->CallInstance == kCallInstancePaging)
            call_ = nullptr;
        ParkButton->setVisible(call_ != nullptr && !ServiceQueueRef().empty());
        // Must follow setVisible above, since the state of the park button depends on whether it
        // is shown.
        SetButtonStates();
        ParkButton->setProperty("HelpContext", kHelpPark);
        PageButton->setProperty("HelpContext", call_ ? kHelpPageCall : kHelpPageNoCall);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// Turns the selected item and the fields into a new message owned by the caller. A heading or no
// selection gives nullptr; an item without a parent message gets a timeout of -1.
std::unique_ptr<TXMLMsgPage> TPagingForm::GetPageMessage(QTreeWidgetItem* node) const {
    const TPageMessageItem* item = nodeItem(node);
    if (item == nullptr)
        return nullptr;
    auto page = std::make_unique<TXMLMsgPage>();
    page->ItemRef = item->ItemRef;
    page->Priority = item->Priority;
    page->TimeOut = item->Message ? item->Message->Timeout : -1;
    page->Urgent = UrgentCheckBox->isChecked();
    if (page->Urgent)
        page->MsgLine1 = strURGENT_TEXT;
    page->MsgLine2 = GP_Trim(fromQt(NameEdit->text()));
    page->MsgLine3 = GP_Trim(fromQt(CompanyEdit->text()));
    page->MsgLine4 = GP_Trim(item->DefaultContent);
    const std::string memo = fromQt(FreeFormatMsgMemo->toPlainText());
    if (item->FreeText && !GP_Trim(memo).empty()) {
        page->ClientData = memo;
        if (!page->MsgLine4.empty())
            page->MsgLine4 += " - ";
        page->MsgLine4 += memo;
    }
    return page;
}

void TPagingForm::PageButtonClick() {
    constexpr const char* kName = "TPagingForm.PageButtonClick";
    try {
        // Stays 0 when the page does not concern a call.
        int32_t callID = 0;
        if (call_) {
            if (call_->PageReply)
                call_->PageReply->Clear();
            callID = call_->IPCallID;
        }
        if (toTag_ == nullptr) {
            GP_LogFields({"TPagingForm.PerformPage", "No paging recipient available."});
            return;
        }
        std::unique_ptr<TXMLMsgPage> message = GetPageMessage(MessagesTreeView->currentItem());
        if (!message || !message->HasContent()) {
            GP_LogFields({kName, "No paging message."});
            return;
        }
        // A page group fills only the group reference and a directory entry only the extension, so
        // at most one of the two is set.
        std::string extension, group;
        if (auto* pageGroup = dynamic_cast<TPageGroup*>(toTag_))
            group = pageGroup->GroupRef;
        else if (auto* entry = dynamic_cast<TCustomDisplayObject*>(toTag_))
            extension = entry->GetNumber();
        GP_LogFields({kName, "GP_SendXMLMessage"});
        // On failure the dialog stays open with its contents, and the operator can try again or
        // cancel.
        if (GP_SendXMLMessage(message.get(), "", extension, group, callID))
            CloseWith(ModalResult::mrOk);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPagingForm::ParkButtonClick() {
    constexpr const char* kName = "TPagingForm.ParkButtonClick";
    try {
        if (call_ == nullptr) {
            GP_LogFields({kName, "No call object"});
            return;
        }
        if (toTag_ == nullptr) {
            GP_LogFields({kName, "No paging recipient available"});
            return;
        }
        // Checked before the message is built: with an item selected GetPageMessage does not
        // return nullptr, so the result can be used below without another test.
        if (nodeItem(MessagesTreeView->currentItem()) == nullptr) {
            GP_LogFields({kName, "No message item selected."});
            return;
        }
        std::unique_ptr<TXMLMsgPage> message = GetPageMessage(MessagesTreeView->currentItem());
        if (!message->HasContent()) {
            GP_LogFields({kName, "No paging message."});
            return;
        }
        std::string extension, group, name;
        if (auto* pageGroup = dynamic_cast<TPageGroup*>(toTag_)) {
            group = pageGroup->GroupRef;
            name = pageGroup->Name;
        } else if (auto* entry = dynamic_cast<TCustomDisplayObject*>(toTag_)) {
            extension = entry->GetNumber();
            name = entry->GetName();
        }
        if (TCallObject* held = consultationHeldCall()) {
            // The consultation call goes first; the park follows once the held call is back.
            held->AutoRetrieve = true;
            held->PerformParkNPage() = true;
            held->PageForExt = extension;
            held->PageForGroup = group;
            held->CallForName = name;
            // A copy, because the local message is gone when this method returns while the held
            // call still needs it. All the details are stored before the clear request, so they
            // are in place by the time the held call returns.
            held->PageMessage = std::make_unique<TXMLMsgPage>(*message);
            // Closing here means only that the clear request was accepted; the park and the page
            // are still to come.
            if (clearConsultationCall(kName, *held) == 0)
                CloseWith(ModalResult::mrOk);
            return;
        }
        GP_LogFields({kName, "GP_ParkForPage"});
        // No consultation is running, so the call can be parked at once.
        if (GP_ParkForPage(message.get(), extension, group, name, *call_, false))
            CloseWith(ModalResult::mrOk);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void TPagingForm::SelectGroupButtonClick() {
    constexpr const char* kName = "TPagingForm.SelectGroupButtonClick";
    try {
        TConsoleContext& context = consoleContext();
        // The region comes from the current recipient, either the entry's own or that of the
        // group's location. After a group has been selected, opening the selection again therefore
        // starts from that group's region.
        std::string region;
        if (auto* entry = dynamic_cast<TCustomDisplayObject*>(toTag_))
            region = entry->GetRegionRef();
        else if (auto* pageGroup = dynamic_cast<TPageGroup*>(toTag_); pageGroup && pageGroup->Location())
            region = pageGroup->Location()->RegionRef;
        const TCustomSearchList* groups = nullptr;
        if (context.G_RegionList)
            if (const TPageLocation* location = context.G_RegionList->Find(region))
                groups = &location->Items;
        // The console's own groups replace the region's when the setting demands it, when the
        // region is unknown or when it has no groups.
        if (consoleSettings().AlwaysUseZarazeriPageGroups || groups == nullptr || groups->Count() == 0)
            groups = context.G_ConsolePageGroupList.get();
        TSelectPageGroupForm choice(host_, this);
        choice.SetEnvironment(groups);
        // A cancelled selection, or one closed without a group, leaves the title, the text and the
        // recipient as they were.
        if (choice.exec() != QDialog::Rejected)
            if (TPageGroup* chosen = choice.SelectedGroup()) {
                setWindowTitle(toQt(strPAGING_GROUP));
                ToEdit->setText(toQt(chosen->Name));
                toTag_ = chosen;
            }
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

// Both buttons need a selected item with something to say. An item with no default content and an
// empty memo disables them; the first visible character typed into the memo enables them.
void TPagingForm::SetButtonStates() {
    try {
        const TPageMessageItem* item = nodeItem(MessagesTreeView->currentItem());
        bool canSend = false;
        if (item) {
            // The two texts are joined only to test for emptiness. The memo counts only while
            // enabled, since it may still hold text typed for another item.
            std::string text =
                FreeFormatMsgMemo->isEnabled() ? GP_Trim(fromQt(FreeFormatMsgMemo->toPlainText())) : "";
            text += GP_Trim(item->DefaultContent);
            canSend = !text.empty();
        }
        // isVisibleTo is used rather than isVisible because this also runs before the dialog is
        // shown, when isVisible would be false for a button that is going to appear.
        ParkButton->setEnabled(canSend && ParkButton->isVisibleTo(this));
        PageButton->setEnabled(canSend);
        // Parking is the default whenever it is possible, and paging takes its place otherwise. At
        // most one button is the default, and it is the one a double click in the tree presses.
        ParkButton->setDefault(ParkButton->isEnabled());
        PageButton->setDefault(PageButton->isEnabled() && !ParkButton->isDefault());
    } catch (const std::exception& e) {
        EXCEPTION("TPagingForm.SetButtonStates", e.what());
    }
}

// Opens the memo for items that take free text and closes it for the others and for headings. The
// text is kept, so moving away and back does not lose what was typed.
void TPagingForm::treeChanged(QTreeWidgetItem* node) {
    const TPageMessageItem* item = nodeItem(node);
    if (item && item->FreeText) {
        FreeFormatMsgMemo->setEnabled(true);
        setTipColour(FreeFormatMsgMemo, true);
    } else if (FreeFormatMsgMemo->isEnabled()) {
        FreeFormatMsgMemo->setEnabled(false);
        setTipColour(FreeFormatMsgMemo, false);
    }
    // Comes last because it reads whether the memo is enabled.
    SetButtonStates();
}

void TPagingForm::treeDoubleClick() {
    if (ParkButton->isEnabled() && ParkButton->isDefault())
        ParkButton->click();
    else if (PageButton->isEnabled() && PageButton->isDefault())
        PageButton->click();
}

void TPagingForm::memoChanged() {
    // At most 100 characters on one line.
    QString text = FreeFormatMsgMemo->toPlainText();
    QString fixed = text;
    // Line breaks are dropped, not turned into blanks: pasting "ab" and "cd" on two lines gives
    // "abcd". They go before the cut, so they do not use up any of the 100 characters.
    fixed.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    fixed.truncate(kMemoLength);
    if (fixed != text) {
        // Without the blocker, setPlainText would emit textChanged and enter this method again.
        // Replacing the text also sends the cursor to the start, hence the move to the end.
        QSignalBlocker block(FreeFormatMsgMemo);
        FreeFormatMsgMemo->setPlainText(fixed);
        QTextCursor cursor = FreeFormatMsgMemo->textCursor();
        cursor.movePosition(QTextCursor::End);
        FreeFormatMsgMemo->setTextCursor(cursor);
    }
    SetButtonStates();
}

// Lets Tab and Shift+Tab step through the messages before leaving the tree. True means that the
// key has been used here; false lets the usual focus change happen. Open headings are passed over
// in favour of their items.
bool TPagingForm::treeTab(bool back) {
    QTreeWidgetItem* selected = MessagesTreeView->currentItem();
    if (selected == nullptr)
        return false;
    if (back) {
        QTreeWidgetItem* before = previousNode(selected);
        // Nothing worth stopping at lies before this node, so Shift+Tab leaves the tree. With an
        // open first heading A (a1, a2), that happens on a1, whose predecessor is A itself.
        if (before == nullptr || before == MessagesTreeView->topLevelItem(0))
            return false;
        // For open headings A (a1, a2) and B (b1), going back from b1 finds B, which has children,
        // so the step goes on to the sibling A and from there to its last item a2. If A is closed,
        // the step stops on A.
        QTreeWidgetItem* candidate = selected->childCount() == 0 ? before : selected;
        if (candidate->childCount() > 0) {
            candidate = previousSibling(candidate);
            if (candidate && candidate->isExpanded() && candidate->childCount() > 0)
                candidate = candidate->child(candidate->childCount() - 1);
        }
        if (candidate)
            MessagesTreeView->setCurrentItem(candidate);
        return true;
    }
    if (nextNode(selected) == nullptr)
        return false;
    // A closed heading is stepped over with its hidden items, while an open one leads into them.
    QTreeWidgetItem* next =
        selected->childCount() == 0 || selected->isExpanded() ? nextNode(selected) : nextSibling(selected);
    // Going forward from a2 to an open heading B lands on b1, its first item; a closed B is
    // selected itself.
    if (next && next->isExpanded() && next->childCount() > 0)
        next = next->child(0);
    if (next)
        MessagesTreeView->setCurrentItem(next);
    return true;
}

// Handles Tab, Space and mouse clicks for the tree. Exceptions are caught here because they must
// not pass through Qt's event dispatch.
bool TPagingForm::eventFilter(QObject* watched, QEvent* event) {
    try {
        if (watched == MessagesTreeView && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // Shift+Tab usually arrives as Backtab, but a Tab with the Shift modifier is
                // treated alike.
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                if (treeTab(back))
                    return true;
            }
        }
        const bool freeItemSelected = [this] {
            const TPageMessageItem* item = nodeItem(MessagesTreeView->currentItem());
            return item && item->FreeText;
        }();
        // Space on a free text item moves the focus to the memo. The move waits for the key
        // release and then for the event loop, so the tree has finished with the key first. With
        // the memo as context object, the call is dropped if the memo no longer exists.
        if (watched == MessagesTreeView && event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && freeItemSelected)
            QTimer::singleShot(0, FreeFormatMsgMemo, [memo = FreeFormatMsgMemo] { memo->setFocus(); });
        // By the time the button is released, the press has already moved the selection, so
        // freeItemSelected describes the clicked item.
        if (watched == MessagesTreeView->viewport() && event->type() == QEvent::MouseButtonRelease) {
            if (freeItemSelected)
                QTimer::singleShot(0, FreeFormatMsgMemo, [memo = FreeFormatMsgMemo] { memo->setFocus(); });
            SetButtonStates();
        }
    } catch (const std::exception& e) {
        EXCEPTION("TPagingForm.NewTreeViewWndProc", e.what());
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace console
