// The voice server manager: one running manager per data root, the main window on the GUI loop.
#include <QApplication>

#include "managers/voice/vsr_form.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"

int main(int argc, char** argv) {
    // Before anything is made: root makes a missing data root only where no other account could
    // lead it elsewhere.
    if (platform::refusedOnUntrustedDataRootPlace("voicehubmgr"))
        return 1;
    platform::growHeapsInLargeSteps();
    platform::ui::prepareWindowedProgram();
    QApplication app(argc, argv);
    platform::ui::SingleInstance instance("TVSRForm");
    if (!instance.claim())
        return 0; // the running manager has been brought to the front
    QApplication::setApplicationDisplayName("Vel Voice Server");
    platform::ui::QtLoop loop;
    managers::voice::TVSRForm form(&loop);
    instance.onRaise = [&form] { platform::ui::SingleInstance::raiseWindow(&form); };
    form.show();
    return loop.runProgram();
}
