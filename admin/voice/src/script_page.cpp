// The Voice Scripts page of the voice configuration's view: the stored scripts and the tree
// editor of one script (its boxes as root nodes, their branches as children), over the
// editor's script model and its voice-server requests.
#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/frame/form_helpers.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// The node kinds, which are also their pictures' order.
enum NodeKind { kDecisionNode = 0, kMessageNode, kDigitNode, kInvalidNode, kTimeOutNode, kActionNode };
constexpr int kKindRole = Qt::UserRole, kObjectRole = Qt::UserRole + 1;
constexpr const char* kBoxQuestion = "Are you sure you want to delete this box?";

void say(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

bool yes(const std::string& text) {
    AdminMessages* m = adminMessages();
    return m && m->ConfirmYesNo(text) == ModalAnswer::Yes;
}

bool yesOfThree(const std::string& text) {
    AdminMessages* m = adminMessages();
    return m && m->ConfirmYesNoCancel(text) == ModalAnswer::Yes;
}

void busy(bool on) {
    if (AdminMessages* m = adminMessages())
        m->SetHourglass(on);
}

QString qstr(const std::string& s) {
    return platform::ui::toQt(s);
}

int kindOf(const QTreeWidgetItem* n) {
    return n ? n->data(0, kKindRole).toInt() : -1;
}

void* objectOf(const QTreeWidgetItem* n) {
    return n ? reinterpret_cast<void*>(n->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

bool isBox(const QTreeWidgetItem* n) {
    return n && !n->parent();
}

// The action a branch node stands for.
TAction* actionOf(QTreeWidgetItem* n) {
    void* o = objectOf(n);
    switch (kindOf(n)) {
    case kDigitNode:
        return &static_cast<TDigits*>(o)->Action;
    case kInvalidNode:
        return &static_cast<TInvalidDigits*>(o)->Action;
    case kTimeOutNode:
        return &static_cast<TTimeOut*>(o)->Action;
    case kActionNode:
        return static_cast<TAction*>(o);
    default:
        return nullptr;
    }
}

int branchOf(QTreeWidgetItem* n) {
    void* o = objectOf(n);
    switch (kindOf(n)) {
    case kDigitNode:
        return static_cast<TDigits*>(o)->BranchNumber;
    case kInvalidNode:
        return static_cast<TInvalidDigits*>(o)->BranchNumber;
    case kTimeOutNode:
        return static_cast<TTimeOut*>(o)->BranchNumber;
    default:
        return -1;
    }
}

std::string descriptionOf(QTreeWidgetItem* n) {
    void* o = objectOf(n);
    switch (kindOf(n)) {
    case kDigitNode:
        return static_cast<TDigits*>(o)->ReadDescription();
    case kInvalidNode:
        return static_cast<TInvalidDigits*>(o)->ReadDescription();
    case kTimeOutNode:
        return static_cast<TTimeOut*>(o)->ReadDescription();
    case kActionNode:
        return static_cast<TAction*>(o)->ReadDescription();
    default:
        return platform::ui::fromQt(n->text(0));
    }
}

QPushButton* pageButton(const char* name, const char* caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

TScriptLocation* locationOf(QTreeWidgetItem* item) {
    return item ? reinterpret_cast<TScriptLocation*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

} // namespace

QWidget* TSQRConfigForm::buildScripts() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    VoiceScriptListView = new QTreeWidget;
    VoiceScriptListView->setObjectName("VoiceScriptListView");
    VoiceScriptListView->setHeaderLabels({"Voice Script"});
    VoiceScriptListView->setRootIsDecorated(false);
    VoiceScriptListView->setSortingEnabled(true);
    VoiceScriptListView->sortByColumn(0, Qt::AscendingOrder);
    left->addWidget(VoiceScriptListView, 1);
    auto* lb = new QHBoxLayout;
    DeleteVoiceScriptButton = pageButton("DeleteVoiceScriptButton", "&Delete");
    OpenButton = pageButton("OpenButton", "&Open");
    DeleteVoiceScriptButton->setEnabled(false);
    OpenButton->setEnabled(false);
    lb->addWidget(DeleteVoiceScriptButton);
    lb->addWidget(OpenButton);
    left->addLayout(lb);
    h->addLayout(left, 1);

    ScriptTreeGroupBox = new QGroupBox(" Script ");
    ScriptTreeGroupBox->setObjectName("ScriptTreeGroupBox");
    auto* g = new QVBoxLayout(ScriptTreeGroupBox);
    auto* d = new QHBoxLayout;
    DescriptionEdit = new QLineEdit;
    DescriptionEdit->setObjectName("DescriptionEdit");
    DescriptionEdit->setEnabled(false);
    d->addWidget(new QLabel("Description: "));
    d->addWidget(DescriptionEdit, 1);
    g->addLayout(d);
    g->addWidget(new QLabel("Script Tree: "));
    ScriptTree = new QTreeWidget;
    ScriptTree->setObjectName("ScriptTree");
    ScriptTree->setHeaderHidden(true);
    ScriptTree->setExpandsOnDoubleClick(false); // a double click acts, it never folds
    ScriptTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScriptTree->setContextMenuPolicy(Qt::CustomContextMenu);
    g->addWidget(ScriptTree, 1);
    auto* tb = new QHBoxLayout;
    NewScriptButton = pageButton("NewScriptButton", "&New");
    UpdateScriptButton = pageButton("UpdateScriptButton", "&Update");
    NodePropButton = pageButton("NodePropButton", "&Properties");
    DeleteBoxButton = pageButton("DeleteBoxButton", "De&lete");
    for (QPushButton* b : {NewScriptButton, UpdateScriptButton, NodePropButton, DeleteBoxButton})
        tb->addWidget(b);
    UpdateScriptButton->setEnabled(false);
    NodePropButton->setEnabled(false);
    DeleteBoxButton->setEnabled(false);
    g->addLayout(tb);
    h->addWidget(ScriptTreeGroupBox, 2);

    ScriptTreePopupMenu = new QMenu(ScriptTree);
    ScriptTreePopupMenu->setObjectName("ScriptTreePopupMenu");
    Rename1 = ScriptTreePopupMenu->addAction("Rename");
    Modify1 = ScriptTreePopupMenu->addAction("Properties");
    GotoBox1 = ScriptTreePopupMenu->addAction("Goto Box");
    Delete1 = ScriptTreePopupMenu->addAction("Delete...");

    QObject::connect(VoiceScriptListView, &QTreeWidget::itemSelectionChanged, page, [this] {
        const bool one = VoiceScriptListView->currentItem() != nullptr;
        OpenButton->setEnabled(one);
        DeleteVoiceScriptButton->setEnabled(one);
        if (one) {
            DeleteBoxButton->setEnabled(false);
            NodePropButton->setEnabled(false);
        }
    });
    QObject::connect(VoiceScriptListView, &QTreeWidget::itemDoubleClicked, page,
                     [this] { OpenButtonClick(); });
    QObject::connect(OpenButton, &QPushButton::clicked, page, [this] { OpenButtonClick(); });
    QObject::connect(DeleteVoiceScriptButton, &QPushButton::clicked, page, [this] { DeleteVoiceScript(); });
    QObject::connect(NewScriptButton, &QPushButton::clicked, page, [this] { NewScriptButtonClick(); });
    QObject::connect(UpdateScriptButton, &QPushButton::clicked, page, [this] { UpdateScriptButtonClick(); });
    QObject::connect(DescriptionEdit, &QLineEdit::textEdited, page, [this] { scriptChanged(); });
    QObject::connect(NodePropButton, &QPushButton::clicked, page, [this] {
        if (QTreeWidgetItem* n = ScriptTree->currentItem())
            EditBoxButtonClick(n);
        else
            NodePropButton->setEnabled(false);
    });
    QObject::connect(DeleteBoxButton, &QPushButton::clicked, page, [this] {
        QTreeWidgetItem* n = ScriptTree->currentItem();
        if (!n) {
            DeleteBoxButton->setEnabled(false);
            return;
        }
        if (yesOfThree(kBoxQuestion))
            DeleteNode(n);
    });
    QObject::connect(ScriptTree, &QTreeWidget::currentItemChanged, page,
                     [this](QTreeWidgetItem* n) { SetScriptTreeMenuItems(n); });
    QObject::connect(ScriptTree, &QTreeWidget::itemDoubleClicked, page,
                     [this](QTreeWidgetItem* n) { ScriptTreeDblClick(n); });
    QObject::connect(ScriptTree, &QWidget::customContextMenuRequested, page, [this](const QPoint& at) {
        // Only a right click on a node opens the menu.
        if (QTreeWidgetItem* n = ScriptTree->itemAt(at)) {
            ScriptTree->setCurrentItem(n);
            SetScriptTreeMenuItems(n);
            ScriptTreePopupMenu->popup(ScriptTree->viewport()->mapToGlobal(at));
        }
    });
    QObject::connect(ScriptTree, &QTreeWidget::itemChanged, page, [this](QTreeWidgetItem* n, int) {
        if (isBox(n) && objectOf(n))
            ScriptTreeEdited(n, platform::ui::fromQt(n->text(0)));
    });
    QObject::connect(Rename1, &QAction::triggered, page, [this] {
        if (QTreeWidgetItem* n = ScriptTree->currentItem(); isBox(n))
            ScriptTree->editItem(n);
    });
    QObject::connect(Modify1, &QAction::triggered, page,
                     [this] { EditBoxButtonClick(ScriptTree->currentItem()); });
    QObject::connect(GotoBox1, &QAction::triggered, page,
                     [this] { SelectSpecifiedBox(ScriptTree->currentItem()); });
    QObject::connect(Delete1, &QAction::triggered, page, [this] {
        if (QTreeWidgetItem* n = ScriptTree->currentItem(); n && yesOfThree(kBoxQuestion))
            DeleteNode(n);
    });
    return page;
}

TBoxDialogEnvironment TSQRConfigForm::dialogEnvironment() const {
    return {editor_.VersionText(), editor_.DeviceNumbers()};
}

void TSQRConfigForm::scriptChanged() {
    UpdateScriptButton->setEnabled(true);
    editor_.SetMark(VoiceMark::Script, true);
}

void TSQRConfigForm::addScriptItem(TScriptLocation* location) {
    auto* item = new QTreeWidgetItem(VoiceScriptListView, QStringList{qstr(location->Description)});
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(location)));
}

void TSQRConfigForm::fillScriptList() {
    VoiceScriptListView->clear();
    for (auto& l : editor_.Scripts().Items)
        addScriptItem(l.get());
}

void TSQRConfigForm::clearEditor() {
    editor_.Script().Clear();
    ScriptTree->clear();
    DescriptionEdit->clear();
    DeleteBoxButton->setEnabled(false);
    UpdateScriptButton->setEnabled(false);
    editor_.SetMark(VoiceMark::Script, false);
    newScript_ = false;
}

void TSQRConfigForm::OpenButtonClick() {
    if (TScriptLocation* l = locationOf(VoiceScriptListView->currentItem()))
        OpenScript(l->Lines);
}

void TSQRConfigForm::OpenScript(const std::vector<std::string>& lines) {
    try {
        if (UpdateScriptButton->isEnabled() &&
            !yes("The current script has not been updated. You will loose your changes.\n\rContinue?"))
            return;
        busy(true);
        TScript& s = editor_.Script();
        s.Clear();
        const QSignalBlocker block(ScriptTree);
        ScriptTree->clear();
        if (!s.LoadScriptFile(lines)) {
            s.Clear();
            busy(false);
            say("A problem has been encountered trying to load the script.");
            return;
        }
        DescriptionEdit->setEnabled(true);
        DescriptionEdit->setText(qstr(s.Location.Description));
        if (s.StartingBox)
            AddNewNode(nullptr, s.StartingBox->Name,
                       dynamic_cast<TDecisionBox*>(s.StartingBox) ? kDecisionNode : kMessageNode,
                       s.StartingBox);
        for (size_t i = 0; i < s.DecisionBoxes.Count(); ++i) {
            AddNewNode(nullptr, s.DecisionBoxes.Item(i)->Name, kDecisionNode, s.DecisionBoxes.Item(i));
            AddChildren(s.DecisionBoxes.Item(i));
        }
        for (size_t i = 0; i < s.MessageBoxes.Count(); ++i) {
            AddNewNode(nullptr, s.MessageBoxes.Item(i)->Name, kMessageNode, s.MessageBoxes.Item(i));
            AddChildren(s.MessageBoxes.Item(i));
        }
        UpdateScriptButton->setEnabled(false);
        editor_.SetMark(VoiceMark::Script, false);
        newScript_ = false;
        busy(false);
    } catch (const std::exception& e) {
        busy(false);
        LogException("TSQRConfigForm.OpenScript", e.what());
    }
}

QTreeWidgetItem* TSQRConfigForm::AddNewNode(QTreeWidgetItem* parent, const std::string& text, int kind,
                                            void* object) {
    const auto same = [object](QTreeWidgetItem* n) { return objectOf(n) == object; };
    const QSignalBlocker block(ScriptTree);
    if (!parent) {
        for (int i = 0; i < ScriptTree->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* n = ScriptTree->topLevelItem(i); same(n)) {
                if (n->text(0) != qstr(text))
                    n->setText(0, qstr(text));
                return n;
            }
    } else {
        for (int i = 0; i < parent->childCount(); ++i)
            if (QTreeWidgetItem* n = parent->child(i); same(n)) {
                if (n->text(0) != qstr(text))
                    n->setText(0, qstr(text));
                return n;
            }
    }
    auto* node = new QTreeWidgetItem(QStringList{qstr(text)});
    node->setData(0, kKindRole, kind);
    node->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    if (!parent) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        ScriptTree->addTopLevelItem(node);
    } else {
        // Branches stand in key order, then invalid digits, then the time-out; an action last.
        int at = parent->childCount();
        if (kind != kActionNode) {
            const int mine = branchOf(node);
            for (int i = 0; i < parent->childCount(); ++i)
                if (const int b = branchOf(parent->child(i)); b >= 0 && b > mine) {
                    at = i;
                    break;
                }
        }
        parent->insertChild(at, node);
    }
    ScriptTree->clearSelection();
    return node;
}

QTreeWidgetItem* TSQRConfigForm::FindParentNode(const void* box) const {
    for (int i = 0; i < ScriptTree->topLevelItemCount(); ++i)
        if (objectOf(ScriptTree->topLevelItem(i)) == box)
            return ScriptTree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TSQRConfigForm::FindTreeNodeBox(const std::string& name) const {
    for (QTreeWidgetItemIterator it(ScriptTree); *it; ++it)
        if ((*it)->text(0) == qstr(name))
            return *it;
    return nullptr;
}

void TSQRConfigForm::AddChildren(TCustomBox* box) {
    QTreeWidgetItem* node = FindParentNode(box);
    if (!node)
        return;
    const auto childOf = [node](const void* o) -> QTreeWidgetItem* {
        for (int i = 0; i < node->childCount(); ++i)
            if (objectOf(node->child(i)) == o)
                return node->child(i);
        return nullptr;
    };
    if (auto* d = dynamic_cast<TDecisionBox*>(box)) {
        for (size_t i = 0; i < d->DigitOptions.Count();) {
            TDigits* option = d->DigitOptions.Item(i);
            if (option->Action.Code != TAction::None) {
                AddNewNode(node, option->ReadDescription(), kDigitNode, option);
                ++i;
            } else if (QTreeWidgetItem* n = childOf(option)) {
                delete n;
                d->DigitOptions.Remove(option); // the next option takes its place
            } else {
                ++i;
            }
        }
        if (d->InvalidDigits.Action.Code != TAction::None)
            AddNewNode(node, d->InvalidDigits.ReadDescription(), kInvalidNode, &d->InvalidDigits);
        if (d->TimeOut.Action.Code != TAction::None) {
            AddNewNode(node, d->TimeOut.ReadDescription(), kTimeOutNode, &d->TimeOut);
        } else if (QTreeWidgetItem* n = childOf(&d->TimeOut)) {
            delete n;
            d->TimeOut.Seconds = 0;
            d->TimeOut.Action = {};
        }
    } else if (auto* m = dynamic_cast<TMessageBox*>(box)) {
        if (m->FollowOn.Code != TAction::None)
            AddNewNode(node, m->FollowOn.ReadDescription(), kActionNode, &m->FollowOn);
    }
    TScript& s = editor_.Script();
    for (size_t i = 0; i < s.DecisionBoxes.Count(); ++i)
        if (TDecisionBox* b = s.DecisionBoxes.Item(i); b->NeedsNode) {
            AddNewNode(nullptr, b->Name, kDecisionNode, b);
            b->NeedsNode = false;
        }
    for (size_t i = 0; i < s.MessageBoxes.Count(); ++i)
        if (TMessageBox* b = s.MessageBoxes.Item(i); b->NeedsNode) {
            AddNewNode(nullptr, b->Name, kMessageNode, b);
            b->NeedsNode = false;
        }
    node->setExpanded(true);
}

void TSQRConfigForm::UpdateDisplayNames(const std::string& oldName, const std::string& newName) {
    const QSignalBlocker block(ScriptTree);
    for (int i = 0; i < ScriptTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = ScriptTree->topLevelItem(i);
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* n = root->child(c);
            TAction* a = actionOf(n);
            if (a && a->Code == TAction::GotoBox && a->DisplayName == oldName) {
                a->DisplayName = newName;
                a->Param = newName;
                n->setText(0, qstr(descriptionOf(n)));
            }
        }
    }
}

void TSQRConfigForm::NewScriptButtonClick() {
    try {
        if (UpdateScriptButton->isEnabled() && !yes("The current script has not been updated.\n\rContinue?"))
            return;
        newScript_ = true;
        DescriptionEdit->setEnabled(true);
        DescriptionEdit->clear();
        TScript& s = editor_.Script();
        s.Clear();
        ScriptTree->clear();
        TNewBoxForm form(ConfigPanel);
        form.setWindowTitle("Script Starting Box");
        form.GroupBox->setTitle(" Starting Box Details");
        form.SetEnvironment(s);
        if (form.exec() != QDialog::Accepted)
            return;
        const std::string name = TypedText(*form.BoxNameEdit);
        if (form.TypeComboBox->currentText() == "Decision Box") {
            TDecisionBox* b = s.DecisionBoxes.Add(std::make_unique<TDecisionBox>(name));
            s.StartingBox = b;
            AddNewNode(nullptr, name, kDecisionNode, b);
        } else {
            TMessageBox* b = s.MessageBoxes.Add(std::make_unique<TMessageBox>(name));
            s.StartingBox = b;
            AddNewNode(nullptr, name, kMessageNode, b);
        }
        s.StartingBoxName = name;
        scriptChanged();
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.NewScriptButtonClick", e.what());
    }
}

void TSQRConfigForm::EditBoxButtonClick(QTreeWidgetItem* node) {
    try {
        if (!isBox(node))
            return;
        TCustomBox* box = static_cast<TCustomBox*>(objectOf(node));
        std::unique_ptr<TBoxDialog> dialog;
        busy(true);
        if (kindOf(node) == kDecisionNode) {
            auto d = std::make_unique<TDecisionBoxForm>(dialogEnvironment(), ConfigPanel);
            d->SetEnvironment(*static_cast<TDecisionBox*>(box), editor_.Script());
            dialog = std::move(d);
        } else {
            auto m = std::make_unique<TMessageBoxForm>(dialogEnvironment(), ConfigPanel);
            m->SetEnvironment(*static_cast<TMessageBox*>(box), editor_.Script());
            dialog = std::move(m);
        }
        busy(false);
        for (const std::string& w : dialog->Warnings())
            say(w);
        if (dialog->exec() == QDialog::Accepted) {
            if (box->NameHasChanged()) {
                const std::string old = box->OldName;
                {
                    const QSignalBlocker block(ScriptTree);
                    node->setText(0, qstr(box->Name));
                }
                UpdateDisplayNames(old, box->Name);
                box->SetNameChangedInd(false);
                if (editor_.Script().StartingBox == box)
                    editor_.Script().StartingBoxName = box->Name;
            }
            AddChildren(box);
            scriptChanged();
        }
        ScriptTree->setCurrentItem(node);
    } catch (const std::exception& e) {
        busy(false);
        LogException("TSQRConfigForm.EditBoxButtonClick", e.what());
    }
}

void TSQRConfigForm::ScriptTreeEdited(QTreeWidgetItem* node, const std::string& text) {
    TCustomBox* box = static_cast<TCustomBox*>(objectOf(node));
    const QSignalBlocker block(ScriptTree);
    const TScript& s = editor_.Script();
    const bool taken =
        text != box->Name && (s.DecisionBoxes.BoxNameExists(text) || s.MessageBoxes.BoxNameExists(text));
    if (taken || platform::trim(text).empty()) {
        node->setText(0, qstr(box->Name));
        if (taken)
            say("This box name already exists.");
        return;
    }
    if (text == box->Name)
        return;
    UpdateDisplayNames(box->Name, text);
    if (editor_.Script().StartingBox == box)
        editor_.Script().StartingBoxName = text;
    box->SetName(text);
    box->SetNameChangedInd(false);
    scriptChanged();
}

bool TSQRConfigForm::DeleteNode(QTreeWidgetItem* node) {
    try {
        if (!node)
            return false;
        TScript& s = editor_.Script();
        void* o = objectOf(node);
        switch (kindOf(node)) {
        case kDecisionNode:
        case kMessageNode: {
            auto* box = static_cast<TCustomBox*>(o);
            // The script starts there: deleting it would leave a script that can never be saved.
            if (s.StartingBox == box) {
                say("This box is the script's starting box therefore it cannot be deleted.");
                return false;
            }
            const std::string name = platform::upperCase(box->Name);
            const auto target = [&name](const TAction& a) {
                return platform::upperCase(a.DisplayName) == name;
            };
            for (size_t i = 0; i < s.DecisionBoxes.Count(); ++i) {
                const TDecisionBox* d = s.DecisionBoxes.Item(i);
                if (d == box)
                    continue;
                bool used = target(d->TimeOut.Action) || target(d->InvalidDigits.Action);
                for (size_t k = 0; k < d->DigitOptions.Count() && !used; ++k)
                    used = target(d->DigitOptions.Item(k)->Action);
                if (used) {
                    say("This box is being used elsewhere therefore it cannot be deleted.");
                    return false;
                }
            }
            for (size_t i = 0; i < s.MessageBoxes.Count(); ++i)
                if (const TMessageBox* m = s.MessageBoxes.Item(i); m != box && target(m->FollowOn)) {
                    say("This box is being used elsewhere therefore it cannot be deleted.");
                    return false;
                }
            delete node;
            if (auto* d = dynamic_cast<TDecisionBox*>(box))
                s.DecisionBoxes.Remove(d);
            else
                s.MessageBoxes.Remove(static_cast<TMessageBox*>(box));
            break;
        }
        case kDigitNode: {
            auto* d = static_cast<TDecisionBox*>(objectOf(node->parent()));
            d->DigitOptions.Remove(static_cast<TDigits*>(o));
            delete node;
            break;
        }
        case kTimeOutNode: {
            auto* t = static_cast<TTimeOut*>(o);
            t->Seconds = 0;
            t->Action = {};
            delete node;
            break;
        }
        case kActionNode:
            *static_cast<TAction*>(o) = {};
            delete node;
            break;
        default:
            return false; // an invalid-digit branch stays
        }
        scriptChanged();
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.DeleteNode", e.what());
        return false;
    }
}

void TSQRConfigForm::SetScriptTreeMenuItems(QTreeWidgetItem* node) {
    if (!node) {
        NodePropButton->setEnabled(false);
        return;
    }
    const int kind = kindOf(node);
    const bool box = isBox(node);
    Rename1->setVisible(box);
    Modify1->setVisible(box);
    Delete1->setVisible(box || kind == kDigitNode || kind == kTimeOutNode);
    DeleteBoxButton->setEnabled(box || kind == kDigitNode);
    NodePropButton->setEnabled(box);
    const TAction* a = box ? nullptr : actionOf(node);
    GotoBox1->setVisible(a && a->Code == TAction::GotoBox);
    if (a)
        GotoBox1->setText(qstr("Goto Box : " + a->DisplayName));
}

void TSQRConfigForm::SelectSpecifiedBox(QTreeWidgetItem* node) {
    const TAction* a = isBox(node) ? nullptr : actionOf(node);
    if (!a || a->Code != TAction::GotoBox)
        return;
    if (QTreeWidgetItem* target = FindTreeNodeBox(a->DisplayName))
        ScriptTree->setCurrentItem(target);
}

void TSQRConfigForm::ScriptTreeDblClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    SetScriptTreeMenuItems(node);
    if (isBox(node))
        EditBoxButtonClick(node);
    else
        SelectSpecifiedBox(node);
}

void TSQRConfigForm::UpdateScriptButtonClick() {
    try {
        TVPClient* client = editor_.Client();
        if (!client || !client->Registered()) {
            say("The Voice Server is not registered\n\rtherefore scripts cannot be saved.");
            return;
        }
        busy(true);
        for (int i = 0; i < ScriptTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = ScriptTree->topLevelItem(i);
            std::string text;
            if (auto* d = dynamic_cast<TDecisionBox*>(static_cast<TCustomBox*>(objectOf(n)));
                d && kindOf(n) == kDecisionNode && d->DigitOptions.Count() == 0) {
                NodePropButton->setEnabled(true);
                text = "You must enter tone options for decision box " + d->Name + ".";
            } else if (kindOf(n) == kMessageNode &&
                       static_cast<TMessageBox*>(objectOf(n))->FollowOn.Code == TAction::None) {
                text = "You must enter follow on details for message box " +
                       platform::ui::fromQt(n->text(0)) + ".";
            }
            if (!text.empty()) {
                ScriptTree->clearSelection();
                busy(false);
                say(text);
                ScriptTree->setFocus();
                ScriptTree->setCurrentItem(n);
                return;
            }
        }
        const std::string description(platform::trim(TypedText(*DescriptionEdit)));
        if (description.empty()) {
            busy(false);
            say("You must enter a script description");
            DescriptionEdit->setFocus();
            return;
        }
        if (newScript_)
            for (int i = 0; i < VoiceScriptListView->topLevelItemCount(); ++i)
                if (platform::ui::fromQt(VoiceScriptListView->topLevelItem(i)->text(0)) == description) {
                    busy(false);
                    say("Script with this description already exists.");
                    DescriptionEdit->setFocus();
                    return;
                }
        constexpr const char* kServerProblem =
            "Unable to save script due to a problem with the Voice Server.";
        TScript& s = editor_.Script();
        const std::string directory = editor_.RetrieveScriptDirectory();
        if (directory.empty()) {
            busy(false);
            say(kServerProblem);
            return;
        }
        s.Location.Path = directory;
        if (platform::trim(s.Location.ID).empty()) {
            const std::string ref = editor_.RetrieveScriptID();
            if (ref.empty()) {
                busy(false);
                say(kServerProblem);
                return;
            }
            s.Location.SetID(ref);
        }
        s.Location.Description = TypedText(*DescriptionEdit);
        if (!s.SaveScriptFile()) {
            busy(false);
            say("A problem has been encountered saving the script.");
            return;
        }
        if (!editor_.StoreScript(s.Location, s.Lines)) {
            busy(false);
            say(kServerProblem);
            return;
        }
        editor_.SetConfigChanged(true);
        TScriptsStringList& scripts = editor_.Scripts();
        TScriptLocation* stored = nullptr;
        for (auto& l : scripts.Items)
            if (l->ID == s.Location.ID)
                stored = l.get();
        if (!stored) {
            scripts.Items.push_back(std::make_unique<TScriptLocation>());
            stored = scripts.Items.back().get();
            stored->SetID(s.Location.ID);
            addScriptItem(stored);
            VoiceScriptListView->setCurrentItem(
                VoiceScriptListView->topLevelItem(VoiceScriptListView->topLevelItemCount() - 1));
        }
        stored->Description = s.Location.Description;
        stored->Path = s.Location.Path;
        stored->Lines = s.Lines;
        VoiceScriptListView->setSortingEnabled(false);
        for (int i = 0; i < VoiceScriptListView->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* item = VoiceScriptListView->topLevelItem(i); locationOf(item) == stored)
                item->setText(0, qstr(stored->Description));
        VoiceScriptListView->setSortingEnabled(true);
        clearEditor();
        DescriptionEdit->setEnabled(false);
        busy(false);
    } catch (const std::exception& e) {
        busy(false);
        LogException("TSQRConfigForm.UpdateScriptButtonClick", e.what());
    }
}

void TSQRConfigForm::DeleteVoiceScript() {
    try {
        QTreeWidgetItem* item = VoiceScriptListView->currentItem();
        TScriptLocation* l = locationOf(item);
        if (!l || !yesOfThree("Are you sure you want to delete this script?"))
            return;
        busy(true);
        if (editor_.ScriptUsedBySession(l->ID)) {
            busy(false);
            say("This script is currently being used by a voice session\n\rtherefore it cannot be deleted.");
            return;
        }
        if (!editor_.DeleteScript(l->ID)) {
            busy(false);
            say("Unable to delete script due to a problem with the Voice Server.");
            return;
        }
        if (l->ID == editor_.Script().Location.ID)
            clearEditor();
        delete item;
        auto& items = editor_.Scripts().Items;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == l) {
                items.erase(it);
                break;
            }
        DeleteVoiceScriptButton->setEnabled(false);
        OpenButton->setEnabled(false);
        busy(false);
    } catch (const std::exception& e) {
        busy(false);
        LogException("TSQRConfigForm.DeleteVoiceScript", e.what());
    }
}

} // namespace admin
