#include "managers/ldap/ldap_context.h"

#include <algorithm>
#include <exception>

#include "managers/routines.h"
#include "platform/clock.h"
#include "platform/service_control.h"
#include "platform/text.h"

namespace managers::ldap {

namespace m = dirsync::mgmt;

void TTimerEventList::Add(TTimerEventItem item) {
    platform::MutexLock hold(lock_);
    const auto at = std::lower_bound(items_.begin(), items_.end(), item.Due,
                                     [](const TTimerEventItem& e, uint64_t due) { return e.Due < due; });
    items_.insert(at, std::move(item));
}

std::optional<TTimerEventItem> TTimerEventList::Take(uint64_t now) {
    platform::MutexLock hold(lock_);
    if (items_.empty() || items_.front().Due > now)
        return std::nullopt;
    TTimerEventItem item = std::move(items_.front());
    items_.erase(items_.begin());
    return item;
}

std::optional<uint64_t> TTimerEventList::NextDue() const {
    platform::MutexLock hold(lock_);
    if (items_.empty())
        return std::nullopt;
    return items_.front().Due;
}

std::vector<TTimerEventItem> TTimerEventList::Items() const {
    platform::MutexLock hold(lock_);
    return items_;
}

void TTimerEventList::Clear() {
    platform::MutexLock hold(lock_);
    items_.clear();
}

void TPendingRequests::Add(int32_t id) {
    platform::MutexLock hold(lock_);
    ids_.insert(id);
}

void TPendingRequests::Remove(int32_t id) {
    platform::MutexLock hold(lock_);
    ids_.erase(id);
}

bool TPendingRequests::Empty() const {
    platform::MutexLock hold(lock_);
    return ids_.empty();
}

size_t TPendingRequests::Count() const {
    platform::MutexLock hold(lock_);
    return ids_.size();
}

void TPendingRequests::Clear() {
    platform::MutexLock hold(lock_);
    ids_.clear();
}

TLDAPManagerContext::TLDAPManagerContext(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop, "TLDAPManagerContext")),
      client_(std::make_unique<TLDAPClient>(loop_)) {}

TLDAPManagerContext::~TLDAPManagerContext() {
    *alive_ = false;
    if (timer_ != 0)
        loop_->cancelTimer(timer_);
}

void TLDAPManagerContext::ReadConnectionSettings() {
    loop_->assertLoopThread();
    ServerName.clear();
    ServerPort = kDefaultManagementPort;
    if (registry_.keyExists(kServiceKey) &&
        registry_.openKey(std::string(kServiceKey) + "\\Defaults", false)) {
        try {
            ServerName = registry_.readString("Server Name").value_or("");
        } catch (const platform::RegistryError&) {
        }
        try {
            if (const auto port = registry_.readDword("Server Port No."); port && *port <= 65535)
                ServerPort = static_cast<uint16_t>(*port);
        } catch (const platform::RegistryError&) {
        }
        registry_.closeKey();
    }
    ConnectName = IsIPAddress(ServerName) ? HostNameFromAddress(ServerName) : ServerName;
}

void TLDAPManagerContext::WriteConnectionSettings(const std::string& name, uint16_t port) {
    loop_->assertLoopThread();
    registry_.openKey(std::string(kServiceKey) + "\\Defaults", true);
    registry_.writeString("Server Name", name);
    registry_.writeDword("Server Port No.", port);
    registry_.closeKey();
    ReadConnectionSettings();
}

bool TLDAPManagerContext::ConnectedServiceIsHere() const {
    const std::string& server = client_->ServerName();
    return platform::equalsIgnoreCase(ResolvedMachineName(server), GetComputerNameText()) ||
           platform::ServiceControl::isLocalMachine(server);
}

bool TLDAPManagerContext::SettingsServiceIsHere() const {
    return !(client_->Connected() && client_->LoggedIn()) || ConnectedServiceIsHere();
}

void TLDAPManagerContext::AddTimedEvent(TTimedEventKind kind, uint8_t subKind, uint64_t delayMs,
                                        std::optional<m::TProperty> property) {
    const uint64_t now = platform::tickCount();
    events_.Add({now + delayMs, kind, subKind, std::move(property), now});
    if (loop_->isLoopThread())
        arm();
    else
        loop_->post([this, alive = alive_] {
            if (*alive)
                arm();
        });
}

void TLDAPManagerContext::arm() {
    const auto due = events_.NextDue();
    if (!due || (timer_ != 0 && armedFor_ <= *due))
        return;
    if (timer_ != 0)
        loop_->cancelTimer(timer_);
    const uint64_t now = platform::tickCount();
    armedFor_ = *due;
    timer_ = loop_->postDelayed(*due > now ? *due - now : 0, [this, alive = alive_] {
        if (!*alive)
            return;
        timer_ = 0;
        RunDueEvents();
    });
}

void TLDAPManagerContext::RunDueEvents() {
    loop_->assertLoopThread();
    const uint64_t now = platform::tickCount();
    // Events added meanwhile for "now" wait for the next round.
    while (auto item = events_.Take(now)) {
        try {
            ProcessTimedEvent(*item);
        } catch (const std::exception&) {
            // A failing action is dropped with its event.
        }
    }
    arm();
}

void TLDAPManagerContext::ProcessTimedEvent(const TTimerEventItem& item) {
    loop_->assertLoopThread();
    TLDAPClient& c = *client_;
    int32_t id = 0;
    switch (item.Kind) {
    case TTimedEventKind::Connect:
        if (!c.Connected())
            c.Connect(1, ConnectName, ServerPort);
        break;
    case TTimedEventKind::Disconnect:
        if (c.Connected())
            c.Disconnect();
        break;
    case TTimedEventKind::Register:
        if (!c.LoggedIn())
            c.RegisterClient(m::kRegister, kClientName, id);
        break;
    case TTimedEventKind::Unregister:
        if (c.LoggedIn())
            c.UnregisterClient(id);
        break;
    case TTimedEventKind::Realtime:
        if (c.LoggedIn() && (item.SubKind == kVersionRequest || item.SubKind == kStatisticsRequest)) {
            c.RequestRealtime(
                item.SubKind == kVersionRequest ? m::REALTIME_VERSIONINFO : m::REALTIME_GLOBALSTATS, id);
            LastRealtimeRequest = id;
        }
        break;
    case TTimedEventKind::DebugReport: {
        static constexpr uint16_t kReports[] = {m::kDebugServerStatus, m::kDebugExtSourceStatus,
                                                m::kDebugVelSourceStatus, m::kDebugMSIStatus,
                                                m::kDebugRegistry};
        if (c.LoggedIn() && item.SubKind >= 1 && item.SubKind <= 5)
            c.RequestDebugInformation(kReports[item.SubKind - 1], "", -1, id);
        break;
    }
    case TTimedEventKind::Property:
        if (c.LoggedIn() && item.Property) {
            const m::TProperty& p = *item.Property;
            if (item.SubKind == kPropertyRead)
                c.GetProperty(p.Key, p.SubKey, p.ValueName, id);
            else if (item.SubKind == kPropertyWrite)
                c.SetProperty(p.Key, p.SubKey, p.ValueName, p.Value, id);
            if (id > 0)
                PendingRequests.Add(id);
        }
        break;
    }
}

void TLDAPManagerContext::AddLog(const std::string& line) {
    Activity.Add(std::make_unique<TLogLine>(line));
}

bool TLDAPManagerContext::WaitFor(const std::function<bool()>& done, uint64_t limitMs) {
    loop_->assertLoopThread();
    const uint64_t end = platform::tickCount() + limitMs;
    while (!done()) {
        const uint64_t now = platform::tickCount();
        if (now >= end)
            return false;
        loop_->processPendingOnce(std::min(end, now + 100));
    }
    return true;
}

} // namespace managers::ldap
