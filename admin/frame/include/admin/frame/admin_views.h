// The views the main window shows in its host panel, what a view asks of the window that shows it,
// and the registry of the views' makers: the editors fill it and the main window opens its menu's
// views from it, so neither includes the other. Also the program's help pages. See docs/admin.md.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui_app.h"

class QWidget;

namespace admin {

// What the main window asks of a view: the panel holding all its controls, its caption and its
// initialisation (false: it refused, showed its own message, hid its panel and called
// ResetFormReferences).
class TAdminView {
public:
    virtual ~TAdminView() = default;
    virtual QWidget& Panel() = 0;
    virtual std::string Caption() const = 0;
    virtual bool FormInitialise() = 0;
    // What the main window's close does while the view is open: its cancel (or OK) button.
    virtual void Leave() = 0;
};

// The views of the "&Database" and "&Configuration" menus, in the menu's order.
enum class ViewKind {
    ConfigDBOptions,
    LogDBOptions,
    ServerSettings,
    Gateway,
    LDAP,
    Messaging,
    Users,
    ReasonCodes,
    CallCompletion,
    Presence,
    ACD,
    Voice,
    ApplicationQueue,
    Console,
    Web
};

// What a view asks of the window that shows it.
class TViewHost {
public:
    virtual ~TViewHost() = default;
    // The window: the parent of the view's dialogs.
    virtual QWidget& Window() = 0;
    // The view has closed: its panel hides and the window takes back its caption, menus and help
    // context.
    virtual void ResetFormReferences() = 0;
    // The help context that F1 and the Help buttons show while the view is open.
    virtual void SetHelpContext(int context) = 0;
    virtual int HelpContext() const = 0;
};

// The views' makers by kind; a kind without one opens nothing.
class TViewRegistry {
public:
    using ViewFactory = std::function<std::unique_ptr<TAdminView>(TViewHost&)>;

    // The kind's maker, replacing the one it had.
    void Add(ViewKind kind, ViewFactory factory) { factories_[kind] = std::move(factory); }
    // The kind's maker, or none.
    const ViewFactory* Find(ViewKind kind) const {
        const auto found = factories_.find(kind);
        return found == factories_.end() ? nullptr : &found->second;
    }

private:
    std::map<ViewKind, ViewFactory> factories_;
};

// The help pages of the program: the folder HELP/CONFIG2 in the program folder, one page per
// context number (see platform::ui::HelpFolder).
platform::ui::HelpFolder AdminHelpFile();
// Opens the page of a help context; says "Help is not currently available." when it cannot.
void ShowHelp(int context);

// An information box through the context's messages (none without them).
void Inform(const std::string& text);

} // namespace admin
