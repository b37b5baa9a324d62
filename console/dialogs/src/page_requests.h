// What the paging and page reply dialogs share: clearing the consultation call so that the held
// call comes back and the page step follows once it is connected again. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace console {

class TCallObject;
class TConsoleContext;
class TInvokeIDs;

TInvokeIDs& pageInvokeIDs(TConsoleContext& context);

// The held call of the operator's consultation when one runs (it has a linked call), or nullptr.
TCallObject* consultationHeldCall();
// Clears the consultation call linked to `held` from the operator's device, logged under
// `routine`; the request's result.
int32_t clearConsultationCall(const char* routine, TCallObject& held);

} // namespace console
