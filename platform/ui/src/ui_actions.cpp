#include "platform/ui_actions.h"

#include "platform/ui_text.h"

#include <QActionGroup>
#include <QTimer>

namespace platform::ui {

Action::Action(const std::string& name, QObject* parent) : QAction(parent) {
    setObjectName(toQt(name));
    QObject::connect(this, &QAction::triggered, this, [this] {
        if (onExecute)
            onExecute(*this);
    });
}

void Action::setCaption(const std::string& caption) {
    setText(toQt(caption));
}
std::string Action::caption() const {
    return fromQt(text());
}
void Action::setHint(const std::string& hint) {
    setToolTip(toQt(hint));
    setStatusTip(toQt(hint));
}

void Action::update() {
    if (onUpdate)
        onUpdate(*this);
}

bool Action::execute() {
    update();
    if (!isEnabled() || !isVisible())
        return false;
    trigger();
    return true;
}

ActionList::ActionList(QObject* owner) : QObject(owner) {}

Action* ActionList::add(const std::string& name, const std::string& caption,
                        std::function<void(Action&)> onExecute) {
    auto* a = new Action(name, this);
    a->setCaption(caption);
    a->onExecute = std::move(onExecute);
    actions_.push_back(a);
    return a;
}

Action* ActionList::find(const std::string& name) const {
    const QString n = toQt(name);
    for (Action* a : actions_)
        if (a->objectName() == n)
            return a;
    return nullptr;
}

void ActionList::setGroupIndex(Action* action, int group) {
    if (action->groupIndex_ != 0 && groups_.count(action->groupIndex_))
        groups_[action->groupIndex_]->removeAction(action);
    action->groupIndex_ = group;
    if (group == 0)
        return;
    QActionGroup*& g = groups_[group];
    if (!g) {
        g = new QActionGroup(this);
        g->setExclusive(true);
    }
    action->setCheckable(true);
    g->addAction(action);
}

void ActionList::updateAll() {
    for (Action* a : actions_)
        a->update();
}

void ActionList::setIdleUpdates(int intervalMs) {
    if (intervalMs <= 0) {
        if (idle_)
            idle_->stop();
        return;
    }
    if (!idle_) {
        idle_ = new QTimer(this);
        QObject::connect(idle_, &QTimer::timeout, idle_, [this] { updateAll(); });
    }
    idle_->start(intervalMs);
}

void updateActionsBeforeShow(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* a : menu->actions())
            if (auto* action = dynamic_cast<Action*>(a))
                action->update();
    });
}

PopupMenu::PopupMenu(const std::string& name, QWidget* parent) : QMenu(parent) {
    setObjectName(toQt(name));
    updateActionsBeforeShow(this);
    QObject::connect(this, &QMenu::aboutToShow, this, [this] {
        if (onPopup)
            onPopup(*this);
    });
}

void PopupMenu::popupFor(QWidget* component, const QPoint& globalPos) {
    component_ = component;
    exec(globalPos);
}

} // namespace platform::ui
