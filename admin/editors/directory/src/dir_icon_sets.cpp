// The gateway editor's " Icons " sub-page: the icon sets and their upload to the web server.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "admin/base/admin_context.h"
#include "admin/base/ftp_upload.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/directory/dir_structure.h"
#include "admin/editors/editor_boxes.h"
#include "admin/queues/web_editor.h"
#include "admin/sql/sql_layer.h"
#include "platform/loop.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

namespace fs = std::filesystem;

// An icon file is sent only when it is a regular ".ico" file of a sane size.
constexpr std::uintmax_t kMaxIconBytes = 1024 * 1024;

std::string upperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

// The file name part of a path typed with either separator.
std::string fileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why the local file is not sent; empty when it may be.
std::string localFileRefusal(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    if (path.empty() || !fs::is_regular_file(p, ec))
        return "The icon file " + path + " could not be found.";
    if (upperText(p.extension().string()) != ".ICO")
        return "The file " + path + " is not an icon file.";
    if (fs::file_size(p, ec) > kMaxIconBytes || ec)
        return "The icon file " + path + " is too large.";
    return {};
}

// The name on the server is a plain file name: no folder, no "..", no control character.
bool validRemoteName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos ||
        name.find_first_of("/\\") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

bool TDirectoryStructurePages::IsDefaultIconSet(const TDirectoryIconSet& set) {
    return trimmed(set.SetName) == kDefaultIconSetName;
}

void TDirectoryStructurePages::ShowIconSetsPage() {
    Abandon();
    IconSetRows.Clear();
    const TDirectoryIconSetsList& sets = details().IconSets;
    for (int i = 0; i < sets.Count(); ++i)
        IconSetRows.Add({sets.Items(i)->SetName}, sets.Items(i));
    IconSetRows.SortByFirstColumn();
    if (TRegistryData* registry = editor_.Registry()) {
        WebServer = registry->WebServer;
        UserName = registry->WebServerUserName;
    }
    populateIconSet(nullptr);
}

void TDirectoryStructurePages::populateIconSet(TDirectoryIconSet* set) {
    iconSet_ = set;
    IconSetName = set == nullptr ? "" : set->SetName;
    const TDirectoryIcon* icons[4] = {nullptr, nullptr, nullptr, nullptr};
    if (set != nullptr) {
        icons[0] = &set->AvailableIcon, icons[1] = &set->UnavailableIcon;
        icons[2] = &set->ForwardedIcon, icons[3] = &set->RingingIcon;
    }
    for (int i = 0; i < 4; ++i)
        IconPaths[i] = icons[i] == nullptr ? "" : icons[i]->FilePath;
    IconSetNew = IconSetChanged = false;
}

std::vector<std::string> TDirectoryStructurePages::PreviewFiles() const {
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(iconSet_ != nullptr && IsDefaultIconSet(*iconSet_)
                            ? (editor_.context_.ProgramFolder / "Icons" / kDefaultIconFiles[i]).string()
                            : trimmed(IconPaths[i]));
    return files;
}

bool TDirectoryStructurePages::SelectIconSetRow(int row) {
    auto* set = row < 0 || row >= IconSetRows.Count()
                    ? nullptr
                    : static_cast<TDirectoryIconSet*>(IconSetRows.Object(row));
    if (set == iconSet_)
        return true;
    if (!confirmAbandon())
        return false;
    populateIconSet(set);
    return true;
}

void TDirectoryStructurePages::IconSetEdited() {
    if (!IconSetNew)
        IconSetChanged = true;
}

bool TDirectoryStructurePages::NewIconSet() {
    if (!confirmAbandon())
        return false;
    populateIconSet(nullptr);
    IconSetNew = true;
    FocusControl = "DirectoryIconSetNameEdit";
    return true;
}

bool TDirectoryStructurePages::UpdateIconSet() {
    FocusControl.clear();
    const std::string name = trimmed(IconSetName).substr(0, 40);
    if (name.empty())
        return refuse("DirectoryIconSetNameEdit", "Please specify Icon Set Name.");
    if (!IconSetNew && iconSet_ == nullptr)
        return false;
    if ((IconSetNew || upperText(trimmed(iconSet_->SetName)) != upperText(name)) &&
        details().IconSets.FindIconSetByName(name) != nullptr)
        return refuse("DirectoryIconSetNameEdit",
                      "Icon Set of this name already exists\rPlease enter a unique Icon Set Name.");
    static constexpr const char* kEdits[4] = {"DirectoryIconAvailableEdit", "DirectoryIconUnAvailableEdit",
                                              "DirectoryIconForwardEdit", "DirectoryIconRingingInEdit"};
    static constexpr const char* kRefusals[4] = {
        "Please specify a valid Available Icon.", "Please specify valid Unavailable Icon.",
        "Please specify valid Forward Icon.", "Please specify valid RingingIn Icon."};
    for (int i = 0; i < 4; ++i)
        if (!isExistingFile(trimmed(IconPaths[i])))
            return refuse(kEdits[i], kRefusals[i]);
    TDirectoryIconSet* target = iconSet_;
    if (IconSetNew) {
        std::string refs[5];
        for (int i = 0; i < 5; ++i) {
            refs[i] = editor_.NewReference(i == 0 ? kIconSetRefKind : kIconRefKind).substr(0, 9);
            if (refs[i].empty())
                return false;
        }
        auto made = std::make_unique<TDirectoryIconSet>();
        made->SetRef = refs[0];
        made->AvailableIcon.IconRef = refs[1];
        made->UnavailableIcon.IconRef = refs[2];
        made->ForwardedIcon.IconRef = refs[3];
        made->RingingIcon.IconRef = refs[4];
        target = details().IconSets.Add(refs[0], std::move(made));
        IconSetRows.Add({name}, target);
    }
    target->SetName = name;
    TDirectoryIcon* icons[4] = {&target->AvailableIcon, &target->UnavailableIcon, &target->ForwardedIcon,
                                &target->RingingIcon};
    for (int i = 0; i < 4; ++i) {
        icons[i]->FilePath = trimmed(IconPaths[i]);
        icons[i]->FileName = fileNamePart(icons[i]->FilePath).substr(0, 40);
        editor_.Log("UpdateRegionDetails() : DirectoryIconSetUpdateButton : " + icons[i]->FilePath +
                    " Date/Time(" + LogDateTime() + ")");
    }
    IconSetRows.SetCell(IconSetRows.RowOf(target), 0, name);
    populateIconSet(target);
    editor_.MarkModified();
    return true;
}

bool TDirectoryStructurePages::DeleteIconSet() {
    if (!IconSetDeletable() || IconSetNew)
        return false;
    const TQDXStaticDetails& g = *editor_.Graph();
    if (g.InternalContacts.ContactAssociatedWithIconSet(iconSet_->SetRef, g.ContactProperties) >= 0 ||
        g.ExternalContacts.ContactAssociatedWithIconSet(iconSet_->SetRef, g.ContactProperties) >= 0) {
        inform("A contact is associated with this Icon Set and cannot be deleted.");
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Icon Set?"))
        return false;
    IconSetRows.Remove(IconSetRows.RowOf(iconSet_));
    details().IconSets.Free(details().IconSets.Find(iconSet_->SetRef));
    populateIconSet(IconSetRows.Count() > 0 ? static_cast<TDirectoryIconSet*>(IconSetRows.Object(0))
                                            : nullptr);
    FocusControl = "DirectoryIconSetNameEdit";
    editor_.MarkModified();
    return true;
}

std::vector<std::pair<std::string, std::string>>
TDirectoryStructurePages::IconFilesToSend(std::vector<std::string>* refused) const {
    std::vector<std::pair<std::string, std::string>> files;
    const TDirectoryIconSetsList& sets = details().IconSets;
    for (int s = 0; s < sets.Count(); ++s) {
        const TDirectoryIconSet& set = *sets.Items(s);
        const TDirectoryIcon* icons[4] = {&set.AvailableIcon, &set.UnavailableIcon, &set.ForwardedIcon,
                                          &set.RingingIcon};
        for (int i = 0; i < 4; ++i) {
            // The default set is known by its name, whatever its place in the list.
            std::string local =
                IsDefaultIconSet(set)
                    ? (editor_.context_.ProgramFolder / "Icons" / kDefaultIconFiles[i]).string()
                    : trimmed(icons[i]->FilePath);
            std::string remote = IsDefaultIconSet(set) ? kDefaultIconFiles[i] : trimmed(icons[i]->FileName);
            if (local.empty() || remote.empty())
                continue;
            std::string why = localFileRefusal(local);
            if (why.empty() && !validRemoteName(remote))
                why = "The icon name " + remote + " is not a plain file name.";
            if (!why.empty()) {
                if (refused != nullptr)
                    refused->push_back(why);
                continue;
            }
            files.emplace_back(std::move(local), std::move(remote));
        }
    }
    return files;
}

namespace {

// One file sent on a worker while the calling thread serves its loop. libcurl's own time limits
// end a stalled transfer; the wait's bound is a backstop only.
TFtpUploadResult uploadServing(const TFtpUploadRequest& request) {
    TFtpUploadResult result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = FtpUploadFile(request);
        done.store(true);
    });
    platform::EventLoop::waitServing([&] { return done.load(); }, std::chrono::minutes(10));
    worker.join();
    return result;
}

} // namespace

bool TDirectoryStructurePages::UploadIcons() {
    const std::string server = trimmed(WebServer), user = trimmed(UserName);
    if (server.empty() || user.empty()) {
        inform(kUploadSettingsMessage);
        return false;
    }
    std::vector<std::string> refused;
    const auto files = IconFilesToSend(&refused);
    std::vector<std::string> failed = refused;
    for (const std::string& why : refused)
        inform(why);
    bool connected = false;
    const auto progress = [this, total = static_cast<int>(files.size())](const char* caption, int done) {
        if (OnUploadProgress)
            OnUploadProgress(caption, done, total);
    };
    progress("Connecting....", 0);
    int sentSoFar = 0;
    for (const auto& [local, remote] : files) {
        progress("Uploading Icons....", sentSoFar++);
        TFtpUploadRequest request;
        request.Host = server;
        request.UserID = user;
        request.Password = Password;
        request.Port = FtpPort;
        request.Ascii = false;
        request.LocalFile = local;
        request.RemoteName = std::string(kIconFolder) + remote;
        const TFtpUploadResult result = uploadServing(request);
        if (!result.Error.empty())
            LogException("TCTGatewayForm.UploadIconFile", result.Error);
        switch (result.Outcome) {
        case FtpOutcome::Success:
            connected = true;
            continue;
        case FtpOutcome::AllocateFailed:
            connected = true;
            inform("Space for phrases could not be allocated on Web Server.");
            failed.push_back(local);
            continue;
        case FtpOutcome::UploadFailed:
            connected = true;
            inform("Icons could not be upload successfully.");
            failed.push_back(local);
            continue;
        case FtpOutcome::AuthenticationFailed:
            inform(kUploadAuthenticationMessage);
            break;
        case FtpOutcome::InvalidHost:
            inform(kUploadInvalidHostMessage);
            break;
        case FtpOutcome::ConnectionFailed:
            inform(kUploadConnectionMessage);
            break;
        }
        // No connection: nothing more is tried and nothing is claimed.
        ConnectionChanged = false;
        return false;
    }
    progress("Uploading Icons....", sentSoFar);
    if (connected || files.empty()) {
        if (TRegistryData* registry = editor_.Registry()) {
            registry->WebServer = server;
            registry->WebServerUserName = user;
        }
    }
    if (failed.empty()) {
        inform(kUploadDoneMessage);
    } else {
        std::string text = "These icon files were not uploaded:";
        for (const std::string& f : failed)
            text += "\r" + f;
        inform(text);
    }
    ConnectionChanged = false;
    editor_.MarkModified();
    return failed.empty();
}

} // namespace admin
