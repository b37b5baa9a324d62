#include "console/model/message_boxes.h"

#include <exception>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "platform/loop.h"

namespace console {

namespace {

std::string consoleText(ConsoleWindow* w, std::string_view english) {
    return w ? w->ConsoleText(english) : std::string(english);
}

// Connects to the other server: the alternate one when the primary was in use.
void switchServers() {
    const ConsoleServices& services = consoleServices();
    if (!consoleContext().G_Operator_Registry || !services.swapServers)
        return;
    const TRegistryObject& s = *consoleContext().G_Operator_Registry;
    if (s.ServerName == s.LastConnectedServer)
        services.swapServers(WindowAction::ConnectionAlternateServerAction,
                             WindowAction::ConnectionPrimaryServerAction, s.ServerName2);
    else
        services.swapServers(WindowAction::ConnectionPrimaryServerAction,
                             WindowAction::ConnectionAlternateServerAction, s.ServerName);
}

void bringToFront() {
    GP_MaximizeApp(1);
}
} // namespace

void GP_DisplayMsgBox(const std::string& text, TMsgDlgButtons buttons, int kind) {
    try {
        platform::EventLoop* loop = consoleServices().mainLoop;
        if (loop == nullptr) {
            GP_LogFields({"GP_DisplayMsgBox", "No window for the message", text});
            return;
        }
        loop->post([text, buttons, kind] { GP_AutoMsgBox(text, buttons, kind); });
    } catch (const std::exception& e) {
        EXCEPTION("GP_DisplayMsgBox", e.what());
    }
}

void GP_AutoMsgBox(const std::string& text, TMsgDlgButtons buttons, int kind) {
    try {
        ConsoleWindow* w = consoleServices().window;
        ConsoleMessageBoxes* boxes = consoleServices().messageBoxes;
        if (boxes == nullptr || w == nullptr) {
            GP_LogFields({"GP_AutoMsgBox", "No window for the message", text});
            return;
        }
        switch (kind) {
        case kMsgBoxPhoneOutOfService: {
            if (!w->ImageVisible(WindowImage::OpPhoneOOSImage))
                return;
            bringToFront();
            consoleContext().PendingBoxOpen = true;
            bool shown = false;
            try {
                shown = boxes->ShowPendingBox(text);
            } catch (...) {
                consoleContext().PendingBoxOpen = false;
                throw;
            }
            consoleContext().PendingBoxOpen = false;
            if (!shown)
                boxes->ShowInformation(text, mbOK);
            return;
        }
        case kMsgBoxPhoneSettingsChanged: {
            if (!w->FormExists(WindowForm::ChangedPhoneSettingsForm) ||
                w->FormVisible(WindowForm::ChangedPhoneSettingsForm))
                return;
            bringToFront();
            if (w->ShowFormModal(WindowForm::ChangedPhoneSettingsForm) == ModalResult::mrOk)
                w->ExecuteAction(WindowAction::FileLogoutAction);
            w->FreeForm(WindowForm::ChangedPhoneSettingsForm);
            return;
        }
        case kMsgBoxConnectionLost: {
            ModalResult result = ModalResult::mrNo;
            const TRegistryObject* settings = consoleContext().G_Operator_Registry.get();
            const bool showAlternate = settings && settings->ShowAlternateServer;
            if (showAlternate) {
                bringToFront();
                if (!text.empty())
                    result = boxes->ShowInformation(text, buttons);
            }
            bringToFront();
            if (result == ModalResult::mrNo) {
                const std::string server = settings ? settings->LastConnectedServer : "";
                result = boxes->ShowInformation(consoleText(w, "server: ") + server +
                                                    consoleText(w, " connection lost. Retry log on?"),
                                                mbCancel | mbRetry);
            }
            if (result == ModalResult::mrYes || result == ModalResult::mrRetry) {
                if (result == ModalResult::mrYes)
                    switchServers();
                GP_MouseOn();
                w->LoginFormEnableControls();
                w->ShowFormModal(WindowForm::LoginForm);
            }
            return;
        }
        case kMsgBoxSwitchServer: {
            bringToFront();
            if (!text.empty() && boxes->ShowInformation(text, buttons) == ModalResult::mrYes) {
                switchServers();
                GP_MouseOn();
            }
            return;
        }
        default:
            bringToFront();
            if (!text.empty())
                boxes->ShowInformation(text, buttons);
            return;
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_AutoMsgBox", e.what());
    }
}

bool GP_PendingErrorBoxOpen() {
    const TConsoleContext* context = currentConsoleContext();
    return context && context->PendingBoxOpen;
}

void GP_ClosePendingErrorBox() {
    try {
        if (consoleContext().PendingBoxOpen && consoleServices().messageBoxes)
            consoleServices().messageBoxes->ClosePendingBox();
    } catch (const std::exception& e) {
        EXCEPTION("GP_ClosePendingErrorBox", e.what());
    }
}

void GP_MaximizeApp(int mode) {
    try {
        ConsoleWindow* w = consoleServices().window;
        if (w == nullptr)
            return;
        const bool proceed =
            mode == 0 ? consoleContext().CurrentCallList.Count() == 0 : (mode == 1 || mode == 2);
        if (!proceed)
            return;
        if (w->IsMinimized())
            w->Restore();
        if (!w->ApplicationActive()) {
            w->SendShiftKeyUp();
            w->BringToFront();
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_MaximizeApp", e.what());
    }
}

void GP_UpdateStatusBar(const std::string& text, int panel) {
    try {
        if (ConsoleWindow* w = consoleServices().window) {
            w->SetStatusPanelText(panel, text);
            w->Refresh();
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_UpdateStatusBar", e.what());
    }
}

void GP_MouseOff() {
    try {
        if (ConsoleWindow* w = consoleServices().window)
            w->SetHourGlass(true);
    } catch (const std::exception& e) {
        EXCEPTION("GP_MouseOff", e.what());
    }
}

void GP_MouseOn() {
    try {
        if (ConsoleWindow* w = consoleServices().window)
            w->SetHourGlass(false);
    } catch (const std::exception& e) {
        EXCEPTION("GP_MouseOn", e.what());
    }
}

} // namespace console
