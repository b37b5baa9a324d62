// Actions: the commands that menus, pop-up menus, tool bars and keys execute.
//
// An Action is a QAction (so QMenu, QMenuBar and QToolBar show and trigger it) with the extras
// the windows rely on: a 8-bit caption, an execute hook, an update hook that sets the enabled,
// visible and checked states just before use, a group index for radio behaviour, and a tag
// object that the next execution works on. GUI thread only.
#pragma once

#include <QAction>
#include <QMenu>

#include <any>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QActionGroup;
class QTimer;

namespace platform::ui {

class Action : public QAction {
public:
    explicit Action(const std::string& name, QObject* parent = nullptr);

    void setCaption(const std::string& caption);
    std::string caption() const;
    void setHint(const std::string& hint);
    // Index into the program's picture list, for those who draw the action themselves.
    void setImageIndex(int index) { imageIndex_ = index; }
    int imageIndex() const { return imageIndex_; }
    // 0: no group. Actions of one list with the same group index check each other out.
    int groupIndex() const { return groupIndex_; }

    // The object the next execution works on. takeTag() hands it over and clears it.
    void setTag(std::any tag) { tag_ = std::move(tag); }
    const std::any& tag() const { return tag_; }
    std::any takeTag() { return std::exchange(tag_, std::any()); }
    template <class T> T* tagAs() { return std::any_cast<T>(&tag_); }

    std::function<void(Action&)> onExecute;
    std::function<void(Action&)> onUpdate;

    // Runs the update hook; when the action is then enabled (and visible), triggers it.
    // True when it executed. Menus and tool bars trigger it directly.
    bool execute();
    void update();

private:
    friend class ActionList;
    int imageIndex_ = -1;
    int groupIndex_ = 0;
    std::any tag_;
};

// The actions of one window: lookup by name, radio groups, and updates on demand or when idle.
// A child of its owner; the actions are its children.
class ActionList : public QObject {
public:
    explicit ActionList(QObject* owner);

    Action* add(const std::string& name, const std::string& caption,
                std::function<void(Action&)> onExecute = {});
    Action* find(const std::string& name) const;
    const std::vector<Action*>& actions() const { return actions_; }
    void setGroupIndex(Action* action, int group);
    // Runs every update hook.
    void updateAll();
    // Runs updateAll every `intervalMs` while the program runs (0 stops).
    void setIdleUpdates(int intervalMs);

private:
    std::vector<Action*> actions_;
    std::map<int, QActionGroup*> groups_;
    QTimer* idle_ = nullptr;
};

// A pop-up menu that knows which control it was opened for and runs a hook before it shows
// (after updating its actions).
class PopupMenu : public QMenu {
public:
    explicit PopupMenu(const std::string& name, QWidget* parent = nullptr);
    std::function<void(PopupMenu&)> onPopup;
    QWidget* popupComponent() const { return component_; }
    // Opens at `globalPos` for `component` (modal until closed).
    void popupFor(QWidget* component, const QPoint& globalPos);

private:
    QWidget* component_ = nullptr;
};

// Updates the actions of `menu` each time before it opens.
void updateActionsBeforeShow(QMenu* menu);

} // namespace platform::ui
