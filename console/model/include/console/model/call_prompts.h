// What the console shows the operator as a call arrives: the salutation of the call's filter,
// and the presence warning of the contact a call is for. Main thread only.
#pragma once

namespace console {

struct TServerCallEvent;
class TCallObject;
class TContactDetails;

// An inbound queued call alerting at the operator (not from the service queue) whose filter has
// a salutation: posts WM_SHOWSALUTATIONFORM with the filter, when "Display Salutation" is on.
void GP_DisplaySalutation(const TServerCallEvent& event);
// Shows the presence warning for the contact that `call` (or none) is for; false when the
// window was not opened (no prompt, no presence state, overridden, or one was open already and
// is closed instead).
bool GP_DisplayPresenceWarning(TCallObject* call, TContactDetails* contact);

} // namespace console
