// What the operator settings dialog needs besides its own controls: the main window's panels
// that follow an applied change at once, and the agent whose state gives the edit rights and
// whose connection the server pages change. The console implements the first over its main
// window; TOperatorAgent serves the second from the context's agent. Tests use fakes.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/model/line_list.h"

namespace console {

class TSettingsConsole {
public:
    virtual ~TSettingsConsole() = default;

    // Each directory list's current sort index from its (new) default sort column.
    virtual void SetupBusyLampSort() = 0;
    virtual void SetupInternalDirectorySort() = 0;
    virtual void SetupExternalDirectorySort() = 0;
    // Refills the list from the view it shows: the view's own list when it has one (a call
    // filter's view), else the view's sorted list for the list's current sort index.
    virtual void PopulateBusyLampList() = 0;
    virtual void PopulateInternalDirectoryList() = 0;
    virtual void PopulateExternalDirectoryList() = 0;
    // Rebuilds the directory's columns from the settings; with `rebuildHeader` its header too.
    virtual void SetupInternalDirectory(bool rebuildHeader) = 0;
    virtual void SetupExternalDirectory(bool rebuildHeader) = 0;
    // Repaints a directory list box (BusyLampList, InternalDirectoryListBox, ExternalNumbersList).
    virtual void RepaintList(WindowList list) = 0;
    // Repaints the header control over InternalDirectoryListBox or ExternalNumbersList.
    virtual void RepaintHeader(WindowList list) = 0;
    // The routing tags of the call lists follow "Display Call Routing Tag".
    virtual void RefreshRoutingTagInfo() = 0;
    // The call-filter buttons follow "Display Call Filter Busy Lamp".
    virtual void SetFilterButtonStates() = 0;
    // Opens the console's help on a context number.
    virtual void ShowHelp(int context) = 0;
};

// The agent as the dialog sees it. Request results are those of the agent (0 sent).
class TSettingsAgent {
public:
    virtual ~TSettingsAgent() = default;
    virtual bool Connected() const = 0;
    virtual bool LoggedIn() const = 0;
    virtual bool SupervisorInd() const = 0;
    // The server it is connected to.
    virtual std::string ServerName() const = 0;
    virtual int32_t QDXConnect(int32_t addressType, const std::string& server, uint16_t port) = 0;
    virtual int32_t QDXDisconnect() = 0;
    virtual int32_t QDXAgentLogout(int32_t& invokeID) = 0;
};

// The context's agent (G_OperatorOBJ), looked up at each call; while there is none the agent
// is neither connected nor logged in and no request is sent.
class TOperatorAgent final : public TSettingsAgent {
public:
    bool Connected() const override;
    bool LoggedIn() const override;
    bool SupervisorInd() const override;
    std::string ServerName() const override;
    int32_t QDXConnect(int32_t addressType, const std::string& server, uint16_t port) override;
    int32_t QDXDisconnect() override;
    int32_t QDXAgentLogout(int32_t& invokeID) override;
};

} // namespace console
