// The FTP upload's checks before anything is sent: the URL path of a remote name, and the host
// and login texts that would change the URL or end an FTP command early.
#include <gtest/gtest.h>

#include "admin/base/ftp_upload.h"

namespace admin {
namespace {

TEST(FtpUpload, RemoteNamesBecomeOnePathAndControlCharactersNone) {
    const std::pair<std::string, std::string> cases[] = {
        {"chat/Phrases.js", "chat/Phrases.js"},
        {"/web/chat/Phrases.js", "%2Fweb/chat/Phrases.js"}, // from the server's root
        {"my folder/a;b?c#d", "my%20folder/a%3Bb%3Fc%23d"},
        {"caf\xC3\xA9/x", "caf%C3%A9/x"},
        {"chat\r\nDELE x/Phrases.js", ""},
        {"chat\x7F/Phrases.js", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(FtpUrlPath(name), path) << name;
}

TEST(FtpUpload, AHostOrLoginThatWouldChangeTheRequestIsRefusedUnsent) {
    TFtpUploadRequest request;
    request.LocalFile = "/nonexistent";
    request.RemoteName = "x/Phrases.js";
    for (const char* host : {"", "web/../x", "user@web", "web:21", "web server", "web\r\n"}) {
        request.Host = host;
        EXPECT_EQ(FtpUploadFile(request).Outcome, FtpOutcome::InvalidHost) << host;
    }
    request.Host = "127.0.0.1";
    request.UserID = "admin\r\nDELE x";
    EXPECT_EQ(FtpUploadFile(request).Outcome, FtpOutcome::AuthenticationFailed);
    request.UserID = "admin";
    request.Password = "s3cr\nt";
    const TFtpUploadResult result = FtpUploadFile(request);
    EXPECT_EQ(result.Outcome, FtpOutcome::AuthenticationFailed);
    EXPECT_EQ(result.Error.find("s3cr"), std::string::npos);
}

} // namespace
} // namespace admin
