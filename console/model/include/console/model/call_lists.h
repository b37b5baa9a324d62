// The call lines of the main window's three call lists and the locks that guard them.
//
// CallList (queued calls) and HoldQueueList (held calls) keep their lines in ascending order of
// their call's sort key, compared as bytes; CurrentCallList keeps arrival order. The lists are
// models of the console context and own their lines: deleting a line frees it.
//
// Main thread (or code that runs for it, holding the call-event lock). The call-event lock is
// taken before the call-list or held-list lock, never the other way round, and the two list
// locks are never held together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"

namespace console {

// Adds the line under the call-list lock: sorted into CallList (and any list but the current
// calls), appended to CurrentCallList (resetting the directory search when it was empty).
// Returns the position found by the sorted search (-1: appended).
int GP_CLAddNewCall(WindowList list, std::unique_ptr<TCallDisplayObject> line);
// Where a line with `sortKey` goes in a sorted list: before an equal key; -1 to append.
int InsertPosition(std::string_view sortKey, WindowList list);
// Deletes and frees the line of that call under the call-list lock; false (logged) when the
// list has none. Emptying CurrentCallList resets the directory search.
bool GP_CLDeleteCall(WindowList list, int32_t ipCallID);
// The first line with that IPCallID, -1 if none (found through the list's index). No lock.
int CLIndexOfCallID(WindowList list, int32_t ipCallID);
// Frees every line, from the last, under the call-list lock.
void GP_CLClearList(WindowList list);

// Adds the held line in sort order under the held-list lock and starts its held-time timer.
int GP_HLAddCall(WindowList list, std::unique_ptr<THeldCallDisplayObject> line);
int HLIndexOfCallID(WindowList list, int32_t ipCallID);
// Deletes and frees the held line, cancels its timer and selects the first line left.
void GP_HLDeleteCall(WindowList list, int32_t ipCallID);
// Frees every held line and drops every held and queued time timer.
void GP_HLClearList(WindowList list);
// The indexes of the held lines whose extension (the part before a "-", trimmed) is
// `extension` trimmed, each followed by ",": "0,3,"; empty when none.
std::string GP_HLIndexOfExt(WindowList list, const std::string& extension);

// The digits of `text` and the characters of `extra`, in their order.
std::string ReturnNumericOnlyString(std::string_view text, std::string_view extra = {});
// The reference after `reference`: its other characters, then its digits read as a number
// plus one, zero-padded to the digits' length ("QUE000009" -> "QUE000010", "A99" -> "A100").
// A reference without digits is logged and gives an empty text.
std::string GP_GetNextUniqueRef(const std::string& reference);

} // namespace console
