// A client's payload walked into voice-processing requests, and each request's fields taken the
// way the phrase, message and script handlers take them, against a temporary data root. The walk
// must stay inside the payload whatever the bytes say; the store-script lines go through the
// server's own encoder and back; the line-data reader is fed the raw bytes too. A reference the
// handlers accept names a file inside its folder, and a script stored under it reads back as its
// lines; the value phrase names of any message data stay in range.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/registry.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_objects.h"
#include "voiceserver/engine/vp_requests.h"
#include "voiceserver/protocol/vp_protocol.h"

using namespace voiceserver;
namespace fs = std::filesystem;

namespace {

struct Root {
    Root()
        : folder(fs::temp_directory_path() / ("fuzz_vp_payload." + std::to_string(getpid()))),
          registry((fs::create_directories(folder / "root"), folder / "registry.txt")), settings(registry) {
        settings.ReadSettings();
        for (const char* sub : {"user", "system", "scripts"})
            fs::create_directories(folder / "root" / sub);
        settings.UserPhrasesLocation = (folder / "root" / "user").string() + "/";
        settings.SystemPhrasesLocation = (folder / "root" / "system").string() + "/";
        settings.ScriptsLocation = (folder / "root" / "scripts").string() + "/";
    }
    ~Root() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Whether `file` lies directly in the folder of `location`.
    static bool InFolder(const fs::path& file, const std::string& location) {
        std::error_code ec;
        // The locations end in a separator: their parent path is the folder itself.
        return fs::weakly_canonical(file, ec).parent_path() ==
               fs::weakly_canonical(fs::path(location).parent_path(), ec);
    }
    fs::path folder;
    platform::Registry registry;
    TApplicationSettings settings;
};

Root& root() {
    static Root r;
    return r;
}

// The phrase file a reference would give: the new-phrase name, and the name as a row's file name.
void CheckPhraseFile(const std::string& ref) {
    for (const TPhraseKind kind : {TPhraseKind::User, TPhraseKind::System}) {
        TPhrase phrase;
        phrase.Kind = kind;
        phrase.Path = ref.size() > 3 ? ref.substr(3) + ".wav" : ref;
        const std::string& folder = kind == TPhraseKind::User ? root().settings.UserPhrasesLocation
                                                              : root().settings.SystemPhrasesLocation;
        if (const auto file = PhraseFile(phrase, root().settings); file && !Root::InFolder(*file, folder))
            __builtin_trap();
    }
}

// A script stored under the reference lies in the scripts folder and reads back as its lines.
void CheckScriptFile(const TVPRequest& q) {
    if (!UsableScriptRef(q.ScriptRef))
        return;
    const std::string& folder = root().settings.ScriptsLocation;
    const std::string file = ScriptFilePath(folder, q.ScriptRef.substr(3));
    if (file.empty() || !Root::InFolder(file, folder))
        __builtin_trap();
    if (q.Kind != TVPRequestKind::VPCRE_STORE_SCRIPT)
        return;
    std::vector<std::string> back;
    if (!WriteScriptFile(file, q.ScriptLines) || !ReadScriptFile(file, back))
        __builtin_trap();
    // A line end inside a line splits it on reading (CR LF, CR and LF each end one line).
    std::string text;
    for (const std::string& l : q.ScriptLines)
        text += l + '\n';
    std::vector<std::string> expected(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            expected.emplace_back();
        } else {
            expected.back() += text[i];
        }
    }
    expected.pop_back(); // the text ends with a line end
    if (back != expected)
        __builtin_trap();
    std::error_code ec;
    fs::remove(file, ec);
}

void CheckValues(const TVPRequest& q) {
    const std::string name = QueuePositionName(q.MessageData);
    if (name.size() < 3 || name.size() > 13)
        __builtin_trap();
    const int32_t played = EstimatedMinutes(q.MessageData, true),
                  test = EstimatedMinutes(q.MessageData, false);
    if (played > 30 || test > 30 || (q.MessageData > 0 && (played < 1 || test < 0)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const TVPWalk walk = WalkVPPayload(payload);
    if (walk.Consumed > size)
        __builtin_trap();
    size_t sum = 0;
    for (const TVPRequest& q : walk.Requests) {
        if (q.Offset >= size || q.PortDevice.size() > kVPPortDeviceLen ||
            q.ClientName.size() > kVPClientNameLen || q.Directory.size() > kVPDirectoryLen ||
            q.Description.size() > kVPDescriptionLen)
            __builtin_trap();
        for (const std::string* ref :
             {&q.PhraseRef, &q.MessageRef, &q.StartPhraseRef, &q.EndPhraseRef, &q.ScriptRef})
            if (ref->size() > kVPReferenceLen)
                __builtin_trap();
        sum += q.ClientName.size() + q.PortDevice.size() + q.ScriptRef.size() + q.Description.size() +
               q.AllocationData.size() + static_cast<size_t>(q.Kind);
        if (!q.ScriptLines.empty()) {
            const std::string script =
                EncodeVPScript(q.InvokeID, q.ScriptRef, q.Description, q.Directory, q.ScriptLines);
            std::vector<std::string> back;
            if (!ReadVPLineData(std::string_view(script).substr(340),
                                static_cast<int32_t>(q.ScriptLines.size()), back) ||
                back != q.ScriptLines)
                __builtin_trap();
        }
        for (const std::string* ref : {&q.PhraseRef, &q.StartPhraseRef, &q.EndPhraseRef})
            CheckPhraseFile(*ref);
        CheckScriptFile(q);
        CheckValues(q);
    }
    if (size > 0) {
        std::vector<std::string> lines;
        if (ReadVPLineData(payload.substr(1), data[0], lines))
            for (const std::string& l : lines)
                sum += l.size();
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
