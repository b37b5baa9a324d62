// The wallboard: one running wallboard per data root, the splash during start-up, the main
// window and the message loop.
#include <QApplication>

#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"
#include "wallboard/app/main_form.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/context.h"

int main(int argc, char** argv) {
    // Before anything is written: root's files in another account's data root would stop that
    // account's own run.
    if (platform::refusedOnAnotherAccountsDataRoot("queueboard"))
        return 1;
    platform::growHeapsInLargeSteps();
    platform::ui::prepareWindowedProgram();
    QApplication app(argc, argv);
    platform::ui::SingleInstance instance("queueboard");
    if (!instance.claim())
        return 0; // the running wallboard has been brought to the front

    platform::ui::QtLoop loop;
    QApplication::setApplicationName("VEL Plexa Wallboard");
    wallboard::TWallboardContext context;
    wallboard::TWallBoardForm form(context);
    instance.onRaise = [&form] { platform::ui::SingleInstance::raiseWindow(&form); };
    auto splash = std::make_unique<wallboard::TFlashForm>();
    splash->Centre();
    splash->show();
    QApplication::processEvents();
    if (!form.InitializeEntireApplication()) {
        form.Closing = true;
        form.ExitEntireApplication(false);
        return 0;
    }
    splash.reset();
    form.show();
    return loop.runProgram();
}
