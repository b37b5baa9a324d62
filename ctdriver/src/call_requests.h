// How the call-control operations complete their requests beyond the plain request rule.
// Driver thread only.
#pragma once

#include <cstdint>
#include <utility>

#include "environment.h"

namespace ctdriver {

// Runs an operation under the exception guard: an exception is kept, reported as the exception
// event `name` and gives ACTE_FAILURE.
template <typename F> int32_t guardedOperation(TVelTAPIEnvironment& env, const char* name, F&& body) {
    return env.guardedResult<int32_t>(name, ACTE_FAILURE, std::forward<F>(body));
}

// True when operations with confirmation bit `bit` answer at once and confirm later.
bool confirmed(TVelTAPIEnvironment& env, uint32_t bit);
// Waits for an in-line entry, deletes it and gives its outcome as a result code.
int32_t waitForEntry(TVelTAPIEnvironment& env, OnLineEventNode* e);
// The request rule for a request whose pending request is a process of `kind`, registered after
// the request under its identifier `r`.
int32_t requestProcess(TVelTAPIEnvironment& env, uint32_t r, uint32_t bit, int32_t kind, uint32_t first,
                       uint32_t second, const void* extra, TAddrObjNode* address);
// The call a waited-for request worked on, for the stuck-call rule: a request the line API
// refused with LINEERR_INVALLINESTATE while the driver still has the call removes the call as gone.
struct StuckCall {
    const char* operation;
    TAddrObjNode* address;
    uint32_t hCall;
};
// The rest of the request rule for an entry registered before its request (a request that hands
// the line API a handle slot of the entry): files it under `r`, then confirms later or waits (and
// with `stuck`, applies the stuck-call rule after the wait).
int32_t finishRegistered(TVelTAPIEnvironment& env, OnLineEventNode* e, uint32_t r,
                         const StuckCall* stuck = nullptr);

} // namespace ctdriver
