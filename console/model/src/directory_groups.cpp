/*
 * Checks a list of directory group entries for a busy lamp that is on, and asks the agent to
 * change one entry's lamp flag. The outcome of that request goes only to the log: the caller gets
 * no result, and the entry's own BusyLamp is not updated here.
 */
#include "console/model/directory_groups.h"

#include <exception>

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/names/code_names.h"

namespace console {

// Stops at the first lamp that is on; an empty list gives false. The cast is unchecked, so the
// list must hold only TDirectoryGroupNo objects.
bool HasBusyLampGroup(const TCustomSearchList& groups) {
    for (int i = 0; i < groups.Count(); ++i)
        if (static_cast<const TDirectoryGroupNo*>(groups.GetObject(i))->BusyLamp)
            return true;
    return false;
}

void GP_ModifyBLFState(const TDirectoryGroupNo* entry, const std::string& numberRef, bool flag) {
    constexpr const char* kName = "GP_ModifyBLFState";
    try {
        assertMainThread();
        // A null entry, or a flag the entry already has, ends the call before anything is logged
        // or sent.
        if (!entry || entry->BusyLamp == flag)
            return;
        const std::string groupRef = entry->Group ? entry->Group->GroupRef : std::string();
        const char letter = flag ? 'Y' : 'N';
        GP_LogFields({kName, "QDXAmendDirectoryGroupNumber(" + entry->EntryRef + "," + groupRef + "," +
                                 numberRef + "," + letter + ")"});
        int32_t invokeID = 0;
        agent::TQDXAgent* agent = consoleContext().G_OperatorOBJ;
        // Without an agent, rc becomes kNotConnected and is logged like any other result, with
        // invoke 0.
        const int32_t rc = agent ? agent->QDXAmendDirectoryGroupNumber(invokeID, entry->EntryRef, groupRef,
                                                                       numberRef, letter)
                                 : agent::kNotConnected;
        std::string name;
        GP_GetReturnCode(rc, name);
        GP_LogFields(
            {kName, "QDXAmendDirectoryGroupNumber - " + name, "Invoke: " + std::to_string(invokeID)});
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

} // namespace console
