// One file stored on an FTP server through libcurl: the login, the transfer type, the space
// allocation ("ALLO") and the store, in one blocking call on the caller's thread, with the bytes
// sent told as they go. The outcome names what failed, so that an editor can say it in its own
// words. The password goes to libcurl alone: it is never part of the URL, a log line or an error
// text, and no trace is switched on. See docs/admin.md "Chat phrases and their upload".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace admin {

enum class FtpOutcome {
    Success,
    InvalidHost,
    AuthenticationFailed,
    ConnectionFailed,
    AllocateFailed,
    UploadFailed
};

struct TFtpUploadRequest {
    // A host name or address; anything that would change the URL is an invalid host.
    std::string Host, UserID, Password;
    uint16_t Port = 21;
    bool Passive = false;
    // ASCII mode ("TYPE A"; the file's lines already end in CR LF and go unchanged) and "ALLO"
    // with the local file's size before the store.
    bool Ascii = true, Allocate = true;
    std::string LocalFile;
    // The name on the server, "/" between folders; a leading "/" starts at the server's root.
    std::string RemoteName;
    long TimeoutMs = 15000;
};

struct TFtpUploadResult {
    FtpOutcome Outcome = FtpOutcome::UploadFailed;
    // libcurl's text of the failure (never holding the password); empty on success.
    std::string Error;
};

// The bytes sent so far and the size of the file.
using FtpProgress = std::function<void(uint64_t sent, uint64_t total)>;

TFtpUploadResult FtpUploadFile(const TFtpUploadRequest& request, const FtpProgress& progress = {});

// The path part of the URL for a remote name: each byte outside the unreserved set escaped, a
// leading "/" as "%2F" so that it names the root. Empty when the name holds a control character
// (which would end the FTP command early).
std::string FtpUrlPath(const std::string& remoteName);

} // namespace admin
