#include "voiceserver/wave/wave_ports.h"

#include <algorithm>

#include "platform/clock.h"

namespace voiceserver::wave {

TVoiceBuffer::TVoiceBuffer(TVoiceBuffers* owner)
    : VoiceBufferID(platform::tickCount()), Owner(owner),
      lpWaveHeader(std::make_unique<platform::WaveHeader>()) {
    lpWaveHeader->user = reinterpret_cast<uintptr_t>(this);
}

TVoiceBuffer::~TVoiceBuffer() = default;

void TVoiceBuffer::SetHeader(uint32_t length) {
    platform::WaveHeader& h = *lpWaveHeader;
    h.data = lpWaveData.data();
    h.bufferLength = length;
    h.bytesRecorded = 0;
    h.flags = 0;
    h.loops = 0;
    h.user = reinterpret_cast<uintptr_t>(this);
}

TVoiceBuffer& TVoiceBuffers::Add() {
    items_.push_back(std::make_unique<TVoiceBuffer>(this));
    return *items_.back();
}

void TVoiceBuffers::Remove(TVoiceBuffer* buffer) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& b) { return b.get() == buffer; });
    if (it != items_.end())
        items_.erase(it);
}

void TVoiceBuffers::FreeAll() {
    items_.clear();
    Abort = false;
}

TVoicePort& TVoicePorts::GetOrAdd(uint32_t waveId) {
    auto it = std::lower_bound(items_.begin(), items_.end(), waveId,
                               [](const auto& p, uint32_t id) { return p->WaveID < id; });
    if (it != items_.end() && (*it)->WaveID == waveId)
        return **it;
    return **items_.insert(it, std::make_unique<TVoicePort>(this, waveId));
}

TVoicePort* TVoicePorts::Find(uint32_t waveId) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), waveId,
                               [](const auto& p, uint32_t id) { return p->WaveID < id; });
    return it != items_.end() && (*it)->WaveID == waveId ? it->get() : nullptr;
}

TVoicePort* TVoicePorts::FindByHandle(uint32_t mhwnd) const {
    if (mhwnd == 0) // idle ports hold 0
        return nullptr;
    for (const auto& p : items_)
        if (p->MHwnd == mhwnd)
            return p.get();
    return nullptr;
}

} // namespace voiceserver::wave
