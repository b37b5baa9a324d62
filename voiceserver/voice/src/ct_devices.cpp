#include "voiceserver/voice/ct_devices.h"

#include <algorithm>
#include <cstring>

namespace voiceserver::voice {

TCTConnection* TCTConnections::Find(int32_t callId) const {
    for (const auto& c : items_)
        if (c->CallID == callId)
            return c.get();
    return nullptr;
}

TCTConnection& TCTConnections::Add(std::unique_ptr<TCTConnection> connection) {
    items_.push_back(std::move(connection));
    return *items_.back();
}

void TCTConnections::Remove(TCTConnection* connection) {
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const auto& c) { return c.get() == connection; });
    if (it != items_.end())
        items_.erase(it);
}

TCTDevice::TCTDevice(const std::string& name) : Name(name) {
    std::memcpy(DeviceName, name.data(), std::min(name.size(), sizeof DeviceName - 1));
}

namespace {

template <class Items, class Key, class KeyOf>
auto lowerBound(const Items& items, const Key& key, KeyOf keyOf) {
    return std::lower_bound(items.begin(), items.end(), key,
                            [&](const auto& item, const Key& k) { return keyOf(*item) < k; });
}

const std::string& nameOf(const TCTDevice& d) {
    return d.Name;
}
uint32_t idOf(const TVoicePort& p) {
    return p.WaveID;
}

} // namespace

TCTDevice* TCTDevices::Find(const std::string& name) const {
    auto it = lowerBound(items_, name, nameOf);
    return it != items_.end() && (*it)->Name == name ? it->get() : nullptr;
}

TCTDevice* TCTDevices::Add(const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return nullptr;
    auto it = lowerBound(items_, name, nameOf);
    if (it != items_.end() && (*it)->Name == name)
        return it->get();
    return items_.insert(it, std::make_unique<TCTDevice>(name))->get();
}

void TCTDevices::Clear() {
    items_.clear();
}

TVoicePort& TVoicePorts::GetOrAdd(uint32_t waveId) {
    auto it = lowerBound(items_, waveId, idOf);
    if (it != items_.end() && (*it)->WaveID == waveId)
        return **it;
    return **items_.insert(it, std::make_unique<TVoicePort>(waveId));
}

TVoicePort* TVoicePorts::Find(uint32_t waveId) const {
    auto it = lowerBound(items_, waveId, idOf);
    return it != items_.end() && (*it)->WaveID == waveId ? it->get() : nullptr;
}

TVoicePort* TVoicePorts::FindByHandle(uint32_t mhwnd) const {
    for (const auto& p : items_)
        if (p->MHwnd == mhwnd || (p->Connection && p->Connection->MHwnd == mhwnd))
            return p.get();
    return nullptr;
}

void TVoicePorts::Unlink() {
    for (const auto& p : items_)
        p->Connection = nullptr;
}

void TVoicePorts::Clear() {
    items_.clear();
}

} // namespace voiceserver::voice
