// The sync service manager: one running manager per data root, its context on the GUI loop, the
// main window.
#include <QApplication>

#include "managers/ldap/ldap_context.h"
#include "managers/ldap/ldap_server_form.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"

int main(int argc, char** argv) {
    // Before anything is made: root makes a missing data root only where no other account could
    // lead it elsewhere.
    if (platform::refusedOnUntrustedDataRootPlace("velldapmanager"))
        return 1;
    platform::growHeapsInLargeSteps();
    platform::ui::prepareWindowedProgram();
    QApplication app(argc, argv);
    platform::ui::SingleInstance instance("TLDAPServerForm");
    if (!instance.claim())
        return 0; // the running manager has been brought to the front
    QApplication::setApplicationDisplayName("LDAP Server Manager");
    platform::ui::QtLoop loop;
    managers::ldap::TLDAPManagerContext context(&loop);
    managers::ldap::TLDAPServerForm form(context);
    instance.onRaise = [&form] { platform::ui::SingleInstance::raiseWindow(&form); };
    form.show();
    return loop.runProgram();
}
