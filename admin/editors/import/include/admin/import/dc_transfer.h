// The directory-server import's transfer without its dialog. The server's import page is
// fetched with libcurl over HTTPS, the server's certificate and name checked (no page code runs
// here), or over plain HTTP where the administrator's setting allows it; its answer is the import file, and
// the finish file (the record count) is asked for at
// "/VelLDAP/VelFinish.txt" until the server has it.
// Both go into a private folder of this user (mode 0700, made for the transfer and removed with
// it) and are checked whole before any contact is made. Cancel ends both waits. The contacts go
// into the gateway editor's graph. Qt-free; see docs/admin.md "The directory import". Main
// thread only, but for the fetches' worker.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace admin {

class TCTGatewayEditor;
class TGatewayDirectory;

// A server name: a host name or address, with ":port" allowed; nothing that would change the
// address's other parts.
bool ValidDcServerName(const std::string& name);

class TDcTransfer {
public:
    TDcTransfer(TCTGatewayEditor& editor, TGatewayDirectory& directory);
    ~TDcTransfer();
    TDcTransfer(const TDcTransfer&) = delete;
    TDcTransfer& operator=(const TDcTransfer&) = delete;

    // The trimmed server name; forgets an earlier duplicates row and count.
    void SetServerName(const std::string& name);
    // The whole transfer; true when it ended with the contacts in the graph ("&OK"), false when
    // it was cancelled or failed (its box shown).
    bool Run();
    // "&Cancel" while not done: both waits end at once and the fetch is stopped.
    void Cancel();

    enum Image { kRunning = -1, kDone = 0, kWarning = 1 };
    struct Row {
        std::string Status, Rows;
        int Image = kRunning;
    };
    std::vector<Row> StatusRows;
    int Progress = 0, ProgressMax = 0;
    std::string CancelCaption = "&Cancel";
    int Duplicates = 0;
    bool Cancelled() const { return cancelled_.load(); }
    // The private folder of the two files while the transfer lives.
    const std::string& Folder() const { return folder_; }

    // What the view and the tests may change.
    std::chrono::milliseconds FirstWait{300'000}, SecondWait{17'971'200}, PollInterval{1000};
    // A PEM file of the certificate authorities to trust (the setting "DC Directory CA File");
    // empty: the system's.
    std::string CAFile;
    // Plain HTTP instead of HTTPS (the setting "DC Directory Plain HTTP"); each transfer that uses
    // it writes a warning to the operation log.
    bool PlainHttp = false;
    // Told as the transfer moves (a row added or changed, a record imported).
    std::function<void()> OnChange;
    // Told once a wait begins (1 the page, 2 the finish file).
    std::function<void(int wait)> OnWait;

    static constexpr const char* kNoResponse = "Unable to get response from DC Directory server.\r\nPlease "
                                               "check that the server information is correct.";
    static constexpr const char* kTimedOut = "Response from server timed out.\r\nPlease retry.";
    static constexpr const char* kCertificateRefused =
        "The certificate of the DC Directory server could not be verified.\r\nNothing was imported. Please "
        "check the server's certificate and the certificate authorities this computer trusts.";

private:
    struct Fetch;
    std::shared_ptr<Fetch> start(const std::string& url);
    // Waits for the fetch; true when it brought a whole answer (written to `file`).
    bool await(const std::shared_ptr<Fetch>& fetch, std::chrono::steady_clock::time_point deadline,
               const std::string& file);
    bool makeFolder();
    void removeFolder();
    void changed();
    void importRecords(const std::string& importText, const std::string& finishText);

    TCTGatewayEditor& editor_;
    TGatewayDirectory& directory_;
    std::string server_, folder_;
    std::atomic<bool> cancelled_{false};
    bool certificateRefused_ = false;
    std::vector<std::shared_ptr<Fetch>> fetches_;
};

} // namespace admin
