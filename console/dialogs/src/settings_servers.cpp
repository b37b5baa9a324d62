// The settings dialog's two server pages: which server the console uses, connecting the agent
// to it at once, and the traffic light of the active server.
#include "console/dialogs/settings_servers.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "console/agent/qdx_agent.h"
#include "console/dialogs/settings_form.h"
#include "console/model/invoke_ids.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "settings_internal.h"

namespace console {

using namespace settings_detail;
using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

// Fills the two pages from the settings and keeps their lights, fields and buttons in step with
// the agent, which is looked up afresh on each call so that having none gives neutral answers.
// loadServerPages sets the texts, then SetServerTabEnabledState derives the rest from the stored
// name, the last connected name and the name the agent reports. Connect talks to the agent at once
// and stores the name only on success, while Activate drops a connection to a different server and
// stores the name without connecting. The Loading flag marks changes made by the code itself, so
// that the handlers do not treat them as the user's.
agent::TQDXAgent* operatorAgent() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_OperatorOBJ : nullptr;
}

std::string trimmedText(const QLineEdit* edit) {
    return std::string(platform::trim(fromQt(edit->text())));
}

enum Light { kRed, kAmber, kGreen };

constexpr const char* kConnectLabel = "TOperatorSettingsForm.ConnectButtonClick";

} // namespace

// Without an agent this is false, as LoggedIn is, so the pages then behave as disconnected and
// logged out.
bool TOperatorAgent::Connected() const {
    return operatorAgent() && operatorAgent()->Connected();
}
bool TOperatorAgent::LoggedIn() const {
    return operatorAgent() && operatorAgent()->LoggedIn();
}
bool TOperatorAgent::SupervisorInd() const {
    return operatorAgent() && operatorAgent()->P().SupervisorInd;
}
std::string TOperatorAgent::ServerName() const {
    return operatorAgent() ? operatorAgent()->P().ServerName : std::string();
}
// kNotSent takes the place of the agent's return code when there is no agent to pass the request
// to.
int32_t TOperatorAgent::QDXConnect(int32_t addressType, const std::string& server, uint16_t port) {
    return operatorAgent() ? operatorAgent()->QDXConnect(addressType, server, port) : agent::kNotSent;
}
int32_t TOperatorAgent::QDXDisconnect() {
    return operatorAgent() ? operatorAgent()->QDXDisconnect() : agent::kNotSent;
}
int32_t TOperatorAgent::QDXAgentLogout(int32_t& invokeID) {
    return operatorAgent() ? operatorAgent()->QDXAgentLogout(invokeID) : agent::kNotSent;
}

// Makes the server the chosen one without connecting to it. The result of the disconnect is only
// logged, so the settings are written even when it fails.
void GP_ActivateServer(TSettingsAgent& agent, bool primary, const std::string& server) {
    try {
        // Case is ignored here: a connection to "PBX1" survives activating "pbx1", while
        // activating "PBX2" ends it.
        if (agent.Connected() && !platform::equalsIgnoreCase(agent.ServerName(), server)) {
            GP_LogFields({"GP_ActivateServer", "QDXDisconnect"});
            const int32_t result = agent.QDXDisconnect();
            GP_LogFields({"GP_ActivateServer", "QDXDisconnect - " + ReturnCodeName(result)});
        }
        TRegistryObject& settings = reg();
        (primary ? settings.ServerName : settings.ServerName2) = server;
        // SetServerTabEnabledState shows green only when this name, the page's stored name and the
        // agent's name all agree.
        settings.LastConnectedServer = server;
    } catch (const std::exception& e) {
        EXCEPTION("GP_ActivateServer", e.what());
    }
}

// Entry point for code outside the form. It does nothing unless the dialog is on screen.
void OperatorSettingsSetServerTabEnabledState() {
    TOperatorSettingsForm* form = OperatorSettingsForm();
    if (!form || !form->isVisible())
        return;
    // While Loading is set, ServerRadioButtonClick does not move the focus and ServerEditChange
    // returns at once, so a refresh cannot disturb what the user is doing.
    form->Loading = true;
    form->SetServerTabEnabledState();
    form->Loading = false;
}

// Walks up the parents, starting with the control itself. Whatever does not lie under the
// alternate page, a null control included, counts as primary.
TServerPage& TOperatorSettingsForm::serverPageOf(const QObject* control) {
    for (const QObject* o = control; o; o = o->parent())
        if (o == AlternateServer.Page)
            return AlternateServer;
    return PrimaryServer;
}

// Shows one light and hides the other two. Any value besides green and amber gets the "not
// connected" text.
void TOperatorSettingsForm::setServerStatus(TServerPage& page, int light) {
    page.RedLight->setVisible(light == kRed);
    page.AmberLight->setVisible(light == kAmber);
    page.GreenLight->setVisible(light == kGreen);
    page.StatusLabel->setText(toQt(light == kGreen   ? strCONNECTED_TEXT
                                   : light == kAmber ? strCONNECTING_TEXT
                                                     : strNOT_CONNECTED_TEXT));
}

void TOperatorSettingsForm::loadServerPages() {
    const TRegistryObject& settings = reg();
    PageControl1->setPageVisible(PageControl1->indexOf(AlternateServerTabSheet),
                                 settings.ShowAlternateServer);
    for (TServerPage* page : {&PrimaryServer, &AlternateServer}) {
        const std::string& server = page->Primary ? settings.ServerName : settings.ServerName2;
        // The name choice is the default, so a page with no stored server opens with it and with
        // both fields empty.
        page->NameRadio->setChecked(true);
        page->NameEdit->clear();
        page->AddressEdit->clear();
        page->Connect->setEnabled(false);
        if (server.empty())
            continue;
        if (GP_IsIPAddress(server)) {
            page->AddressRadio->setChecked(true);
            page->AddressEdit->setText(toQt(server));
        } else {
            page->NameEdit->setText(toQt(server));
        }
        page->Connect->setEnabled(!(agent_.Connected() && agent_.LoggedIn()));
    }
    // Has to come last: it reads the radio buttons and texts set above, and its decision on
    // Connect replaces the one made in the loop.
    SetServerTabEnabledState();
}

// Compares the stored names with the agent's only, leaving LastConnectedServer out, so both pages
// turn green if they hold the same active name. A blank active name matches nothing, otherwise an
// empty page would light up green.
void TOperatorSettingsForm::setServerLights() {
    const TRegistryObject& settings = reg();
    const std::string active = agent_.ServerName();
    for (TServerPage* page : {&PrimaryServer, &AlternateServer}) {
        const std::string& server = page->Primary ? settings.ServerName : settings.ServerName2;
        setServerStatus(*page, server == active && !platform::trim(active).empty() ? kGreen : kRed);
        page->Connect->setDefault(false);
        page->Activate->setDefault(false);
    }
}

void TOperatorSettingsForm::SetServerTabEnabledState() {
    guarded("SetServerTabEnabledState", [&] {
        const TRegistryObject& settings = reg();
        const bool loggedOut = !agent_.LoggedIn();
        const std::string active = agent_.ServerName();
        for (TServerPage* page : {&PrimaryServer, &AlternateServer}) {
            for (QWidget* label : page->Labels)
                label->setEnabled(loggedOut);
            SetControlState(page->Group, loggedOut);
            page->Activate->setEnabled(loggedOut);

            QRadioButton* chosen = page->NameRadio->isChecked() ? page->NameRadio : page->AddressRadio;
            QLineEdit* edit = chosen == page->NameRadio ? page->NameEdit : page->AddressEdit;
            // Read before ServerRadioButtonClick, which clears both fields while the agent is
            // logged in. The text is put back afterwards, so the server stays readable in the
            // disabled page.
            const std::string text = trimmedText(edit);
            ServerRadioButtonClick(chosen);
            edit->setText(toQt(text));

            const std::string& server = page->Primary ? settings.ServerName : settings.ServerName2;
            const bool isActive = !platform::trim(settings.LastConnectedServer).empty() &&
                                  settings.LastConnectedServer == server && server == active &&
                                  !platform::trim(active).empty();
            setServerStatus(*page, isActive ? kGreen : kRed);
            // Connect is offered only for the active server while it is not connected. With "PBX1"
            // stored, last connected and reported by the agent, a lost connection gives Connect on
            // and Activate off; once connected but logged out, it is the reverse.
            page->Connect->setEnabled(isActive && !agent_.Connected());
            page->Activate->setEnabled(!page->Connect->isEnabled() && loggedOut);
        }
    });
}

// The sender serves only to find the page; the state comes from the radio buttons themselves. The
// field of the unchecked choice is cleared, so at most one of the two keeps a text, and
// ActivateButtonClick can take whichever is filled.
void TOperatorSettingsForm::ServerRadioButtonClick(QRadioButton* sender) {
    guarded("ServerRadioButtonClick", [&] {
        TServerPage& page = serverPageOf(sender);
        const bool loggedOut = !agent_.LoggedIn();
        const std::pair<QRadioButton*, QLineEdit*> choices[] = {{page.NameRadio, page.NameEdit},
                                                                {page.AddressRadio, page.AddressEdit}};
        for (const auto& [radio, edit] : choices) {
            const bool on = radio->isChecked() && loggedOut;
            SetControlState(edit, on);
            if (on && !Loading)
                edit->setFocus();
            if (!on)
                edit->clear();
        }
    });
}

// Connected to "PBX1", typing "pbx1" turns Connect off, Activate on and makes OK the default
// button; "pbx2" turns Connect on and makes it the default. An emptied field leaves Connect as it
// was.
void TOperatorSettingsForm::ServerEditChange(QLineEdit* sender) {
    if (Loading)
        return;
    guarded("ServerEditChange", [&] {
        TServerPage& page = serverPageOf(sender);
        const std::string text = trimmedText(sender);
        if (agent_.Connected() && platform::equalsIgnoreCase(text, agent_.ServerName()))
            page.Connect->setEnabled(false);
        else if (!text.empty())
            page.Connect->setEnabled(true);
        page.Activate->setEnabled(!page.Connect->isEnabled());
        setDefaultButton(page.Connect->isEnabled() ? page.Connect : OkBtn);
    });
}

void TOperatorSettingsForm::ConnectButtonClick(QPushButton* sender) {
    guarded("ConnectButtonClick", [&] {
        TServerPage& page = serverPageOf(sender);
        const bool byName = page.NameRadio->isChecked();
        const int32_t addressType = byName ? agent::IPCT_NAME : agent::IPCT_ADDRESS;
        QLineEdit* edit = byName ? page.NameEdit : page.AddressEdit;
        const std::string server = trimmedText(edit);
        if (server.empty()) {
            edit->setFocus();
            platform::ui::showInformation(strMUST_SPECIFY_SERVER, {}, this);
            return;
        }
        if (agent_.Connected() && agent_.ServerName() == server) {
            edit->setFocus();
            platform::ui::showInformation(strALREADY_CONNECTED_TO_THIS_SERVER, {}, this);
            return;
        }
        // Declared outside the block so that the hourglass ends before a message box opens.
        int32_t result = 0;
        {
            platform::ui::HourglassScope hourglass;
            sender->setEnabled(false);
            setDefaultButton(OkBtn);
            page.Activate->setEnabled(false);
            // The order is logout, disconnect, connect. A failed step is logged but does not stop
            // the next one.
            if (agent_.LoggedIn()) {
                GP_LogFields({kConnectLabel, "QDXAgentLogout"});
                int32_t invokeID = 0;
                const int32_t logout = agent_.QDXAgentLogout(invokeID);
                // The invoke ID of this logout is kept in the context, where code beyond this
                // dialog can find it.
                if (TInvokeIDs* ids = consoleContext().G_InvokeIDs.get())
                    ids->Logout = invokeID;
                GP_LogFields({kConnectLabel, "QDXAgentLogout - " + ReturnCodeName(logout),
                              "Invoke: " + std::to_string(invokeID)});
            }
            if (agent_.Connected()) {
                GP_LogFields({kConnectLabel, "QDXDisconnect"});
                GP_LogFields({kConnectLabel, "QDXDisconnect - " + ReturnCodeName(agent_.QDXDisconnect())});
            }
            const uint16_t port = static_cast<uint16_t>(reg().ServerPortNo);
            const std::string request =
                "QDXConnect(" + std::to_string(addressType) + "," + server + "," + std::to_string(port) + ")";
            // Logged before the call as well as after it, so the log shows the attempt even if the
            // call does not return.
            GP_LogFields({kConnectLabel, request});
            result = agent_.QDXConnect(addressType, server, port);
            GP_LogFields({kConnectLabel, request + " - " + ReturnCodeName(result)});
        }
        // On success the button stays disabled, as there is nothing left to connect to.
        if (result == 0) {
            (page.Primary ? reg().ServerName : reg().ServerName2) = fromQt(edit->text());
            return;
        }
        if (result == 1)
            platform::ui::showInformation(strUNABLE_TO_CONNECT_TO_SERVER, {}, this);
        else if (result == 2)
            platform::ui::showInformation(strSPECIFIED_SERVER_NOT_LOCATED, {}, this);
        // Reached for any nonzero result, also for those without a message of their own, so that
        // the user can try again.
        sender->setEnabled(true);
        edit->setFocus();
    });
}

void TOperatorSettingsForm::ActivateButtonClick(QPushButton* sender) {
    guarded("ActivateButtonClick", [&] {
        TServerPage& page = serverPageOf(sender);
        TServerPage& other = &page == &PrimaryServer ? AlternateServer : PrimaryServer;
        std::string server = trimmedText(page.NameEdit);
        if (server.empty())
            server = trimmedText(page.AddressEdit);
        // Nothing to activate: refused as "Connect" refuses it.
        if (server.empty()) {
            (page.NameRadio->isChecked() ? page.NameEdit : page.AddressEdit)->setFocus();
            platform::ui::showInformation(strMUST_SPECIFY_SERVER, {}, this);
            return;
        }
        platform::ui::HourglassScope hourglass;
        setServerStatus(page, kAmber);
        setServerStatus(other, kRed);
        // Lets the amber light be painted before the call below, which may hold up the event loop.
        QApplication::processEvents();
        GP_ActivateServer(agent_, page.Primary, server);
        setServerStatus(page, kGreen);
        setServerStatus(other, kRed);
        Loading = true;
        // The green set above is provisional: this call works out both lights again from the
        // stored names and the agent's, and adjusts the buttons.
        SetServerTabEnabledState();
        Loading = false;
    });
}

} // namespace console
