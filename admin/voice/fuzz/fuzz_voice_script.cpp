// Script text read by the voice-script model: whatever the text, the reading ends, and a script
// that reads and can be written reads again from what it wrote, with the same boxes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "admin/voice/voice_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> text;
    size_t at = 0;
    while (at <= bytes.size()) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        text.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    admin::TScript script;
    if (!script.LoadScriptFile(text) || !script.SaveScriptFile())
        return 0;
    const size_t decisions = script.DecisionBoxes.Count(), messages = script.MessageBoxes.Count(),
                 others = script.OtherSections.size();
    const std::vector<std::string> written = script.Lines;
    admin::TScript again;
    if (!again.LoadScriptFile(written) || again.DecisionBoxes.Count() != decisions ||
        again.MessageBoxes.Count() != messages || again.OtherSections.size() != others)
        __builtin_trap();
    return 0;
}
