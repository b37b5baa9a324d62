// What the console shows the operator as a call arrives: the salutation of the call's filter,
// and the presence warning of the contact a call is for. Main thread only.
#pragma once

namespace console {

struct TServerCallEvent;

// An inbound queued call alerting at the operator (not from the service queue) whose filter has
// a salutation: posts WM_SHOWSALUTATIONFORM with the filter, when "Display Salutation" is on.
void GP_DisplaySalutation(const TServerCallEvent& event);

} // namespace console
