#include "console/dialogs/status_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "console/agent/qdx_agent.h"
#include "console/dialogs/directory_frame.h"
#include "console/dialogs/presence_frames.h"
#include "console/model/call_events.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"
#include "console/model/shared_pictures.h"
#include "console/texts/message_text_globals.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::toQt;

constexpr int kNavigationLineHeight = 25;
constexpr int kCallLineHeight = 16;
constexpr int kMessageLineHeight = 18;

std::string callStateText(int32_t state) {
    switch (state) {
    case 2:
        return strOFFHOOK_CAPTION;
    case 3:
        return strDS_RINGING;
    case 4:
        return strDS_CALLING;
    case 5:
        return strDS_TALKING;
    case 10:
        return strDS_HELD;
    case 11:
        return strFAIL_CAPTION;
    default:
        return {};
    }
}

const TSharedPicture* messagePicture(const TMessageDeviceSnapShot& m) {
    const bool queued = m.CallID != -1;
    const int index = m.MessageFlag ? (queued ? 5 : 6) : (queued ? 3 : 4);
    return SharedPicture(ImageList::HeldImageList, index);
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The calls list's lines: the state picture and the name in the first column, the numbers with
// the calling or called number coloured by the call's side and kind.
class TStatusForm::CallsDelegate : public QStyledItemDelegate {
public:
    explicit CallsDelegate(TStatusForm& form) : QStyledItemDelegate(&form), form_(form) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kCallLineHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        try {
            const TCallDeviceSnapShot* call = form_.CallLine(index.row());
            if (!call)
                return;
            const platform::ui::ReportView& list = *form_.CallsListView;
            const bool selected = option.state & QStyle::State_Selected;
            const TEntryColours colours = EntryColours(list, selected, list.hasFocus());
            const std::string text = list.cell(index.row(), index.column());
            const QRect& r = option.rect;
            painter->save();
            painter->setPen(colours.text);
            if (index.column() == 0) {
                painter->fillRect(r, colours.back);
                const QPixmap picture = form_.host_.Picture(form_.CallPicture(call->State));
                if (!picture.isNull())
                    painter->drawPixmap(r.left() + 2, r.top(), picture);
                DrawCutText(*painter, QRect(r.left() + 20, r.top(), r.width() - 26, r.height()), text);
            } else {
                painter->fillRect(r, colours.back);
                if (!text.empty()) {
                    const bool caller = index.column() == 1 && call->Origin == 1;
                    const bool callee = index.column() == 2 && call->Origin == 2;
                    if (caller || callee) {
                        const QColor back = call->CallType == 1
                                                ? QColor(Qt::blue)
                                                : (caller ? QColor(Qt::red) : QColor(0, 0x80, 0));
                        painter->fillRect(r, back);
                        painter->setPen(Qt::white);
                    }
                    DrawCutText(*painter, r.adjusted(6, 0, -6, 0), text);
                }
            }
            painter->restore();
        } catch (const std::exception& e) {
            EXCEPTION("TStatusForm.CallsListViewDrawItem", e.what());
        }
    }

private:
    TStatusForm& form_;
};

TStatusForm::TStatusForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent), ButtonsListView(new platform::ui::ListBox("ButtonsListView", this)),
      BaseGroupBox(new QGroupBox(this)), BasePanel(new QWidget(BaseGroupBox)),
      CallsBasePanel(new QWidget(BasePanel)),
      CallsListView(new platform::ui::ReportView("CallsListView", CallsBasePanel)),
      MessagesBasePanel(new QWidget(BasePanel)),
      MessagesListBox(new platform::ui::ListBox("MessagesListBox", MessagesBasePanel)),
      MessageMemo(new QPlainTextEdit(MessagesBasePanel)),
      PresenceStatusROFrame(new TPresenceStatusROFrame(host, BasePanel)),
      PresenceStatusAmendFrame(new TPresenceStatusAmendFrame(host, BasePanel)),
      PresenceEditButton(button("PresenceEditButton", "&Edit", PresenceStatusROFrame)),
      PresenceApplyButton(button("PresenceApplyButton", "&Apply", PresenceStatusAmendFrame)),
      PresenceCancelButton(button("PresenceCancelButton", "&Cancel", PresenceStatusAmendFrame)),
      CloseButton(button("CloseButton", "&OK", this)), Button1(button("Button1", "&Help", this)),
      Actions(new platform::ui::ActionList(this)),
      AnswerAction(
          Actions->add("AnswerAction", "Answer", [this](platform::ui::Action&) { AnswerActionExecute(); })),
      ReclaimMsgAction(Actions->add("ReclaimMsgAction", "Reclaim",
                                    [this](platform::ui::Action&) { ReclaimMsgActionExecute(); })),
      host_(host) {
    platform::Locker creating(lock_);
    setObjectName(QStringLiteral("StatusForm"));
    BaseGroupBox->setObjectName(QStringLiteral("BaseGroupBox"));
    BasePanel->setObjectName(QStringLiteral("BasePanel"));
    CallsBasePanel->setObjectName(QStringLiteral("CallsBasePanel"));
    MessagesBasePanel->setObjectName(QStringLiteral("MessagesBasePanel"));
    MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
    AnswerAction->setHint("Answer Call");
    AnswerAction->setImageIndex(0);
    ReclaimMsgAction->setHint("Reclaim Message");
    ReclaimMsgAction->setImageIndex(0);

    // Navigation: calls, messages and, when the server offers presence, presence.
    ButtonsListView->setListStyle(platform::ui::ListBoxStyle::OwnerDrawFixed);
    ButtonsListView->setItemHeight(kNavigationLineHeight);
    ButtonsListView->setFixedWidth(120);
    ButtonsListView->onDrawItem = [this](QPainter& p, int row, const QRect& r, platform::ui::ListItemState) {
        DrawNavigationLine(p, row, r);
    };
    navigation_.push_back({spCalls, strCALLS_TEXT, CallsBasePanel});
    navigation_.push_back({spMessages, strMESSAGES_TEXT, MessagesBasePanel});
    const TConsoleContext* context = currentConsoleContext();
    if (context && context->G_LocalEnvironment && context->G_LocalEnvironment->PresenceAvailable())
        navigation_.push_back({spPresence, strPRESENCE_TEXT, PresenceStatusROFrame});
    for (const NavigationEntry& n : navigation_) {
        captions_.push_back(n.base);
        ButtonsListView->addItem(n.base);
    }
    connect(ButtonsListView, &QListWidget::currentRowChanged, this,
            [this](int row) { ButtonsListViewChange(row); });

    // The calls panel.
    auto* callsBar = new QToolBar(CallsBasePanel);
    callsBar->setObjectName(QStringLiteral("ActionToolBar2"));
    callsBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    callsBar->addAction(AnswerAction);
    CallsListView->setColumns(
        {{strNAME_TEXT, 100}, {strCLI_TEXT, 100}, {strDDI_TEXT, 100}, {strSTATUS_TEXT, 100}});
    CallsListView->header()->setStretchLastSection(true);
    CallsListView->setItemDelegate(new CallsDelegate(*this));
    CallsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CallsListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    CallsListView->addAction(AnswerAction);
    CallsListView->onSelectionChanging = [this](int, int to) { return updating_ || to >= 0; };
    CallsListView->onSelectionChanged = [this](int) { SetButtonStates(); };
    CallsListView->onDoubleClick = [this](int) {
        if (CallsListView->selectedRow() >= 0 && AnswerAction->isEnabled())
            AnswerAction->execute();
    };
    auto* calls = new QVBoxLayout(CallsBasePanel);
    calls->setContentsMargins(0, 0, 0, 0);
    calls->addWidget(callsBar);
    calls->addWidget(CallsListView);

    // The messages panel.
    auto* messagesBar = new QToolBar(MessagesBasePanel);
    messagesBar->setObjectName(QStringLiteral("ActionToolBar1"));
    messagesBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    messagesBar->addAction(ReclaimMsgAction);
    MessagesListBox->setListStyle(platform::ui::ListBoxStyle::OwnerDrawFixed);
    MessagesListBox->setItemHeight(kMessageLineHeight);
    MessagesListBox->onDrawItem = [this](QPainter& p, int row, const QRect& r, platform::ui::ListItemState) {
        DrawMessageLine(p, row, r);
    };
    MessagesListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    MessagesListBox->addAction(ReclaimMsgAction);
    MessagesListBox->onDoubleClick = [this](int) {
        if (MessagesListBox->itemIndex() >= 0 && ReclaimMsgAction->isEnabled())
            ReclaimMsgAction->execute();
    };
    connect(MessagesListBox, &QListWidget::currentRowChanged, this, [this](int) { MessagesListBoxClick(); });
    for (QWidget* list : {static_cast<QWidget*>(CallsListView), static_cast<QWidget*>(MessagesListBox)}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        list->setPalette(palette);
    }
    MessageMemo->setReadOnly(true);
    MessageMemo->setContextMenuPolicy(Qt::NoContextMenu);
    auto* splitter = new QSplitter(Qt::Vertical, MessagesBasePanel);
    splitter->setObjectName(QStringLiteral("MessagesSplitter"));
    splitter->addWidget(MessagesListBox);
    splitter->addWidget(MessageMemo);
    auto* messages = new QVBoxLayout(MessagesBasePanel);
    messages->setContentsMargins(0, 0, 0, 0);
    messages->addWidget(messagesBar);
    messages->addWidget(splitter);

    // The presence panel: Edit at the read-only frame's bottom left, Apply and Cancel at the
    // editing frame's bottom right.
    PresenceStatusROFrame->ButtonRow->addWidget(PresenceEditButton);
    PresenceStatusROFrame->ButtonRow->addStretch();
    PresenceStatusAmendFrame->ButtonRow->addStretch();
    PresenceStatusAmendFrame->ButtonRow->addWidget(PresenceApplyButton);
    PresenceStatusAmendFrame->ButtonRow->addWidget(PresenceCancelButton);
    PresenceEditButton->setVisible(consoleSettings().AllowPresenceStatusAmendments);
    connect(PresenceEditButton, &QPushButton::clicked, this, [this] { PresenceEditButtonClick(); });
    connect(PresenceApplyButton, &QPushButton::clicked, this, [this] { PresenceApplyButtonClick(); });
    connect(PresenceCancelButton, &QPushButton::clicked, this, [this] { PresenceCancelButtonClick(); });
    PresenceStatusAmendFrame->onChange = [this] {
        PresenceApplyButton->setEnabled(true);
        PresenceAmendChange();
    };

    auto* panels = new QVBoxLayout(BasePanel);
    panels->setContentsMargins(0, 0, 0, 0);
    for (QWidget* panel : {CallsBasePanel, MessagesBasePanel, static_cast<QWidget*>(PresenceStatusROFrame),
                           static_cast<QWidget*>(PresenceStatusAmendFrame)}) {
        panels->addWidget(panel);
        panel->hide();
    }
    auto* group = new QVBoxLayout(BaseGroupBox);
    group->addWidget(BasePanel);
    auto* body = new QHBoxLayout;
    body->addWidget(ButtonsListView);
    body->addWidget(BaseGroupBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseWith(ModalResult::mrOk); });
    connect(Button1, &QPushButton::clicked, this, [this] { host_.ShowHelp(266); });
    resize(640, 380);
    SetHelpJumps();
    SetButtonStates();
}

TStatusForm::~TStatusForm() = default;

void TStatusForm::SetHelpJumps() {
    CallsBasePanel->setProperty("HelpContext", 267);
    MessagesBasePanel->setProperty("HelpContext", 272);
    PresenceStatusROFrame->setProperty("HelpContext", 342);
    PresenceStatusAmendFrame->setProperty("HelpContext", 342);
}

void TStatusForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    updating_ = false;
}

int TStatusForm::NavigationRow(TStatusPage page) const {
    for (size_t i = 0; i < navigation_.size(); ++i)
        if (navigation_[i].page == page)
            return static_cast<int>(i);
    return -1;
}

std::string TStatusForm::NavigationCaption(TStatusPage page) const {
    const int row = NavigationRow(page);
    return row < 0 ? std::string() : captions_[static_cast<size_t>(row)];
}

void TStatusForm::RemoveNavigation(TStatusPage page) {
    const int row = NavigationRow(page);
    if (row < 0)
        return;
    // The panel shown stays, even when its entry goes.
    const QSignalBlocker quiet(ButtonsListView);
    navigation_.erase(navigation_.begin() + row);
    captions_.erase(captions_.begin() + row);
    ButtonsListView->deleteItem(row);
}

TCallDeviceSnapShot* TStatusForm::CallLine(int row) const {
    return static_cast<TCallDeviceSnapShot*>(CallsListView->rowObject(row));
}

TMessageDeviceSnapShot* TStatusForm::MessageLine(int row) const {
    return row >= 0 && row < MessagesListBox->count()
               ? MessagesListBox->itemObjectAs<TMessageDeviceSnapShot>(row)
               : nullptr;
}

const TSharedPicture* TStatusForm::CallPicture(int32_t state) const {
    switch (state) {
    case 2:
        return SharedPicture(ImageList::IntCallStateImageList, 1);
    case 3:
        return SharedPicture(ImageList::IntCallStateImageList, 4);
    case 4:
        return SharedPicture(ImageList::IntCallStateImageList, 3);
    case 5:
        return SharedPicture(ImageList::IntCallStateImageList, 6);
    case 10:
        return SharedPicture(ImageList::IntCallStateImageList, 12);
    case 11:
        return SharedPicture(ImageList::IntCallStateImageList, 11);
    default:
        return nullptr;
    }
}

void TStatusForm::SetEnvironment(uint8_t page, TDisplayObject* entry) {
    try {
        platform::Locker locked(lock_);
        entry_ = entry;
        device_ = entry ? entry->GetDetails() : nullptr;
        if (!entry)
            return;
        // Operators may always edit their own presence.
        const agent::TQDXAgent* agent = consoleContext().G_OperatorOBJ;
        if (PresenceEditButton->isHidden() && agent && !agent->P().Extension.empty() &&
            entry->GetNumber() == agent->P().Extension)
            PresenceEditButton->show();
        setWindowTitle(toQt(entry->GetName() + " (" + entry->GetNumber() + ")"));
        const int row = page <= spPresence ? NavigationRow(static_cast<TStatusPage>(page)) : -1;
        if (row >= 0) {
            ButtonsListView->setItemIndex(row);
            ButtonsListView->setFocus();
        }
        if (device_) {
            CallsListView->setUpdatesEnabled(false);
            for (const auto& [id, call] : device_->CallSnapshots)
                UpdateCall(call.get());
            CallsListView->setUpdatesEnabled(true);
            MessagesListBox->beginUpdate();
            for (const auto& [ref, message] : device_->MessageSnapshots)
                UpdateMessage(message.get());
            MessagesListBox->endUpdate();
        } else {
            RemoveNavigation(spCalls);
            RemoveNavigation(spMessages);
        }
        RefreshSnapShotCount();
        TDSKContactStatus* state = entry->GetContactStatus();
        UpdateContactStatus(state ? state->ContactStatusRef : std::string(), state);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.SetEnvironment", e.what());
    }
}

void TStatusForm::UpdateCall(TCallDeviceSnapShot* snapshot) {
    assertMainThread();
    const bool wasUpdating = updating_;
    try {
        if (!snapshot)
            return;
        updating_ = true;
        platform::ui::ReportView& list = *CallsListView;
        int row = list.rowOfObject(snapshot);
        if (row >= 0 || snapshot->State != 1) {
            if (row < 0)
                row = list.addRow({"", "", "", ""}, snapshot);
            if (snapshot->State != 1) {
                const std::string& far = snapshot->Origin == 2 ? snapshot->Callee : snapshot->Caller;
                const TConsoleContext& context = consoleContext();
                const TContactDetails* contact = far.empty() || !context.G_ContactList
                                                     ? nullptr
                                                     : context.G_ContactList->FindContactByNumber(far);
                list.setCell(row, 0, contact ? contact->GetFullName() : std::string());
                list.setCell(row, 1, snapshot->Caller);
                list.setCell(row, 2, snapshot->Callee);
                list.setCell(row, 3, callStateText(snapshot->State));
            } else {
                const bool selected = list.selectedRow() == row;
                list.removeRow(row);
                if (selected && list.rowCount() > 0)
                    list.setSelectedRow(std::min(row, list.rowCount() - 1));
            }
            if (list.selectedRow() < 0 && list.rowCount() > 0)
                list.setSelectedRow(0);
            RefreshSnapShotCount();
        }
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.UpdateCall", e.what());
    }
    updating_ = wasUpdating;
}

int TStatusForm::InsertPosition(const std::string& sortKey) const {
    const int count = MessagesListBox->count();
    if (count == 0)
        return -1;
    int low = 0, high = count - 1, middle = 0, order = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        const TMessageDeviceSnapShot* line = MessageLine(middle);
        order = TMessageDeviceSnapShot::CompareSortKeys(sortKey, line ? line->GetSortKey() : std::string());
        if (order > 0)
            low = middle + 1;
        else if (order < 0)
            high = middle - 1;
        else
            break;
    }
    // An equal key goes before the line that has it.
    if (order <= 0)
        return middle;
    return middle == count - 1 ? -1 : middle + 1;
}

void TStatusForm::UpdateMessage(TMessageDeviceSnapShot* snapshot) {
    assertMainThread();
    try {
        if (!snapshot)
            return;
        platform::ui::ListBox& list = *MessagesListBox;
        const int index = list.indexOfObject(snapshot);
        if (index < 0 && snapshot->MessageState == 1)
            return;
        if (snapshot->MessageState == 1) {
            const int selected = list.itemIndex();
            list.deleteItem(index);
            if (selected >= 0 && list.count() > 0)
                list.setItemIndex(std::min(selected, list.count() - 1));
        } else if (index < 0) {
            const int at = InsertPosition(snapshot->GetSortKey());
            if (at < 0)
                list.addItem(snapshot->MessageText1, snapshot);
            else
                list.insertItem(at, snapshot->MessageText1, snapshot);
        } else {
            list.setItemText(index, snapshot->MessageText1);
        }
        if (list.itemIndex() < 0 && list.count() > 0)
            list.setItemIndex(0);
        MessagesListBoxClick();
        RefreshSnapShotCount();
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.UpdateMessage", e.what());
    }
}

void TStatusForm::MessagesListBoxClick() {
    try {
        const TMessageDeviceSnapShot* message = MessageLine(MessagesListBox->itemIndex());
        if (message && message != memoMessage_) {
            MessageMemo->setUpdatesEnabled(false);
            MessageMemo->setPlainText(toQt(message->MessageText2));
            MessageMemo->setUpdatesEnabled(true);
            memoMessage_ = message;
        } else if (!message) {
            MessageMemo->clear();
            memoMessage_ = nullptr;
        }
        SetButtonStates();
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.MessagesListBoxClick", e.what());
    }
}

void TStatusForm::RefreshSnapShotCount() {
    try {
        if (device_) {
            // The lines shown: a gone call or message leaves its device only after its line.
            const std::pair<TStatusPage, int> counts[] = {{spCalls, CallsListView->rowCount()},
                                                          {spMessages, MessagesListBox->count()}};
            for (const auto& [page, count] : counts) {
                const int row = NavigationRow(page);
                if (row < 0)
                    continue;
                const std::string& base = navigation_[static_cast<size_t>(row)].base;
                captions_[static_cast<size_t>(row)] =
                    count > 0 ? base + " (" + std::to_string(count) + ")" : base;
                ButtonsListView->setItemText(row, captions_[static_cast<size_t>(row)]);
            }
        }
        SetButtonStates();
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.RefreshSnapShotCount", e.what());
    }
}

void TStatusForm::SetButtonStates() {
    try {
        const TCallDeviceSnapShot* call = CallLine(CallsListView->selectedRow());
        const TConsoleContext* context = currentConsoleContext();
        const bool noCurrentCall = !context || context->CurrentCallList.Count() == 0;
        AnswerAction->setEnabled(call && noCurrentCall && call->State == 3);
        const TMessageDeviceSnapShot* message = MessageLine(MessagesListBox->itemIndex());
        ReclaimMsgAction->setEnabled(message && message->CanReclaim());
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.SetButtonStates", e.what());
    }
}

void TStatusForm::ActivateCurrentPanel(int navigationRow, QWidget* panel) {
    try {
        if (navigationRow < 0 || navigationRow >= static_cast<int>(navigation_.size()) || !panel)
            return;
        const bool stopped = BaseGroupBox->updatesEnabled();
        if (stopped)
            BaseGroupBox->setUpdatesEnabled(false);
        if (shownPanel_ && shownPanel_ != panel)
            shownPanel_->hide();
        panel->show();
        NavigationEntry& entry = navigation_[static_cast<size_t>(navigationRow)];
        entry.panel = panel;
        shownPanel_ = panel;
        BaseGroupBox->setTitle(toQt(" " + entry.base + " "));
        setProperty("HelpContext", panel->property("HelpContext"));
        if (stopped)
            BaseGroupBox->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.ActivateCurrentPanel", e.what());
    }
}

void TStatusForm::ButtonsListViewChange(int row) {
    try {
        if (row < 0 || row >= static_cast<int>(navigation_.size()))
            return;
        ActivateCurrentPanel(row, navigation_[static_cast<size_t>(row)].panel);
        PresenceAmendChange();
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.ButtonsListViewChange", e.what());
    }
}

void TStatusForm::UpdateContactStatus(const std::string&, TDSKContactStatus* state) {
    try {
        if (!entry_ || entry_->GetContactStatus() != state)
            return;
        BaseGroupBox->setUpdatesEnabled(false);
        const TSharedPicture* picture = entry_->IsMonitored() || state ? entry_->GetImage() : nullptr;
        PresenceStatusROFrame->UpdateScreenDetails(picture, state);
        BaseGroupBox->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        BaseGroupBox->setUpdatesEnabled(true);
        EXCEPTION("TStatusForm.UpdateContactStatus", e.what());
    }
}

void TStatusForm::UpdatePresenceImage(const TSharedPicture* picture) {
    PresenceStatusROFrame->SetPicture(picture);
    PresenceStatusAmendFrame->SetPicture(picture);
}

void TStatusForm::SetPresenceEditVisible(bool visible) {
    PresenceEditButton->setVisible(visible);
}

void TStatusForm::AnswerActionExecute() {
    try {
        {
            platform::Locker locked(lock_);
            GP_LogFields({"TStatusForm.AnswerActionExecute", "GP_GroupPickUpCall"});
            const TCallDeviceSnapShot* call = CallLine(CallsListView->selectedRow());
            if (!call || call->State != 3)
                return;
            GP_GroupPickUpCall(call->Device, call->CallID);
        }
        CloseWith(ModalResult::mrOk);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.AnswerActionExecute", e.what());
    }
}

void TStatusForm::ReclaimMsgActionExecute() {
    try {
        {
            platform::Locker locked(lock_);
            GP_LogFields({"TStatusForm.ReclaimMsgActionExecute", "GP_RetractPageMessage"});
            const TMessageDeviceSnapShot* message = MessageLine(MessagesListBox->itemIndex());
            if (!message)
                return;
            GP_RetractPageMessage(message->MessageRef);
        }
        CloseWith(ModalResult::mrOk);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.ReclaimMsgActionExecute", e.what());
    }
}

void TStatusForm::PresenceEditButtonClick() {
    try {
        if (!entry_)
            return;
        ActivateCurrentPanel(NavigationRow(spPresence), PresenceStatusAmendFrame);
        const TSharedPicture* picture =
            entry_->IsMonitored() || entry_->GetContactStatus() ? entry_->GetImage() : nullptr;
        PresenceStatusAmendFrame->UpdateScreenDetails(picture, entry_->Contact);
        PresenceApplyButton->setEnabled(false);
        PresenceApplyButton->setDefault(false);
        PresenceCancelButton->setDefault(true);
        PresenceAmendChange();
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.PresenceEditButtonClick", e.what());
    }
}

void TStatusForm::PresenceApplyButtonClick() {
    try {
        if (PresenceStatusAmendFrame->UpdatePresenceChanges()) {
            PresenceApplyButton->setEnabled(false);
            PresenceAmendChange();
        }
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.PresenceApplyButtonClick", e.what());
    }
}

void TStatusForm::PresenceCancelButtonClick() {
    try {
        ActivateCurrentPanel(NavigationRow(spPresence), PresenceStatusROFrame);
        PresenceApplyButton->setDefault(false);
        PresenceCancelButton->setDefault(false);
        CloseButton->setDefault(true);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.PresenceCancelButtonClick", e.what());
    }
}

void TStatusForm::PresenceAmendChange() {
    try {
        const bool applyVisible = PresenceApplyButton->isVisibleTo(this);
        const bool applyDefault = applyVisible && PresenceApplyButton->isEnabled();
        const bool cancelDefault = PresenceCancelButton->isVisibleTo(this) && !applyDefault;
        const bool closeDefault = !applyVisible || (!applyDefault && !cancelDefault);
        // The one that becomes the default last.
        for (QPushButton* b : {PresenceApplyButton, PresenceCancelButton, CloseButton})
            b->setDefault(false);
        if (applyDefault)
            PresenceApplyButton->setDefault(true);
        else if (cancelDefault)
            PresenceCancelButton->setDefault(true);
        if (closeDefault)
            CloseButton->setDefault(true);
    } catch (const std::exception& e) {
        EXCEPTION("TStatusForm.PresenceAmendChange", e.what());
    }
}

void TStatusForm::DrawNavigationLine(QPainter& painter, int row, const QRect& rect) {
    if (row < 0 || row >= static_cast<int>(captions_.size()))
        return;
    const bool selected = ButtonsListView->itemIndex() == row;
    const bool focused = ButtonsListView->hasFocus();
    const TEntryColours colours = EntryColours(*ButtonsListView, selected, focused);
    painter.fillRect(rect, colours.back);
    painter.setPen(colours.text);
    DrawCutText(painter, rect.adjusted(3, 0, -3, 0), captions_[static_cast<size_t>(row)]);
    if (selected && focused) {
        painter.setPen(ButtonsListView->palette().color(QPalette::ToolTipBase));
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
}

void TStatusForm::DrawMessageLine(QPainter& painter, int row, const QRect& rect) {
    const TMessageDeviceSnapShot* message = MessageLine(row);
    if (!message)
        return;
    const bool selected = MessagesListBox->itemIndex() == row;
    const TEntryColours colours = EntryColours(*MessagesListBox, selected, MessagesListBox->hasFocus());
    painter.fillRect(rect, colours.back);
    painter.setPen(colours.text);
    const QPixmap picture = host_.Picture(messagePicture(*message));
    if (!picture.isNull())
        painter.drawPixmap(rect.left() + 2, rect.top() + 1, picture);
    DrawCutText(painter, QRect(rect.left() + 22, rect.top(), rect.width() - 22, rect.height()),
                message->MessageText1);
}

} // namespace console
