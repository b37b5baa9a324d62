/*
 * Simulates the telephone switch behind a set of operator consoles: it keeps the live calls in
 * calls_, moves them between queues, operators and devices, and encodes the resulting records.
 * Control comes in through console requests (Answer), control commands such as QueueCall and
 * EndCall, and timed steps set up by later(). Each path changes calls_ under mutex_, collects
 * pushes, and passes them to deliver_ once the lock is released; records for the requesting
 * console are Answer's return value instead. A session must go through LoginRecords first, since
 * Answer refuses sessions it does not find in consoles_. Lamps go out in two ways: lampsChanged
 * sends whole snapshots for colleagues' devices, ownLampsChanged sends only differences for
 * extensions that have a console.
 */
#include "cdssim/switchboard.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_session_records.h"

namespace cdssim {

using namespace serverlink;

namespace {

// Call status values of code 17.
constexpr int32_t kAlerting = 1, kConnected = 2, kHeld = 3, kFinish = 6, kQueued = 8, kFailed = 12;
// The call instance of a call that a transfer brought where it is (the service queue).
constexpr int32_t kInstanceTransfer = 2;
// Sent as the data of a kFinish record when the call leaves a waiting place (queue, hold or park);
// finish() sends 0 for calls that were not waiting.
constexpr int32_t kQueuedFinish = 0x7FFFFFFF;
constexpr int32_t kRecall = 27; // the call data of a call that comes back to whom handed it on
// A conference's events name its controller (the call the operator holds it on) and its party.
constexpr int32_t kCauseBusy = 3, kCauseConference = 17, kCauseConferenceParty = 38;
constexpr int32_t kDistributed = 1, kOperatorCall = 2;
// Call-control operations of code 223.
constexpr int32_t kOpAnswer = 0, kOpClear = 1, kOpRetrieve = 3, kOpMake = 5, kOpDirectTransfer = 7,
                  kOpConsultation = 8, kOpBlindTransfer = 9, kOpConference = 10, kOpAlternate = 11,
                  kOpConferenceTransfer = 17;
// Completion types of code 123 that hand the call on.
constexpr int32_t kCompleteTransfer = 1, kCompleteCampon = 2;
// States of a device's call entry (code 92).
constexpr int32_t kEntryEnded = 1, kEntryRinging = 3, kEntryTalking = 5, kEntryHeld = 10;
constexpr int32_t kStateAdd = 1;
// The location a move to a queue answers with; the blind transfer there moves the call.
constexpr const char* kMoveNumber = "8000";
// The cause a colleague's call carries while it still rings there.
constexpr int32_t kRinging = -1;
constexpr int32_t kQueueLoggedIn = 1;
// Bits of the device state word; LoginRecords ORs both, so a device is announced with 3.
constexpr int32_t kDeviceInService = 1 << 0, kDeviceMonitored = 1 << 1;
// The broadcast pair around device snapshots.
constexpr uint16_t kSnapshotStart = qdxcode::CallStateNotification80;
constexpr uint16_t kSnapshotEnd = qdxcode::CallStateNotification81;

// Reads a fixed-width text field: it ends at the first NUL, after `room` bytes or at the end of
// the record, whichever comes first. A record that stops before `off` gives an empty string.
std::string text(const TRecordReader& r, size_t off, size_t room) {
    std::string s;
    for (size_t i = 0; i < room && r.has(off + i, 1); ++i) {
        const char c = static_cast<char>(r.u8(off + i));
        if (c == 0)
            break;
        s += c;
    }
    return s;
}

// A field beyond the end of a short record reads as 0, so callers cannot tell a missing value from
// a zero one.
int32_t i32At(const TRecordReader& r, size_t off) {
    return r.has(off, 4) ? r.i32(off) : 0;
}

std::string pushed(uint16_t code) {
    return encodeHeaderOnly(TQDXHeader{code, kSubCodePushed, 0});
}

// The one packet a data-packet request (94, 100, 124, 125) carries after its 72-byte head.
bool packetOf(const TRecordReader& r, TSimPacket& p) {
    // Layout: type, label length, label, data length, data. With a 4-byte label the type is at 72,
    // the label length at 76, the label at 80 to 83, the data length at 84 and the data from 88.
    // On false, `p` may be partly filled and has to be dropped.
    size_t at = 72;
    if (!r.has(at, 8))
        return false;
    p.Type = r.i32(at);
    auto counted = [&](std::string& out) {
        if (!r.has(at, 4))
            return false;
        const int32_t n = r.i32(at);
        at += 4;
        // The sign is tested first because a negative length would become a huge size_t in the
        // cast.
        if (n < 0 || !r.has(at, static_cast<size_t>(n)))
            return false;
        out = text(r, at, static_cast<size_t>(n));
        out.resize(std::min(out.size(), static_cast<size_t>(n)));
        // Advances by the stated length, not by out.size(): text() stops at a NUL, and a shorter
        // step would read the next length from the wrong place.
        at += static_cast<size_t>(n);
        return true;
    };
    at += 4;
    return counted(p.Label) && counted(p.Data);
}

} // namespace

TSwitchboard::TSwitchboard(TSwitchboardSite site, Schedule schedule, Deliver deliver)
    : site_(std::move(site)), schedule_(std::move(schedule)), deliver_(std::move(deliver)) {}

// Milliseconds on the monotonic clock. They have no relation to the time of day, so they serve
// only for differences such as waiting times.
uint64_t TSwitchboard::now() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool TSwitchboard::IsOperator(const std::string& user) const {
    return std::find(site_.Operators.begin(), site_.Operators.end(), user) != site_.Operators.end();
}

// Only listed devices have lamps and can receive calls; a number that fails this test is treated
// as outside the site.
bool TSwitchboard::isDevice(const std::string& device) const {
    return std::find(site_.Devices.begin(), site_.Devices.end(), device) != site_.Devices.end();
}

bool TSwitchboard::isServiceQueue(const std::string& ref) const {
    const TSiteQueue* q = queue(ref);
    return q && q->Type == 7;
}

// The first queue of type 7 in site order, or an empty string if the site has none.
std::string TSwitchboard::serviceQueue() const {
    for (const TSiteQueue& q : site_.Queues)
        if (q.Type == 7)
            return q.Reference;
    return {};
}

// Accepts a reference or a name; the first queue in site order that matches either one wins. The
// pointer leads into site_.Queues, so that list must not change while it is in use.
const TSiteQueue* TSwitchboard::queue(const std::string& refOrName) const {
    for (const TSiteQueue& q : site_.Queues)
        if (q.Reference == refOrName || q.Name == refOrName)
            return &q;
    return nullptr;
}

// The pointer dies when its call is erased, which finish() and toColleague() both do, so anything
// needed later is copied first. Answer also keeps one pointer across dial(), so an insertion into
// calls_ must leave pointers to other entries valid.
TSwitchboard::Call* TSwitchboard::find(int32_t id) {
    auto it = calls_.find(id);
    return it == calls_.end() ? nullptr : &it->second;
}

// Serves as the busy test for a device. Only calls in state Device or Parked count; an operator's
// own ringing, connected or held calls do not make the extension busy here.
TSwitchboard::Call* TSwitchboard::findAtDevice(const std::string& device) {
    for (auto& [id, c] : calls_)
        if (c.Device == device && (c.What == State::Device || c.What == State::Parked))
            return &c;
    return nullptr;
}

// Builds the event from the call as it stands now. Where the old queue or device has to appear,
// callers must create the record before they change the call.
TSimCallEvent TSwitchboard::event(const Call& c, int32_t status) const {
    TSimCallEvent e;
    e.CallIdentifier = c.Id;
    e.Status = status;
    e.Category = c.Outbound ? kOperatorCall : kDistributed;
    e.Inbound = !c.Outbound;
    // The other party (the caller, or whom the operator dialled) is one of the site's extensions.
    const size_t digits = static_cast<size_t>(
        std::count_if(c.Cli.begin(), c.Cli.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }));
    // With InternalDeviceDigits of 4, "2001" has 4 digits and is internal, while "030 1234567" has
    // 10 and is not. Separators are not counted, and a caller without any digits is never
    // internal.
    e.Internal = digits > 0 && digits <= static_cast<size_t>(site_.InternalDeviceDigits);
    e.CLI = c.Cli;
    if (c.Outbound)
        e.DDI = c.Cli; // what the operator dialled
    e.SourceQueue = c.LastQueue;
    e.LastSystemQueue = c.LastQueue;
    // Once a call has left its queue, Queue is empty and LastQueue still names where it came from.
    e.DestinationQueue = c.Queue.empty() ? c.LastQueue : c.Queue;
    e.InstigationData = c.ClientRef;
    e.Cause = c.Cause;
    // Queued and held calls are at no device; a parked call does report its park device.
    if (c.What != State::Queued && c.What != State::Held)
        e.Port = c.Device;
    // Attached packets travel only with the queued status, so a console receives them when the
    // call is offered.
    if (status == kQueued)
        e.Packets = c.Packets;
    return e;
}

std::string TSwitchboard::callRecord(const Call& c, int32_t status, int32_t data, int32_t cause) const {
    TSimCallEvent e = event(c, status);
    e.Data = data;
    // Zero means "keep the call's own cause", so this parameter cannot be used to clear one.
    if (cause)
        e.Cause = cause;
    return encodeCallEvent(e);
}

// An operator's call to the device (a consultation, say) rings and talks there too, unless the
// device was busy with a call of its own.
bool TSwitchboard::calledByOperator(const Call& c, const std::string& device) const {
    // Example: an operator at 2000 dials 2001. The call is stored once, with Device 2000 and Cli
    // 2001, and this test lets it appear at 2001 as well. The busy cause marks a consultation that
    // never reached the device.
    if (!c.Outbound || c.Cli != device || c.Device == device || c.Cause == kCauseBusy)
        return false;
    return std::none_of(calls_.begin(), calls_.end(), [&](const auto& other) {
        const Call& o = other.second;
        return o.Device == device && (o.What == State::Device || o.What == State::Parked);
    });
}

// The device's call entries: the calls at it (an operator's own: ringing, talking or held there)
// and the operator's calls to it.
std::vector<TQDXDeviceCallSnapshot> TSwitchboard::lampEntries(const std::string& device) const {
    // Goes through every call, since a device can have several: one held and one talking during a
    // consultation, for instance.
    std::vector<TQDXDeviceCallSnapshot> entries;
    for (const auto& [id, c] : calls_) {
        const bool called = calledByOperator(c, device);
        if (c.Device != device && !called)
            continue;
        TQDXDeviceCallSnapshot s;
        s.DeviceName = device;
        s.CallIdentifier = id;
        const bool held = c.What == State::Parked || c.What == State::Held || c.What == State::OnHold;
        // Order matters: Alerting and the held states are settled first, and kRinging is a cause
        // that has this meaning only in state Device. Whatever remains is talking.
        s.CallState = c.What == State::Alerting                        ? kEntryRinging
                      : held                                           ? kEntryHeld
                      : c.What == State::Device && c.Cause == kRinging ? kEntryRinging
                                                                       : kEntryTalking;
        s.CallType = 2;
        s.Origin = 2;
        // Seen from the dialled device the caller is the operator's extension; otherwise it is the
        // other party stored in Cli.
        s.Caller = called ? c.Device : c.Cli;
        s.Callee = device;
        entries.push_back(std::move(s));
    }
    return entries;
}

// The device's call entries between the broadcast pair that frames a snapshot.
std::string TSwitchboard::lampRecords(const std::string& device, int32_t ended) const {
    std::vector<TQDXDeviceCallSnapshot> entries = lampEntries(device);
    // An ended entry is added for the call that left, and also when nothing remains, so that a
    // device without calls still gets an entry that clears its lamp. In the latter case the
    // identifier may be 0.
    if (ended != 0 || entries.empty()) {
        TQDXDeviceCallSnapshot gone;
        gone.DeviceName = device;
        gone.CallIdentifier = ended;
        gone.CallState = kEntryEnded;
        entries.push_back(gone);
    }
    return encodeDeviceCallSnapshot(TQDXHeader{qdxcode::DeviceCallSnapshot, kSubCodePushed, 0}, device,
                                    entries, {});
}

bool TSwitchboard::isOwnDevice(const std::string& device) const {
    return ownLamps_.contains(device);
}

// Sends the full lamp state of each colleague's device named. Outside numbers and empty names drop
// out, and so do extensions with a console, which ownLampsChanged covers; sending them here too
// would report them twice.
void TSwitchboard::lampsChanged(std::vector<TPush>& pushes, std::initializer_list<std::string> devices,
                                int32_t ended) const {
    std::string records;
    for (const std::string& d : devices)
        if (isDevice(d) && !isOwnDevice(d))
            records += lampRecords(d, ended);
    if (!records.empty())
        pushes.push_back({0, pushed(kSnapshotStart) + records + pushed(kSnapshotEnd)});
}

// Every request, step and control command can change an operator's own calls (answered, held for
// a consultation, cleared, hung up by the caller), so each ends here: each entry whose state
// differs from the one sent goes out, and each call no longer at the device goes out as ended.
void TSwitchboard::ownLampsChanged(std::vector<TPush>& pushes) {
    std::string records;
    // Example: `shown` holds call 7 ringing (3) and call 9 held (10). If 7 now talks and 9 is
    // gone, the records carry 7 with state 5 and 9 with state 1, and `shown` becomes {7: 5}.
    for (auto& [device, shown] : ownLamps_) {
        std::vector<TQDXDeviceCallSnapshot> changed;
        std::map<int32_t, int32_t> now;
        for (TQDXDeviceCallSnapshot& s : lampEntries(device)) {
            now[s.CallIdentifier] = s.CallState;
            if (auto it = shown.find(s.CallIdentifier); it == shown.end() || it->second != s.CallState)
                changed.push_back(std::move(s));
        }
        for (const auto& [id, state] : shown)
            if (!now.contains(id)) {
                TQDXDeviceCallSnapshot gone;
                gone.DeviceName = device;
                gone.CallIdentifier = id;
                gone.CallState = kEntryEnded;
                changed.push_back(std::move(gone));
            }
        if (changed.empty())
            continue;
        records += encodeDeviceCallSnapshot(TQDXHeader{qdxcode::DeviceCallSnapshot, kSubCodePushed, 0},
                                            device, changed, {});
        // Must follow what was just sent; a stale map would repeat the same entries on the next
        // change.
        shown = std::move(now);
    }
    if (!records.empty())
        pushes.push_back({0, pushed(kSnapshotStart) + records + pushed(kSnapshotEnd)});
}

// Runs `step` after `ms` milliseconds under the lock and delivers what it pushed. Callers already
// hold mutex_, which is not recursive, so schedule_ must not run the function inside its own call.
// The function captures `this`, so the switchboard has to outlive every step still pending.
void TSwitchboard::later(uint64_t ms, std::function<void(std::vector<TPush>&)> step) {
    schedule_(ms, [this, step = std::move(step)] {
        std::vector<TPush> pushes;
        {
            std::lock_guard<std::mutex> l(mutex_);
            step(pushes);
            ownLampsChanged(pushes);
        }
        // Delivered after the lock is released, so the receiver may call back into the switchboard
        // without blocking on mutex_.
        deliver_(std::move(pushes));
    });
}

// Registers the console and returns the state it starts from: queues, devices, lamps of devices in
// use, then calls. A second login with the same session replaces its entry in consoles_.
std::string TSwitchboard::LoginRecords(uint64_t session, const std::string& clientRef,
                                       const std::string& extension) {
    std::lock_guard<std::mutex> l(mutex_);
    consoles_[session] = {clientRef, extension};
    if (isDevice(extension)) {
        // Its lamp as sent below, then kept up to date by ownLampsChanged.
        std::map<int32_t, int32_t>& shown = ownLamps_[extension];
        // Starts from the current entries because the snapshot below already carries them;
        // otherwise the next ownLampsChanged would send them all again.
        shown.clear();
        for (const TQDXDeviceCallSnapshot& s : lampEntries(extension))
            shown[s.CallIdentifier] = s.CallState;
    }
    std::string out;
    for (const TSiteQueue& q : site_.Queues) {
        TQDXQueueEvent e;
        e.QueueReference = q.Reference;
        e.QueueName = q.Name;
        e.StatusCode = kQueueLoggedIn;
        e.DataState = kStateAdd;
        e.ItemType = q.Type;
        out += encodeFixed(TQDXHeader{qdxcode::QueueEvent, kSubCodePushed, 0}, e);
    }
    for (const std::string& d : site_.Devices) {
        TQDXDeviceSnapshot s;
        s.Device = d;
        s.StateWord = kDeviceInService | kDeviceMonitored;
        s.Flags[0] = s.Flags[1] = true;
        out += encodeFixed(TQDXHeader{qdxcode::DeviceSnapshot, kSubCodePushed, 0}, s);
    }
    std::string lamps;
    // Uses lampRecords directly, as lampsChanged would leave out the console's own extension. The
    // break keeps it to one snapshot per device, which already contains all its calls.
    for (const std::string& d : site_.Devices)
        for (const auto& [id, c] : calls_)
            if (c.Device == d || calledByOperator(c, d)) {
                lamps += lampRecords(d);
                break;
            }
    if (!lamps.empty())
        out += pushed(kSnapshotStart) + lamps + pushed(kSnapshotEnd);
    // Calls waiting in ordinary queues go to every console that logs in. Held and parked calls go
    // only to the client that put them there, matched by ClientRef, which outlasts the session
    // number, so an operator who logs in again gets them back.
    for (const auto& [id, c] : calls_)
        if ((c.What == State::Queued && !isServiceQueue(c.Queue)) ||
            ((c.What == State::Held || c.What == State::Parked) && c.ClientRef == clientRef))
            out += callRecord(c, kQueued);
    return out;
}

// The console's calls survive the session; they only lose their owner.
void TSwitchboard::SessionGone(uint64_t session) {
    std::lock_guard<std::mutex> l(mutex_);
    if (const auto gone = consoles_.find(session); gone != consoles_.end()) {
        const std::string extension = gone->second.Extension;
        consoles_.erase(gone);
        // Two sessions may share an extension, so its lamp record is dropped only with the last of
        // them. After that lampsChanged treats the device as a colleague's again.
        if (std::none_of(consoles_.begin(), consoles_.end(),
                         [&](const auto& c) { return c.second.Extension == extension; }))
            ownLamps_.erase(extension); // a colleague's device again
    }
    for (auto& [id, c] : calls_)
        if (c.Session == session)
            c.Session = 0;
}

// Holding mutex_. The call leaves the operator: ended where it is and forgotten.
void TSwitchboard::finish(std::vector<TPush>& pushes, Call& c, std::string& toRequester, uint64_t requester) {
    // Takes the state and the record before anything is erased. `c` refers into calls_ and is
    // invalid once this method returns.
    const bool queued = c.What == State::Queued || c.What == State::Held || c.What == State::Parked;
    const std::string record = callRecord(c, kFinish, queued ? kQueuedFinish : 0);
    // A call at a colleague's device has only lamp entries to end, so no call record is sent for
    // it.
    if (c.What != State::Device) {
        // A call in an ordinary queue belongs to no single console, so its end goes to session 0
        // even if Session is still set, as a blind transfer into a queue leaves it. Other calls
        // are reported to their own session, within the reply when that session made the request.
        const uint64_t to = queued && c.What == State::Queued ? 0 : c.Session;
        if (to != 0 && to == requester)
            toRequester += record;
        else
            pushes.push_back({to, record});
    }
    // Copied because the erase below destroys the strings in `c`.
    const std::string device = c.Device, called = c.Outbound ? c.Cli : std::string();
    const int32_t id = c.Id;
    calls_.erase(id);
    lampsChanged(pushes, {device, called}, id);
    // Comes after the erase: until then the ended call itself would make the device look busy.
    campOnDelivered(pushes, device);
}

// Holding mutex_.
void TSwitchboard::campOnDelivered(std::vector<TPush>& pushes, const std::string& device) {
    // Does nothing if the ended call was at no device, or if another call still occupies it.
    if (device.empty() || findAtDevice(device) != nullptr)
        return;
    for (auto& [id, c] : calls_)
        if (c.What == State::Held && c.CampOn == device) {
            // Cleared before toColleague copies the call, or it would still count as camped on
            // after delivery.
            c.CampOn.clear();
            // Out of the service queue to the device, as a completion there delivers it.
            pushes.push_back({c.Session, callRecord(c, kFinish, kQueuedFinish)});
            toColleague(pushes, c, device, false);
            // One freed device takes one waiting call. The return is also needed because
            // toColleague erases and reinserts the entry this loop stands on.
            return;
        }
}

// Holding mutex_. The partner of a call that ended: a conference's other party talks on with the
// operator alone, reported as a plain connected call (neither controller nor party any more).
void TSwitchboard::leftAlone(std::vector<TPush>& pushes, int32_t partner, std::string& toRequester,
                             uint64_t requester) {
    Call* p = find(partner);
    if (!p)
        return;
    // Unlinked in any case. If there was no conference, the partner keeps its state: a caller on
    // hold stays on hold until the operator retrieves it.
    p->Partner = 0;
    if (!p->Conference)
        return;
    p->Conference = false;
    p->What = State::Connected;
    const std::string record = callRecord(*p, kConnected);
    if (p->Session != 0 && p->Session == requester)
        toRequester += record;
    else
        pushes.push_back({p->Session, record});
}

// Holding mutex_. The call now rings at a colleague's device, who answers after a ring (or is on
// the line already: `answered`).
void TSwitchboard::toColleague(std::vector<TPush>& pushes, Call& c, const std::string& device,
                               bool answered) {
    // Works on a copy that is put back under the same id, so the caller's reference `c` is dead
    // afterwards and must not be used again.
    Call moved = c;
    calls_.erase(c.Id);
    moved.What = State::Device;
    moved.Device = device;
    moved.Queue.clear();
    moved.Session = 0;
    // The cause doubles as the ringing marker here: kRinging until the colleague answers, then 0.
    moved.Cause = answered ? 0 : kRinging;
    const int32_t id = moved.Id;
    calls_[id] = std::move(moved);
    lampsChanged(pushes, {device});
    if (answered)
        return;
    // The step keeps the id, not a pointer, and checks the state again, since the call may have
    // ended or been picked up while it rang.
    later(site_.RingMs, [this, id](std::vector<TPush>& p) {
        if (Call* ringing = find(id);
            ringing && ringing->What == State::Device && ringing->Cause == kRinging) {
            ringing->Cause = 0;
            lampsChanged(p, {ringing->Device});
        }
    });
}

// Handles one console request. The result is the confirmation followed by the records for this
// console; std::nullopt means refused, and whatever was gathered in `out` and `pushes` is dropped,
// so each case checks its input before it changes a call.
std::optional<std::string> TSwitchboard::Answer(uint64_t session, const TRequestView& r) {
    const TRecordReader& b = r.Bytes;
    const uint16_t code = r.Header.Code;
    std::vector<TPush> pushes;
    std::string out;
    {
        std::lock_guard<std::mutex> l(mutex_);
        auto console = consoles_.find(session);
        if (console == consoles_.end())
            return std::nullopt;
        const std::string ext = console->second.Extension;
        const std::string clientRef = console->second.ClientRef;
        const TQDXHeader answer{qdxcode::Confirmation, kSubCodeAnswer, r.Header.InvokeID};
        out += encodeConfirmation(answer);
        // Puts a call at this operator, ringing. Queue, Device and Cause are overwritten, so
        // finish records and the old device name must be taken beforehand. LastQueue stays, and
        // the alerting record still names the source queue.
        auto ring = [&](Call& c) {
            c.What = State::Alerting;
            c.Device = ext;
            c.Queue.clear();
            c.Session = session;
            c.Cause = 0;
            out += callRecord(c, kAlerting);
        };
        switch (code) {
        case 94:
        case 100:
        case 124:
        case 125: { // a data packet attached to (or taken from) a call
            Call* c = find(i32At(b, 60));
            TSimPacket p;
            if (!c || !packetOf(b, p))
                return std::nullopt;
            // Removing first makes a repeated label replace the earlier packet. Codes 124 and 125
            // stop at the removal, though the request must still contain a complete packet.
            std::erase_if(c->Packets, [&](const TSimPacket& q) { return q.Label == p.Label; });
            if (code == 94 || code == 100)
                c->Packets.push_back(p);
            break;
        }
        case 98: { // accept a queued call: out of its queue, ringing at the operator
            Call* c = find(i32At(b, 20));
            if (!c || (c->What != State::Queued && c->What != State::Held && c->What != State::Parked))
                return std::nullopt;
            // Ends the waiting entry before the alerting record, while the call still has its
            // queue and state.
            out += callRecord(*c, kFinish, kQueuedFinish);
            const std::string parked = c->What == State::Parked ? c->Device : std::string();
            ring(*c);
            if (!parked.empty())
                lampsChanged(pushes, {parked}, c->Id);
            break;
        }
        case 99: { // pick up a call from a device (a parked one, say)
            Call* c = find(i32At(b, 20));
            // Without a known call id, the call at the named device is taken.
            if (!c)
                c = findAtDevice(text(b, 28, 41));
            if (!c || c->What == State::Alerting || c->What == State::Connected)
                return std::nullopt;
            const std::string was = c->Device;
            // A call talking or ringing at a colleague's device has no waiting entry, so there is
            // nothing to finish.
            if (c->What != State::Device)
                out += callRecord(*c, kFinish, kQueuedFinish);
            ring(*c);
            lampsChanged(pushes, {was}, c->Id);
            break;
        }
        case 120: { // deallocate
            Call* c = find(i32At(b, 20));
            if (!c)
                return std::nullopt;
            finish(pushes, *c, out, session);
            break;
        }
        case 121:   // move to a queue (hold: the operators' service queue)
        case 126: { // park: in the service queue, on a park device
            // Answered with the location to hand the call to; the console's blind transfer
            // there moves it.
            Call* c = find(i32At(b, 20));
            const std::string to = text(b, 8, 10);
            if (!c || !queue(to))
                return std::nullopt;
            // Only noted here; the call stays where it is until a blind transfer to the number
            // given in the reply.
            c->MoveTo = to;
            c->ParkAt = code == 126 ? text(b, 69, 41) : std::string(); // after the operator's device
            TQDXRequestDataReply reply;
            reply.Result = 1;
            reply.HasText = true;
            reply.Text = code == 126 ? c->ParkAt : kMoveNumber;
            // Assigned, not appended: this reply takes the place of the confirmation written
            // above.
            out = encodeRequestDataReply(
                TQDXHeader{qdxcode::RequestDataReply, kSubCodeAnswer, r.Header.InvokeID}, reply);
            break;
        }
        case 123: { // complete a call of the service queue
            Call* c = find(i32At(b, 20));
            if (!c)
                return std::nullopt;
            const int32_t type = i32At(b, 24);
            const std::string destination = text(b, 28, 41);
            // Any other type or destination is confirmed, but the call stays where it is.
            if ((type != kCompleteTransfer && type != kCompleteCampon) || !isDevice(destination))
                break;
            // Three outcomes: a free device gets the call at once, a busy one lets a camp-on wait
            // for campOnDelivered, and a plain transfer to a busy one returns as a recall.
            if (findAtDevice(destination) == nullptr) {
                out += callRecord(*c, kFinish, kQueuedFinish);
                toColleague(pushes, *c, destination, false);
            } else if (type == kCompleteCampon) {
                c->CampOn = destination; // waits there until the device frees
            } else {
                // A transfer to a busy device comes back to the service queue as a recall, busy.
                c->Cause = kCauseBusy;
                out += callRecord(*c, kQueued, kRecall);
            }
            break;
        }
        case 223: {
            const int32_t op = i32At(b, 52);
            Call* a = find(i32At(b, 60));
            Call* second = find(i32At(b, 64));
            const int32_t length = i32At(b, 72);
            // Only the sign of the length is used; the number itself ends at a NUL or after 41
            // bytes.
            const std::string number = length < 0 ? std::string() : text(b, 76, 41);
            // A call the operator makes: ringing out at the operator's extension.
            auto dial = [&](int32_t partner) -> Call& {
                Call c;
                c.Id = nextId_++;
                c.Outbound = true;
                c.Cli = number;
                c.What = State::Alerting;
                c.Device = ext;
                c.Session = session;
                c.Partner = partner;
                c.Arrived = now();
                // `c` is moved from here, so the code below uses `made`, which refers to the
                // stored call.
                Call& made = calls_[c.Id] = std::move(c);
                out += callRecord(made, kAlerting);
                if (calledByOperator(made, number))
                    lampsChanged(pushes, {number});
                return made;
            };
            // Handled before the check of `a`, because a new call needs no existing one.
            if (op == kOpMake) {
                dial(0);
                break;
            }
            if (!a)
                return std::nullopt;
            switch (op) {
            case kOpAnswer:
            case kOpRetrieve:
                if (a->What != State::Alerting && a->What != State::Held && a->What != State::OnHold &&
                    a->What != State::Connected)
                    return std::nullopt;
                // Counts an inbound call once, at its first answer, so retrieving it later does
                // not add to the tally. A call that arrived at 1000 ms and is answered at 13500 ms
                // adds 12500 to WaitedMs.
                if (a->What == State::Alerting && !a->Outbound && !a->Answered) {
                    a->Answered = true;
                    Tally& t = tallies_[a->LastQueue];
                    ++t.Answered;
                    t.WaitedMs += now() - a->Arrived;
                }
                a->What = State::Connected;
                out += callRecord(*a, kConnected);
                break;
            case kOpClear: {
                // Read before finish(), which destroys the call.
                const int32_t partner = a->Partner;
                finish(pushes, *a, out, session);
                leftAlone(pushes, partner, out, session);
                break;
            }
            case kOpConsultation:
            case kOpConferenceTransfer: {
                // The call waits on hold at the operator's device; the consultation (or the
                // conference's set-up) rings the colleague, who answers.
                a->What = State::OnHold;
                out += callRecord(*a, kHeld);
                Call& c = dial(a->Id);
                a->Partner = c.Id;
                // Decided when dialling: what happens at the device while it rings no longer
                // alters the outcome.
                const bool busy = findAtDevice(number) != nullptr;
                const int32_t id = c.Id;
                later(site_.RingMs, [this, id, busy](std::vector<TPush>& p) {
                    Call* consult = find(id);
                    // The operator may have cleared the consultation or handed the call over
                    // before the ring time is up; then there is nothing to report.
                    if (!consult || consult->What != State::Alerting)
                        return;
                    if (busy) {
                        // The failed consultation stays in state Alerting with the busy cause,
                        // which calledByOperator and Describe rely on, until the operator clears
                        // it.
                        consult->Cause = kCauseBusy;
                        p.push_back({consult->Session, callRecord(*consult, kFailed, 0, kCauseBusy)});
                        return;
                    }
                    consult->What = State::Connected;
                    p.push_back({consult->Session, callRecord(*consult, kConnected)});
                    lampsChanged(p, {consult->Cli});
                });
                break;
            }
            case kOpDirectTransfer: {
                // The held caller goes to whom the consultation reached; both leave the operator.
                Call* consult = second ? second : find(a->Partner);
                Call* caller = a;
                // The console may name the two calls in either order. The consultation is the
                // outbound one, so they are swapped if only `a` is outbound; if both are, `a`
                // counts as the caller.
                if (consult && caller->Outbound && !consult->Outbound)
                    std::swap(consult, caller);
                if (!consult || consult == caller)
                    return std::nullopt;
                const std::string device = consult->Cli;
                const int32_t consulted = consult->Id;
                // Handed over while the colleague still rings, the caller rings there in turn.
                const bool answered = consult->What == State::Connected;
                out += callRecord(*consult, kFinish);
                out += callRecord(*caller, kFinish);
                // Erased before the caller arrives, so the device's lamps do not show the
                // consultation next to the caller.
                calls_.erase(consulted);
                caller->Partner = 0;
                if (isDevice(device)) {
                    toColleague(pushes, *caller, device, answered);
                    // The caller is now there, and the consultation is over.
                    lampsChanged(pushes, {device}, consulted);
                } else {
                    // The colleague is outside the site, so the call is not followed any further.
                    calls_.erase(caller->Id);
                }
                break;
            }
            case kOpBlindTransfer:
                out += callRecord(*a, kFinish);
                // Second half of codes 121 and 126. After a move to the service queue was answered
                // with "8000", a blind transfer to "8000" holds the call there; after a park at
                // 2105, the transfer to 2105 parks it. Another number is treated as an ordinary
                // transfer.
                if (!a->MoveTo.empty() && (number == kMoveNumber || number == a->ParkAt)) {
                    // Off the operator's device into the queue it was moved to.
                    a->Queue = a->MoveTo;
                    // Marks whose call this is, so that LoginRecords can return it to the same
                    // client in a later session.
                    a->ClientRef = clientRef;
                    a->Session = session;
                    a->MoveTo.clear();
                    if (!a->ParkAt.empty()) {
                        a->What = State::Parked;
                        a->Device = a->ParkAt;
                        a->ParkAt.clear();
                        lampsChanged(pushes, {a->Device});
                    } else {
                        // In the service queue the call stays with this operator as Held; in any
                        // other queue it is Queued for everyone.
                        a->What = isServiceQueue(a->Queue) ? State::Held : State::Queued;
                        a->Device.clear();
                    }
                    TSimCallEvent queued = event(*a, kQueued);
                    queued.Instance = kInstanceTransfer;
                    out += encodeCallEvent(queued);
                    break;
                }
                if (isDevice(number))
                    toColleague(pushes, *a, number, false);
                else
                    calls_.erase(a->Id);
                break;
            case kOpConference:
            case kOpAlternate: {
                // If the request names no second call, the linked partner is used.
                if (!second)
                    second = find(a->Partner);
                if (!second)
                    return std::nullopt;
                if (op == kOpConference) {
                    // The held caller, the colleague who answered and the operator talk together.
                    // The held call controls the conference (it stays the console's held call,
                    // with the colleague's call linked to it); the colleague's call is its party.
                    Call* held = a->What == State::OnHold ? a : second;
                    Call* party = held == a ? second : a;
                    // Needs one call on hold and one connected; while the colleague still rings,
                    // the conference is refused and neither call changes.
                    if (held->What != State::OnHold || party->What != State::Connected)
                        return std::nullopt;
                    held->What = party->What = State::Connected;
                    held->Conference = party->Conference = true;
                    out += callRecord(*held, kHeld, 0, kCauseConference);
                    out += callRecord(*party, kConnected, 0, kCauseConferenceParty);
                } else {
                    // Exchanges the two states, so the held call becomes the connected one and the
                    // other way round; both are then reported.
                    std::swap(a->What, second->What);
                    for (Call* c : {a, second})
                        out += callRecord(*c, c->What == State::OnHold ? kHeld : kConnected);
                }
                break;
            }
            default:
                return std::nullopt;
            }
            break;
        }
        default:
            return std::nullopt;
        }
        // Runs once at the end, so the extension's lamps reflect the final state and not the steps
        // in between.
        ownLampsChanged(pushes);
    }
    deliver_(std::move(pushes));
    return out;
}

// Places an inbound call in a queue and returns its id, or 0 if the queue is unknown or is the
// service queue, which calls reach only through an operator.
int32_t TSwitchboard::QueueCall(const std::string& queueName, const std::string& cli) {
    std::vector<TPush> pushes;
    int32_t id = 0;
    {
        std::lock_guard<std::mutex> l(mutex_);
        const TSiteQueue* q = queue(queueName);
        if (!q || q->Type == 7)
            return 0;
        Call c;
        c.Id = id = nextId_++;
        c.Cli = cli;
        c.Queue = c.LastQueue = q->Reference;
        c.Arrived = now();
        calls_[id] = c;
        // Goes to session 0, as no operator has the call yet. No lamps change, because a queued
        // call is at no device.
        pushes.push_back({0, callRecord(c, kQueued)});
    }
    deliver_(std::move(pushes));
    return id;
}

// Puts a call directly at a device, ringing or already talking, and returns its id, or 0 for an
// unknown device. No answer is scheduled: a ringing call keeps ringing until something else moves
// or ends it.
int32_t TSwitchboard::RingDevice(const std::string& device, const std::string& cli, bool talking) {
    std::vector<TPush> pushes;
    int32_t id = 0;
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (!isDevice(device))
            return 0;
        Call c;
        c.Id = id = nextId_++;
        c.Cli = cli;
        c.What = State::Device;
        c.Device = device;
        c.Cause = talking ? 0 : kRinging;
        c.Arrived = now();
        calls_[id] = c;
        lampsChanged(pushes, {device});
        // Needed when the device is an operator's extension, which lampsChanged leaves out.
        ownLampsChanged(pushes);
    }
    deliver_(std::move(pushes));
    return id;
}

// Takes a call id or a device name; a device name can end several calls at once. False means that
// nothing matched.
bool TSwitchboard::EndCall(const std::string& callOrDevice) {
    std::vector<TPush> pushes;
    {
        std::lock_guard<std::mutex> l(mutex_);
        std::vector<int32_t> ids;
        // A device's calls: those at it, and an operator's call to it (the colleague hangs up).
        for (const auto& [id, c] : calls_)
            if (std::to_string(id) == callOrDevice || (c.What == State::Device && c.Device == callOrDevice) ||
                calledByOperator(c, callOrDevice))
                ids.push_back(id);
        if (ids.empty())
            return false;
        // Stays empty: requester 0 matches no session, so every record goes out as a push.
        std::string none;
        for (int32_t id : ids)
            if (Call* c = find(id)) {
                // Abandoned means an inbound call that ends while queued or ringing at an
                // operator, before its first answer. Calls an operator has already taken are not
                // counted.
                if (!c->Answered && !c->Outbound && (c->What == State::Queued || c->What == State::Alerting))
                    ++tallies_[c->LastQueue].Abandoned;
                const int32_t partner = c->Partner;
                finish(pushes, *c, none, 0);
                leftAlone(pushes, partner, none, 0);
            }
        ownLampsChanged(pushes);
    }
    deliver_(std::move(pushes));
    return true;
}

// One line per call: id, state, place, other party. A call 5 camped on 2001 begins "5 campon
// 2001".
std::string TSwitchboard::Describe() const {
    // Indexed by the numeric value of State, so the order must follow that enumeration, and a new
    // state needs its name at the same position.
    static const char* const names[] = {"queued", "ringing", "talking", "held", "parked", "device", "held"};
    std::lock_guard<std::mutex> l(mutex_);
    std::string out;
    for (const auto& [id, c] : calls_) {
        const bool waiting = c.What == State::Queued || c.What == State::Held;
        // A consultation that found its device busy, and a caller camped on a busy device.
        const bool busy = c.What == State::Alerting && c.Cause == kCauseBusy;
        const std::string state = busy                ? "busy"
                                  : !c.CampOn.empty() ? "campon"
                                                      : names[static_cast<int>(c.What)];
        const std::string& where = !c.CampOn.empty() ? c.CampOn : waiting ? c.Queue : c.Device;
        out += std::to_string(id) + " " + state + " " + where + " " + c.Cli + "\n";
    }
    return out;
}

size_t TSwitchboard::CallCount() const {
    std::lock_guard<std::mutex> l(mutex_);
    return calls_.size();
}

// Counts only calls in ordinary queues; the Waiting figure in QueueFigures also includes held and
// parked ones.
size_t TSwitchboard::WaitingCount() const {
    std::lock_guard<std::mutex> l(mutex_);
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                             [](const auto& c) { return c.second.What == State::Queued; }));
}

std::vector<TQueueFigures> TSwitchboard::QueueFigures() const {
    std::lock_guard<std::mutex> l(mutex_);
    const uint64_t t = now();
    int32_t free = 0;
    for (const auto& entry : consoles_) {
        const std::string& extension = entry.second.Extension;
        // An operator is free without a ringing or connected call at the extension; calls on hold
        // do not count. Each true adds 1.
        free += std::none_of(calls_.begin(), calls_.end(), [&](const auto& c) {
            return c.second.Device == extension &&
                   (c.second.What == State::Alerting || c.second.What == State::Connected);
        });
    }
    std::vector<TQueueFigures> out;
    for (const TSiteQueue& q : site_.Queues) {
        TQueueFigures f;
        f.Reference = q.Reference;
        f.Type = q.Type;
        f.AgentsLoggedIn = static_cast<int32_t>(consoles_.size());
        f.AgentsFree = free;
        for (const auto& [id, c] : calls_) {
            const bool waiting = c.What == State::Queued || c.What == State::Held || c.What == State::Parked;
            // Waiting calls are matched by the queue they are in now, active ones by LastQueue,
            // since Queue is cleared when an operator takes the call.
            if (waiting && c.Queue == q.Reference) {
                ++f.Waiting;
                // Measured from arrival, not from the last move, and cut to whole seconds: 12900
                // ms gives 12.
                f.LongestWaitSeconds =
                    std::max(f.LongestWaitSeconds, static_cast<int32_t>((t - c.Arrived) / 1000));
            } else if (!c.Outbound && c.LastQueue == q.Reference &&
                       (c.What == State::Alerting || c.What == State::Connected)) {
                ++f.Active;
            }
        }
        if (auto it = tallies_.find(q.Reference); it != tallies_.end()) {
            f.Answered = it->second.Answered;
            f.Abandoned = it->second.Abandoned;
            // Avoids a division by zero. With 3 answered calls and 10000 ms in total, the average
            // is 3333 ms, reported as 3 seconds.
            if (f.Answered > 0)
                f.AverageWaitSeconds =
                    static_cast<int32_t>(it->second.WaitedMs / static_cast<uint64_t>(f.Answered) / 1000);
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Age counts from arrival in whatever state the call is, and the limit is inclusive, so 0 returns
// every call. A call may end once the lock is released, so the ids can be out of date when used.
std::vector<int32_t> TSwitchboard::CallsOlderThan(uint64_t ms) const {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<int32_t> out;
    const uint64_t t = now();
    for (const auto& [id, c] : calls_)
        if (t - c.Arrived >= ms)
            out.push_back(id);
    return out;
}

} // namespace cdssim
