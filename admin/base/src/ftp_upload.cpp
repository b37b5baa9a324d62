/*
 * Stores one local file on an FTP server in a single blocking libcurl transfer. FtpUploadFile
 * checks the host, login and remote name before it opens the file, so text that could alter the
 * URL or an FTP command is turned away early. The open file and its size then travel in an Upload
 * record, which libcurl hands back to the read and progress callbacks. The closing CURLcode is
 * folded into the few outcomes a caller can tell apart.
 */
#include "admin/base/ftp_upload.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/paths.h"

namespace admin {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Letters, digits, "-", "." and "_" only, or an IPv6 address in brackets.
bool validHost(const std::string& host) {
    if (host.empty())
        return false;
    // An address such as [::1] has only the characters between its brackets checked; [] is too
    // short for this branch and fails below on its first bracket.
    if (host.front() == '[' && host.back() == ']' && host.size() > 2) {
        for (size_t i = 1; i + 1 < host.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(host[i]);
            if (!(std::isxdigit(c) || c == ':' || c == '.'))
                return false;
        }
        return true;
    }
    for (unsigned char c : host)
        if (!(unreserved(c) && c != '~'))
            return false;
    return true;
}

// Covers CR and LF, which end an FTP command, and NUL, at which c_str() would cut the text short.
bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 32 || c == 127)
            return true;
    return false;
}

struct Upload {
    std::FILE* file = nullptr;
    const FtpProgress* progress = nullptr;
    uint64_t size = 0;
};

size_t readFile(char* buffer, size_t size, size_t count, void* user) {
    return std::fread(buffer, size, count, static_cast<Upload*>(user)->file);
}

int tellProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    const Upload& u = *static_cast<Upload*>(user);
    if (u.progress != nullptr && *u.progress)
        (*u.progress)(static_cast<uint64_t>(sent), u.size);
    return 0;
}

// curl_global_init must come before the first handle; call_once runs it once even when several
// threads upload at the same time.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FtpOutcome outcomeOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return FtpOutcome::Success;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_URL_MALFORMAT:
        return FtpOutcome::InvalidHost;
    case CURLE_LOGIN_DENIED:
        return FtpOutcome::AuthenticationFailed;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return FtpOutcome::ConnectionFailed;
    case CURLE_QUOTE_ERROR:
        return FtpOutcome::AllocateFailed;
    default:
        return FtpOutcome::UploadFailed;
    }
}

} // namespace

std::string FtpUrlPath(const std::string& remoteName) {
    if (hasControl(remoteName))
        return {};
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < remoteName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(remoteName[i]);
        // A slash past the first position stays a separator, while one at index 0 is escaped: "/a
        // b/c" becomes "%2Fa%20b/c".
        if (unreserved(c) || (c == '/' && i > 0)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

TFtpUploadResult FtpUploadFile(const TFtpUploadRequest& request, const FtpProgress& progress) {
    TFtpUploadResult result;
    if (!validHost(request.Host)) {
        result.Outcome = FtpOutcome::InvalidHost;
        result.Error = "The host name is not valid.";
        return result;
    }
    if (hasControl(request.UserID) || hasControl(request.Password)) {
        // It would end the USER or PASS command early.
        result.Outcome = FtpOutcome::AuthenticationFailed;
        result.Error = "The user name or password holds a control character.";
        return result;
    }
    const std::string path = FtpUrlPath(request.RemoteName);
    if (path.empty()) {
        // Outcome keeps its initial UploadFailed here and in the local file and libcurl start
        // failures below.
        result.Error = "The remote name is empty or holds a control character.";
        return result;
    }
    Upload upload;
    upload.progress = &progress;
    // Only a regular file, without waiting (a FIFO would hold the upload), never through a link
    // another account may change; its size is that of the file opened.
    const int fd = platform::openFileForReading(request.LocalFile);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr,
                                                         &std::fclose);
    // A successful fdopen hands the descriptor to the FILE, which fclose then closes; after a
    // failed one it must be closed by hand.
    if (fd >= 0 && !file)
        ::close(fd);
    struct stat st {};
    if (!file || ::fstat(fd, &st) != 0) {
        result.Error = "The local file cannot be read.";
        return result;
    }
    upload.size = static_cast<decltype(upload.size)>(st.st_size);
    upload.file = file.get();

    globalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.Error = "libcurl could not be started.";
        return result;
    }
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    const std::string url = "ftp://" + request.Host + ":" + std::to_string(request.Port) + "/" + path;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, request.UserID.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.Password.c_str());
    // Sends the whole path with the store command instead of changing folder by folder, so a
    // decoded leading slash reaches the server as part of the name.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Active mode: the "-" lets libcurl pick the address the server connects back to; without this
    // option it uses passive mode.
    if (!request.Passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // libcurl's own ASCII mode would put a CR before every LF of the file, CR LF lines included, and
    // so send more than "ALLO" announced: the file goes as it is, after a "TYPE A" of our own.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.TimeoutMs);
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, request.TimeoutMs);
    // This option takes whole seconds, so the milliseconds are rounded up: 1500 gives 2499 / 1000
    // = 2, where plain division would give 1.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, (request.TimeoutMs + 999) / 1000);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.size));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &tellProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> prequote(nullptr, &curl_slist_free_all);
    const auto prequoteCommand = [&prequote](const std::string& command) {
        if (curl_slist* head = curl_slist_append(prequote.get(), command.c_str())) {
            (void)prequote.release();
            // The head returned is the old one once the list has entries, so it is released before
            // reset, which would otherwise free the list just extended.
            prequote.reset(head);
        }
    };
    // Prequote commands go out after libcurl's own TYPE, so this one decides the type of the
    // store.
    if (request.Ascii)
        prequoteCommand("TYPE A");
    if (request.Allocate)
        prequoteCommand("ALLO " + std::to_string(upload.size));
    // libcurl does not copy the list, so it has to stay alive until curl_easy_perform returns.
    if (prequote)
        curl_easy_setopt(c, CURLOPT_PREQUOTE, prequote.get());
    const CURLcode code = curl_easy_perform(c);
    result.Outcome = outcomeOf(code);
    // The buffer stays empty when libcurl has no details; the general text for the code then
    // stands in.
    if (code != CURLE_OK)
        result.Error = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    return result;
}

} // namespace admin
