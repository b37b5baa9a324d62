// The operator console: one running console per data root, the main window and its dialogs,
// the message loop.
#include <QApplication>

#include <memory>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/window/console_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"

int main(int argc, char** argv) {
    // Before anything is written: root's files in another account's data root would stop that
    // account's own run.
    if (platform::refusedOnAnotherAccountsDataRoot("zarazeri"))
        return 1;
    platform::growHeapsInLargeSteps();
    platform::ui::prepareWindowedProgram();
    QApplication app(argc, argv);
    platform::ui::SingleInstance instance("zarazeri");
    if (!instance.claim())
        return 0; // the running console has been brought to the front

    platform::ui::QtLoop loop;
    platform::Registry registry;
    console::TConsoleContext context;
    console::ConsoleFormEnvironment environment;
    environment.registry = &registry;
    environment.makeTSAPI = [] { return std::make_unique<console::TTSAPI>(); };
    environment.makeAgent = [&loop] { return std::make_unique<console::agent::TQDXAgent>(&loop); };
    auto form = std::make_unique<console::TConsoleForm>(context, loop, std::move(environment));
    instance.onRaise = [&form] { platform::ui::SingleInstance::raiseWindow(form.get()); };
    if (!form->FormCreate())
        return 1;
    form->show();
    const int code = loop.runProgram();
    form.reset();
    return code;
}
