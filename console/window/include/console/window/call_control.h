// The routines through which the console answers, holds, parks and takes back the calls that
// the call-distribution server queues. Each sends its request through the agent, keeps the
// invoke ID in its slot of the pending-request table and leaves the rest to the server's answer
// (request_answers.h) and the call events. A data packet that the server does not confirm
// within "Server Requests Time Out MS" ends the routine, with the operator told. Main thread.
#pragma once

#include <string>

namespace console {

class TCallObject;
class TContactDetails;

// Answers the queued call the operator chose (request 98), one answer at a time.
void CC_AnswerCall(TCallObject* call);
// Answers the first queued call in priority order that may be answered; `autoAnswer` only from
// the auto-answer timer.
void CC_AnswerNextCall(bool autoAnswer);
// Puts the current call on hold in the service queue, for the entry (number, name, contact).
void CC_HoldCall(const std::string& forExt, const std::string& forName, TCallObject* call,
                 TContactDetails* contact);
// Parks the current call on the selected free park device, or one the server chooses.
void CC_ParkCall(const std::string& forExt, const std::string& forName, TCallObject* call,
                 TContactDetails* contact, bool reEstablish, bool personalPark);
// Takes a call back out of the service queue onto the operator's free position.
void CC_RetrieveServiceQueueCall(int32_t callID, TCallObject* call, const std::string& revertStatus);

} // namespace console
