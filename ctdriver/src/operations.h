// The call-control operations behind the exports: checking operations (CTAPI...) that find the
// device and the call and refuse what cannot work, and request operations (CITAPI...) that issue
// the line-API request. A request operation given a process entry is a step of a multi-request
// operation and returns the line API's raw result; without one it completes by the request rule.
// Driver thread only.
#pragma once

#include <cstdint>

#include "environment.h"

namespace ctdriver {

// ---- shared by the operations
// lineSetCallPrivilege(owner); the result does not matter.
void takeOwnership(uint32_t hCall);
// The address of a host device name (null: none).
TAddrObjNode* findDevice(TVelTAPIEnvironment& env, const char* name);
// The connection of `call` on `address` (null: none).
TConnection* connectionOn(const TCallObj* call, const TAddrObjNode* address);
// A call object with a connection on the address or its duplicates (null: none).
TCallObj* callOnAddress(const TAddrObjNode* address, int32_t callId);
// The extension version of the address's line without its flag bits (0 without a line).
uint32_t extensionVersion(const TAddrObjNode* address);
// A call in talk (16) or on hold (32), as blind transfers need it.
bool connectedOrHeld(int32_t state);
// Fills `address`'s marriage record for a call that the driver sends there.
void marry(TAddrObjNode* address, const TCallObj* call, const char* sourceNumber, const char* sourceDevice);
// Installs the transfer step of the pending-request processes.

// ---- transfers, conference, toggling
int32_t CTAPIBlindTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                           const char* destination);
int32_t CITAPIBlindTransfer(TVelTAPIEnvironment& env, TAddrObjNode* address, uint32_t hCall,
                            const char* destination);
int32_t CITAPIBlindTransfer1(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* address,
                             uint32_t hCall, const char* destination);
int32_t CITAPIBlindTransfer2(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* address,
                             uint32_t hCall, const char* destination);
int32_t CITAPIBlindTransfer3(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* address,
                             uint32_t hCall, const char* destination);
int32_t CTAPIConsultationTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                  const char* destination);
int32_t CITAPIConsultationTransfer(TVelTAPIEnvironment& env, TAddrObjNode* address, uint32_t hCall,
                                   const char* destination);
int32_t CTAPIDirectTransfer(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                            const char* device);
int32_t CITAPIDirectTransfer(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t heldCall,
                             uint32_t currentCall);
int32_t CTAPIConferenceCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                            const char* device);
int32_t CTAPIAlternateCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                           const char* device);
int32_t CTAPIReconnectCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                           const char* device);
// The raw result of lineSwapHold or of the provider's swap-hold request.
uint32_t CICiscoSwapHoldCall(TVelTAPIEnvironment& env, TAddrObjNode* address, bool plainHold,
                             uint32_t current, uint32_t held, uint32_t currentId, uint32_t heldId);

// ---- forwarding, do not disturb, message waiting
int32_t CTAPIUpdateFeatures(TVelTAPIEnvironment& env, TAddrObjNode* address, const LINEFORWARDLIST* list);
int32_t CTAPIQueryForward(TVelTAPIEnvironment& env, const char* device);
int32_t CTAPISetForward(TVelTAPIEnvironment& env, const char* device, int32_t indicator, int32_t type,
                        const char* destination);
int32_t CTAPIGetForward(TVelTAPIEnvironment& env, const char* device, int32_t type, void* record);
int32_t CTAPISetDoNotDisturb(TVelTAPIEnvironment& env, const char* device, int32_t indicator);
int32_t CTAPIGetDoNotDisturb(TVelTAPIEnvironment& env, const char* device);
int32_t CTAPIQueryMWI(TVelTAPIEnvironment& env, const char* device);
int32_t CTAPISetMWI(TVelTAPIEnvironment& env, const char* device, int32_t indicator);
int32_t CTAPIGetMWI(TVelTAPIEnvironment& env, const char* device);
// The status of an address (free with std::free), or null.
LineBuffer<LINEADDRESSSTATUS> GetAddressStatus(TVelTAPIEnvironment& env, TAddrObjNode* address);

// ---- the forward list
// The line API's forward mode of a forward type (0 outside 0 to 9), and back (0 for other modes).
uint32_t ForwardModeOf(int32_t type);
int32_t ForwardTypeOf(uint32_t mode);
// The address's forward state as a list for lineForwardA (free with std::free), or null.
LineBuffer<LINEFORWARDLIST> SetFwdStruct(const TAddrObjNode* address);
// Merges the switch's forward status into the address's list and tells the host what changed.
void ProcessForwardStatus(TVelTAPIEnvironment& env, TAddrObjNode* address, const LINEADDRESSSTATUS* status);
// Reads the address's status and merges its forwarding (the address-state handler).
void ReadForwardStatus(TVelTAPIEnvironment& env, TAddrObjNode* address);

// ---- deflection and queues
// The raw result of the redirect request.
uint32_t CICiscoRedirectCall(TVelTAPIEnvironment& env, TAddrObjNode* address, uint32_t hCall,
                             const char* destination);
int32_t CITAPIDeflectCall(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* address,
                          uint32_t hCall, const char* destination);
int32_t CTAPIDeflectCall(TVelTAPIEnvironment& env, int32_t callId, const char* destination);
int32_t CTAPICiscoRedirectCallFACCMC(TVelTAPIEnvironment& env, int32_t callId, const char* destination,
                                     const char* fac, const char* cmc);
int32_t CTAPICiscoBlindTransferFACCMC(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                      const char* destination, const char* fac, const char* cmc);
int32_t CTAPIDeflectCallFromQueue(TVelTAPIEnvironment& env, int32_t callId, const char* destination,
                                  int32_t alternative);
int32_t CTAPIAnswerCallFromQueue(TVelTAPIEnvironment& env, int32_t callId, const char* remoteDevice,
                                 int32_t alternative);

// ---- park, pickup, conference transfer
int32_t CTAPIParkCall(TVelTAPIEnvironment& env, int32_t callId, const char* device, const char* parkDevice);
int32_t CTAPIUnParkCall(TVelTAPIEnvironment& env, int32_t callId, const char* parkDevice, const char* device);
int32_t CTAPIPickupCall(TVelTAPIEnvironment& env, int32_t callId, const char* fromDevice,
                        const char* toDevice, const char* groupId);
int32_t CTAPIConferenceTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                const char* toDevice);

} // namespace ctdriver
