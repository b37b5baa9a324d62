// The dial key and the dialling box. With no connected call selected a dialled number makes a
// call from the operator's extension; with one, the first dial key arms a transfer that the
// consultation-transfer timer makes a consultation one second later, and a second dial key
// within that second makes it blind: through the service queue, a blind-transfer request, or a
// consultation that gives the call back by itself. Ctrl with a digit sends a DTMF tone into a
// connected outbound call; other digits collect in the dialling box. Main thread only.
#pragma once

#include <string>

#include "console/window/call_window.h"

namespace console {

class TCallObject;

// The key code of Enter, the dial key.
inline constexpr int kEnter = 13;

// `key`: the character typed (kEnter, 0 none); `inNo`: the number to dial (empty for one
// typed character). `displayObject` is only handed on to the tool-button refresh.
void ProcessDialKey(TObject* displayObject, int key, TShiftState shift, const std::string& inNo,
                    bool consultation = false, bool campon = false, bool reEstablish = false);
// Space and backspace for the dialling box.
void KP_ProcessDialingBoxCharKey(int key);
// The call the dial key acts on during a conference: the first current call that controls the
// conference, else the selected one; none without a selection.
TCallObject* GetConfController();

} // namespace console
