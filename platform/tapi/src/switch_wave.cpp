// The lines' wave devices are devices of the machine (platform/wave) bound to their line, so
// what a program plays on a line's wave-out device lands in that device's capture and what the
// line's wave-in device records comes from its source.
#include "platform/wave.h"
#include "switch.h"

namespace platform::tapisim {

void Switch::addWaveDevices(const Line& line) {
    WaveDevices& devices = WaveDevices::system();
    WaveDeviceCaps caps;
    caps.productName = line.config.name.substr(0, 31);
    for (bool in : {true, false}) {
        const int32_t number = in ? line.config.waveIn : line.config.waveOut;
        const WaveDirection dir = in ? WaveDirection::In : WaveDirection::Out;
        if (number < 0)
            continue;
        const auto id = static_cast<uint32_t>(number);
        devices.addDevice(dir, id, caps);
        devices.bindLine(dir, id, line.deviceId);
        waveDevices_.emplace_back(in, id);
    }
}

void Switch::removeWaveDevices() {
    for (const auto& [in, id] : waveDevices_)
        WaveDevices::system().removeDevice(in ? WaveDirection::In : WaveDirection::Out, id);
    waveDevices_.clear();
}

} // namespace platform::tapisim
