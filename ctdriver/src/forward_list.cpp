// The forward state of an address: the forward list, do-not-disturb, the list sent with
// lineForwardA and the merge of the switch's forward status, which tells the host every change
// through feature events.
//
// Do-not-disturb travels as an unconditional forward without destination, both ways.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "operations.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kForwardModes[10] = {LINEFORWARDMODE_UNCOND,         LINEFORWARDMODE_BUSY,
                                        LINEFORWARDMODE_NOANSW,         LINEFORWARDMODE_BUSYINTERNAL,
                                        LINEFORWARDMODE_BUSYEXTERNAL,   LINEFORWARDMODE_NOANSWINTERNAL,
                                        LINEFORWARDMODE_NOANSWEXTERNAL, LINEFORWARDMODE_BUSYNA,
                                        LINEFORWARDMODE_BUSYNAINTERNAL, LINEFORWARDMODE_BUSYNAEXTERNAL};

// Per entry of a LINEFORWARDLIST: the entry and a text slot of 64 bytes.
constexpr uint32_t kListHeader = sizeof(LINEFORWARDLIST);
constexpr uint32_t kTextSlot = 64;
constexpr uint32_t kEntrySize = sizeof(LINEFORWARD);

// The text at (offset, size) of a structure of `total` bytes, or empty when it lies outside.
void textAt(const void* base, uint32_t total, uint32_t offset, uint32_t size, char (&out)[kNameSize]) {
    out[0] = '\0';
    if (size == 0 || offset > total || size > total - offset)
        return;
    const char* p = static_cast<const char*>(base) + offset;
    size_t n = strnlen(p, size);
    if (n > kNameSize - 1)
        n = kNameSize - 1;
    std::memcpy(out, p, n);
    out[n] = '\0';
}

} // namespace

uint32_t ForwardModeOf(int32_t type) {
    return type >= 0 && type < 10 ? kForwardModes[type] : 0;
}

int32_t ForwardTypeOf(uint32_t mode) {
    for (int32_t t = 0; t < 10; ++t)
        if (kForwardModes[t] == mode)
            return t;
    return 0;
}

// ---------------------------------------------------------------- TForwardList

TForwardEntry* TForwardList::FindFwdType(int32_t type) const {
    for (TForwardEntry* e = first(); e; e = nextOf(e))
        if (e->type == type)
            return e;
    return nullptr;
}

TForwardEntry* TForwardList::SetFwdType(int32_t type, int32_t on, const char* destination) {
    if (on == 0) {
        DeleteFwdType(type);
        return nullptr;
    }
    TForwardEntry* e = FindFwdType(type);
    if (!e) {
        e = new (std::nothrow) TForwardEntry;
        if (!e)
            return nullptr;
        e->type = type;
        append(e);
    }
    e->on = on;
    copyName(e->destination, destination);
    return e;
}

int TForwardList::DeleteFwdType(int32_t type) {
    return DeleteForwardNode(FindFwdType(type));
}

int TForwardList::DeleteForwardNode(TForwardEntry* entry) {
    if (!entry)
        return 0;
    Erase(entry);
    return 1;
}

void TForwardList::Clear() {
    TOwningList<TForwardEntry>::Clear();
}

// ---------------------------------------------------------------- the list for the switch

LineBuffer<LINEFORWARDLIST> SetFwdStruct(const TAddrObjNode* address) {
    const TFeatureState& f = address->features;
    const uint32_t n = static_cast<uint32_t>(f.forwards.Count()) + (f.doNotDisturb ? 1 : 0);
    const uint32_t size = n * static_cast<uint32_t>(sizeof(LINEFORWARD) + kTextSlot) + kListHeader;
    LineBuffer<LINEFORWARDLIST> list(static_cast<LINEFORWARDLIST*>(std::calloc(1, size)));
    if (!list)
        return nullptr;
    list->dwTotalSize = size;
    list->dwNumEntries = n;
    uint8_t* base = reinterpret_cast<uint8_t*>(list.get());
    uint32_t text = n * static_cast<uint32_t>(sizeof(LINEFORWARD)) + kListHeader;
    uint32_t i = 0;
    if (f.doNotDisturb) {
        list->ForwardList[0].dwForwardMode = LINEFORWARDMODE_UNCOND;
        ++i;
        text += kTextSlot;
    }
    for (const TForwardEntry* e = f.forwards.first(); e; e = TForwardList::nextOf(e), ++i) {
        LINEFORWARD entry{};
        entry.dwForwardMode = ForwardModeOf(e->type);
        entry.dwDestAddressSize = static_cast<uint32_t>(strnlen(e->destination, kNameSize - 1));
        entry.dwDestAddressOffset = text;
        std::memcpy(base + text, e->destination, entry.dwDestAddressSize);
        std::memcpy(base + offsetof(LINEFORWARDLIST, ForwardList) + i * sizeof(LINEFORWARD), &entry,
                    sizeof entry);
        text += kTextSlot;
    }
    return list;
}

// ---------------------------------------------------------------- the switch's status

void ProcessForwardStatus(TVelTAPIEnvironment& env, TAddrObjNode* address, const LINEADDRESSSTATUS* status) {
    if (!status || !address)
        return;
    TFeatureState& f = address->features;
    const uint32_t generation = ++f.generation;
    trace::sd("LINEADDRESSSTATE_FORWARD", "Device", address->name, "dwForwardNumEntries",
              static_cast<int32_t>(status->dwForwardNumEntries));
    // The entries are read only as far as the status holds them.
    const uint32_t total = status->dwTotalSize;
    uint32_t count = status->dwForwardNumEntries;
    if (status->dwForwardOffset == 0 || status->dwForwardOffset > total)
        count = 0;
    else
        count = std::min(
            {count, (total - status->dwForwardOffset) / kEntrySize, status->dwForwardSize / kEntrySize});
    bool doNotDisturbSeen = false;
    for (uint32_t i = 0; i < count; ++i) {
        LINEFORWARD entry;
        std::memcpy(&entry,
                    reinterpret_cast<const uint8_t*>(status) + status->dwForwardOffset +
                        i * sizeof(LINEFORWARD),
                    sizeof entry);
        trace::dh("LINEADDRESSSTATE_FORWARD", "Index", static_cast<int32_t>(i), "dwForwardMode",
                  entry.dwForwardMode);
        trace::dec("LINEADDRESSSTATE_FORWARD.dwDestAddressSize",
                   static_cast<int32_t>(entry.dwDestAddressSize));
        char destination[kNameSize];
        textAt(status, total, entry.dwDestAddressOffset, entry.dwDestAddressSize, destination);
        if (entry.dwDestAddressSize > 0)
            trace::str("LINEADDRESSSTATE_FORWARD.dwDestAddressOffset", destination);
        if (entry.dwCallerAddressSize > 0) {
            char caller[kNameSize];
            textAt(status, total, entry.dwCallerAddressOffset, entry.dwCallerAddressSize, caller);
            trace::str("LINEADDRESSSTATE_FORWARD.dwCallerAddressOffset", caller);
        }
        if (entry.dwDestAddressSize <= 1) {
            doNotDisturbSeen = true;
            continue;
        }
        int32_t type = ForwardTypeOf(entry.dwForwardMode);
        TForwardEntry* node = f.forwards.FindFwdType(type);
        if (!node) {
            node = f.forwards.SetFwdType(type, 1, destination);
            if (!node)
                continue;
            node->stamp = generation;
            env.CreateForwardEvent(address, node, DEVT_FORWARDING, 1);
            continue;
        }
        node->stamp = generation;
        if (std::strcmp(node->destination, destination) != 0) {
            copyName(node->destination, destination);
            env.CreateForwardEvent(address, node, DEVT_FORWARDING, 2);
        }
    }
    if (doNotDisturbSeen && !(f.doNotDisturb == 1 && f.doNotDisturbReported == 1)) {
        env.CreateForwardEvent(address, nullptr, DEVT_DONOTDISTURB, 1);
        f.doNotDisturb = f.doNotDisturbReported = 1;
    } else if (!doNotDisturbSeen && (f.doNotDisturb == 1 || f.doNotDisturbReported == 1)) {
        env.CreateForwardEvent(address, nullptr, DEVT_DONOTDISTURB, 4);
        f.doNotDisturb = f.doNotDisturbReported = 0;
    }
    for (TForwardEntry* e = f.forwards.first(); e;) {
        TForwardEntry* next = TForwardList::nextOf(e);
        if (e->stamp != generation) {
            env.CreateForwardEvent(address, e, DEVT_FORWARDING, 4);
            f.forwards.DeleteForwardNode(e);
        }
        e = next;
    }
}

void ReadForwardStatus(TVelTAPIEnvironment& env, TAddrObjNode* address) {
    LineBuffer<LINEADDRESSSTATUS> status = GetAddressStatus(env, address);
    ProcessForwardStatus(env, address, status.get());
}

} // namespace ctdriver
