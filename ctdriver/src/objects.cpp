#include "objects.h"

namespace ctdriver {

void copyName(char (&field)[kNameSize], const char* text) {
    if (!text) {
        field[0] = '\0';
        return;
    }
    size_t n = strnlen(text, kNameSize - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// ---------------------------------------------------------------- connections

TConnNode* TConnNodeList::findByCallHandle(uint32_t callHandle) const {
    for (TConnNode* n = first(); n; n = nextOf(n))
        if (n->connection && n->connection->callHandle == callHandle)
            return n;
    return nullptr;
}

TConnNode* TConnNodeList::findByDevice(const char* device) const {
    if (!device)
        return nullptr;
    for (TConnNode* n = first(); n; n = nextOf(n))
        if (n->connection && std::strcmp(n->connection->device, device) == 0)
            return n;
    return nullptr;
}

TConnNode* TConnNodeList::findByCallId(int32_t callId) const {
    for (TConnNode* n = first(); n; n = nextOf(n))
        if (n->connection && n->connection->callId == callId)
            return n;
    return nullptr;
}

TDevSpecificRequest::TDevSpecificRequest(uint32_t messageType, uint32_t size)
    : size_(size <= kMaxSize ? size : kMaxSize) {
    set(0, messageType);
    if (messageType == 3) {
        set(4, 0xFFFFFFFFu);
        set(8, 0xFFFFFFFFu);
        set(12, 0);
    }
}

uint32_t TDevSpecificRequest::get(size_t offset) const {
    uint32_t v = 0;
    if (offset + 4 <= kMaxSize)
        std::memcpy(&v, data_ + offset, 4);
    return v;
}

void TDevSpecificRequest::set(size_t offset, uint32_t value) {
    if (offset + 4 <= kMaxSize)
        std::memcpy(data_ + offset, &value, 4);
}

// ---------------------------------------------------------------- addresses

TAddrObjNode::TAddrObjNode(TLineObjNode* owner, int32_t id) : line(owner), addressId(id) {}

TAddrObjNode::~TAddrObjNode() {
    unlinkDuplicates();
    for (TConnNode* n = connections.first(); n; n = TConnNodeList::nextOf(n)) {
        TConnection* c = n->connection;
        if (!c)
            continue;
        c->address = nullptr;
        if (!c->call)
            delete c;
        n->connection = nullptr;
    }
    connections.Clear();
}

TConnNode* TAddrObjNode::findCallConnection(int32_t callId) const {
    for (const TAddrObjNode* a = this; a; a = a->olderDuplicate)
        if (TConnNode* n = a->connections.findByCallId(callId))
            return n;
    return nullptr;
}

void TAddrObjNode::resetMonitoringState() {
    deviceCallState = DEVST_IDLE;
    monitored = 0;
    mediaStreamState = 0;
    lastCall = nullptr;
    heldCall = nullptr;
    features.clear();
}

void TAddrObjNode::unlinkDuplicates() {
    if (olderDuplicate)
        olderDuplicate->newerDuplicate = newerDuplicate;
    if (newerDuplicate)
        newerDuplicate->olderDuplicate = olderDuplicate;
    olderDuplicate = newerDuplicate = nullptr;
}

// ---------------------------------------------------------------- lines

bool TLineObjNode::hasMonitoredAddress() const {
    for (TAddrObjNode* a = addresses.first(); a; a = TAddrList::nextOf(a))
        if (a->monitored)
            return true;
    return false;
}

TAddrObjNode* TLineObjNode::addressById(uint32_t id) const {
    for (TAddrObjNode* a = addresses.first(); a; a = TAddrList::nextOf(a))
        if (static_cast<uint32_t>(a->addressId) == id)
            return a;
    return nullptr;
}

TLineList::TLineList() = default;

TLineList::~TLineList() {
    TLineList::Clear();
}

void TLineList::Clear() {
    TOwningList<TLineObjNode>::Clear();
    addressNames.Reset();
    LineHandles.Reset();
}

TAddrObjNode* TLineList::addressByName(const char* name) const {
    return name ? static_cast<TAddrObjNode*>(addressNames.Find(name)) : nullptr;
}

TLineObjNode* TLineList::lineByHandle(uint32_t handle) const {
    return static_cast<TLineObjNode*>(LineHandles.Find(handle));
}

TLineObjNode* TLineList::lineByDeviceId(int32_t deviceId) const {
    for (TLineObjNode* l = first(); l; l = nextOf(l))
        if (l->deviceId == deviceId)
            return l;
    return nullptr;
}

void TLineList::forgetLine(TLineObjNode* line) {
    for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a)) {
        if (addressNames.RemoveEntry(a->name, a) && a->olderDuplicate && a->olderDuplicate->line != line)
            addressNames.Insert(a->olderDuplicate->name, a->olderDuplicate);
        a->unlinkDuplicates();
    }
    if (line->lineHandle)
        LineHandles.Remove(line->lineHandle);
}

// ---------------------------------------------------------------- calls

TCallObj::~TCallObj() {
    for (TConnNode* n = connections.first(); n; n = TConnNodeList::nextOf(n)) {
        TConnection* c = n->connection;
        if (!c)
            continue;
        c->call = nullptr;
        if (!c->address)
            delete c;
        n->connection = nullptr;
    }
    connections.Clear();
}

bool TCallObj::detachedFromAddresses() const {
    for (TConnNode* n = connections.first(); n; n = TConnNodeList::nextOf(n))
        if (n->connection && n->connection->address)
            return false;
    return true;
}

uint32_t TCallObj::callHandleOn(const char* device) const {
    TConnNode* n = connections.findByDevice(device);
    return n ? n->connection->callHandle : 0;
}

TCallObj* TCallList::byCallId(int32_t callId) const {
    for (TCallObj* c = first(); c; c = nextOf(c))
        if (c->CallID == callId)
            return c;
    return nullptr;
}

TConnNode* TCallList::connectionByCallHandle(uint32_t callHandle) const {
    for (TCallObj* c = first(); c; c = nextOf(c))
        if (TConnNode* n = c->connections.findByCallHandle(callHandle))
            return n;
    return nullptr;
}

TConnection* attachConnection(TAddrObjNode* address, TCallObj* call, uint32_t callHandle) {
    auto* c = new TConnection;
    c->callHandle = callHandle;
    c->callId = call->CallID;
    copyName(c->device, address->name);
    c->deviceId = static_cast<uint32_t>(address->line->deviceId);
    c->addressId = address->addressId;
    c->address = address;
    c->call = call;
    auto* an = new TConnNode;
    an->connection = c;
    address->connections.append(an);
    auto* cn = new TConnNode;
    cn->connection = c;
    call->connections.append(cn);
    return c;
}

void dropFromAddress(TAddrObjNode* address, TConnNode* node) {
    address->connections.Remove(node);
    if (TConnection* c = node->connection) {
        c->address = nullptr;
        if (!c->call)
            delete c;
    }
    delete node;
}

void dropFromCall(TCallList& calls, TCallObj* call, TConnNode* node) {
    call->connections.Remove(node);
    if (TConnection* c = node->connection) {
        c->call = nullptr;
        if (!c->address)
            delete c;
    }
    delete node;
    if (call->detachedFromAddresses()) {
        calls.Erase(call);
    }
}

void ownParty(TPartySlot& slot, const char* own) {
    copyName(slot.number, own);
    slot.type = 0;
    slot.status = 0;
}

} // namespace ctdriver
