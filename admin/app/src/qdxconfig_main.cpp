// The administration program: one running program per data root, the main window, the loop.
#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "admin/app/main_form.h"
#include "admin/base/admin_context.h"
#include "admin/frame/ui_messages.h"
#include "admin/ldap/ldap_setup_form.h"
#include "admin/paging/paging_messages_form.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/db.h"
#include "platform/loop.h"
#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"

namespace {

// What escapes a handler of the loop is said (a database error as such, any other with its own
// text after the general one) and the program goes on; nothing is logged.
class AdminApplication final : public QApplication {
public:
    using QApplication::QApplication;
    static void say(const std::string& text) {
        platform::ui::MessageRequest request;
        request.text = text;
        platform::ui::showMessage(request);
    }
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const platform::db::DatabaseFileRefused& e) {
            // Not the connection details: the file, and what to do about it.
            say("The database cannot be opened: " + e.diagnostics().front().message + ".");
        } catch (const platform::db::DbError&) {
            say("Incorrect ACD database connection details.");
        } catch (const std::exception& e) {
            say("An unknown error has occurred in this application.");
            say(e.what());
        }
        return false;
    }
};

// Why this account cannot write in `root`, with what to do, or nothing: the folder opened as the
// program's writes open it (no link of another account's on the way is followed) and asked for
// write access.
std::string writeFault(const std::filesystem::path& root) {
    const platform::detail::Fd folder(platform::openFolderForWriting(root));
    int error = 0;
    if (folder.get() < 0 || ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        error = errno;
    if (error == 0)
        return {};
    if (error == ELOOP)
        return "its path runs through " + platform::openFaultText(error) +
               " (another account's, or in a folder another account may change). Set CALLPLEXA_ROOT to "
               "the folder's own path";
    return platform::openFaultText(error) +
           ". Give this account write access to it, or set CALLPLEXA_ROOT to a folder it can write";
}

// A data root the program cannot write would lose its logs, its settings and the guard that keeps
// it the one running program: the start ends, saying which folder and why, before anything else.
bool refusedOnUnwritableDataRoot() {
    std::string root, why;
    try {
        const std::filesystem::path folder = platform::dataRoot();
        root = folder.string();
        why = writeFault(folder);
    } catch (const std::filesystem::filesystem_error& e) {
        if (e.path1().empty()) { // no folder named at all
            std::fprintf(stderr, "qdxconfig does not start: %s\n", e.what());
            return true;
        }
        root = e.path1().string();
        why = e.code().message() + ". Set CALLPLEXA_ROOT to a folder this account can write";
    }
    if (why.empty())
        return false;
    std::fprintf(stderr, "qdxconfig does not start: its data root %s cannot be written: %s.\n", root.c_str(),
                 why.c_str());
    return true;
}

// The window and its loop, until the window closes.
int run(platform::ui::SingleInstance* instance) {
    platform::ui::QtLoop loop;
    platform::Registry registry;
    admin::UiAdminMessages messages;
    admin::TAdminContext context;
    context.Registry = &registry;
    context.Messages = &messages;
    context.MainLoop = &loop;
    context.ProgramFolder = platform::dataRoot();
    auto form = std::make_unique<admin::TQdxConfigurationForm>(context, registry);
    admin::AddEditorViews(*form, context);
    admin::AddLDAPSyncView(*form, context);
    admin::AddPagingMsgView(*form, context);
    admin::AddVoiceView(*form, context);
    instance->onRaise = [&form] { platform::ui::SingleInstance::raiseWindow(form.get()); };
    form->FormCreate();
    form->CreateStartForms();
    // The start pauses before the window shows, on the program's clock; nothing fills the pause.
    platform::EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(2000));
    form->show();
    const int code = loop.runProgram();
    form.reset();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is written: root's files in another account's data root would stop that
    // account's own run.
    if (platform::refusedOnAnotherAccountsDataRoot("qdxconfig") || refusedOnUnwritableDataRoot())
        return 1;
    platform::ui::prepareWindowedProgram();
    AdminApplication app(argc, argv);
    std::unique_ptr<platform::ui::SingleInstance> instance = admin::CheckSingleInstance();
    if (!instance)
        return 0; // the running program has been brought to the front
    QApplication::setApplicationName(admin::kAdminCaption);
    try {
        return run(instance.get());
    } catch (const platform::db::DbError&) {
        // A database error that escaped the start ends the program.
        AdminApplication::say(
            "BDE configuration may be missing or incorrect and may need to be re-installed.");
        return 1;
    }
}
