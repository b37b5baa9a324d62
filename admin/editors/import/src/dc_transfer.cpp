// The directory-server import's transfer: the fetches on a worker each, the two waits on the
// main loop, the files in a private folder, and the contacts made from the checked records.
#include "admin/import/dc_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/import/dc_import.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"
#include "platform/loop.h"
#include "platform/paths.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// An answer larger than this is refused.
constexpr size_t kMaxAnswerBytes = 64u << 20;
// The kinds Run hands to GetUniqueReference for a contact, a phone number and a contact item.
constexpr int kDcContactKind = 11, kDcNumberKind = 12, kDcItemKind = 22;

void curlInit() {
    // curl's global set-up must not race with other threads, so start() runs it once on the
    // calling thread before a worker exists.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string readFile(const std::string& path) {
    std::string text;
    platform::readFileForReading(path, kMaxAnswerBytes, text);
    return text;
}

} // namespace

// Accepts a host with an optional port, since Run pastes the name straight into its URLs: a "/",
// "?" or "@" would change what the URL means. "dc1" and "dc1:8080" pass; "dc1:", ":80" and
// "dc1:70000" do not. The limit of 253 is on the whole text, port included.
bool ValidDcServerName(const std::string& name) {
    if (name.empty() || name.size() > 253)
        return false;
    const size_t colon = name.find(':');
    const std::string host = name.substr(0, colon);
    if (host.empty())
        return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = name.substr(colon + 1);
    // Five digits at most keep atoi within int (99999 at the highest) before the range is tested.
    if (port.empty() || port.size() > 5)
        return false;
    for (char c : port)
        if (c < '0' || c > '9')
            return false;
    return std::atoi(port.c_str()) > 0 && std::atoi(port.c_str()) <= 65535;
}

// One GET on its own thread. The worker writes `body` and `status` before it sets `state`.
struct TDcTransfer::Fetch {
    // kUntrusted is kept apart from kFailed so that Run can tell the user about the certificate
    // and stop polling.
    enum { kFetching, kAnswered, kFailed, kUntrusted };
    std::atomic<int> state{kFetching}; // kAnswered: a whole 200 answer
    // Set on the main thread and read by the worker in progress(), the one way a running transfer
    // is ended early.
    std::atomic<bool> stop{false};
    std::string body;
    std::thread worker;

    // Gathers the answer in memory. Returning less than was offered makes curl abort the transfer,
    // so an answer over the limit ends as kFailed.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        Fetch& f = *static_cast<Fetch*>(user);
        const size_t n = size * count;
        if (f.body.size() + n > kMaxAnswerBytes)
            return 0;
        f.body.append(data, n);
        return n;
    }
    // A value other than 0 makes curl abort, which is how stop takes effect, even while no data
    // arrives.
    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Fetch*>(user)->stop.load() ? 1 : 0;
    }
    // The worker's body: whatever happens, it ends by storing a state other than kFetching, which
    // await() waits for.
    void run(const std::string& url, const std::string& caFile, bool plain) {
        CURL* c = curl_easy_init();
        int result = kFailed;
        if (c != nullptr) {
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            // Without this curl may use signals for its timeouts, which does not work in a program
            // with several threads.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
            // The peer's certificate and its name are always checked, against the site's
            // authorities alone when it names them.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
            // The site's file replaces the default authorities; the default directory is cleared
            // too, or curl could still accept a certificate through it.
            if (!caFile.empty()) {
                curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
                curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
            }
            // A redirect is not followed: its 3xx status is not 200, so the fetch counts as
            // failed.
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
            // Bounds the connecting only. The transfer as a whole is bounded by await(), which
            // sets stop when its deadline has passed.
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Fetch::write);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
            // curl calls the progress function only when this is 0, so stop would go unheeded
            // otherwise.
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Fetch::progress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
            long status = 0;
            const CURLcode done = curl_easy_perform(c);
            // A CA file that cannot be loaded is reported like a refused certificate, since no
            // peer can be verified with it.
            if (done == CURLE_PEER_FAILED_VERIFICATION || done == CURLE_SSL_CACERT_BADFILE)
                result = kUntrusted;
            else if (done == CURLE_OK && curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                     status == 200)
                result = kAnswered;
            curl_easy_cleanup(c);
        }
        // Must stay last: once the main thread sees the new state it reads body.
        state.store(result);
    }
};

TDcTransfer::TDcTransfer(TCTGatewayEditor& editor, TGatewayDirectory& directory)
    : editor_(editor), directory_(directory) {}

// Each worker holds a plain pointer to its Fetch, and destroying a thread that is still joinable
// ends the program, so every one is stopped and joined before the list goes.
TDcTransfer::~TDcTransfer() {
    for (const auto& f : fetches_) {
        f->stop = true;
        if (f->worker.joinable())
            f->worker.join();
    }
    removeFolder();
}

// Duplicates starts over here and not in Run, so running again under the same name adds to the
// earlier count.
void TDcTransfer::SetServerName(const std::string& name) {
    server_ = trimmed(name);
    Duplicates = 0;
}

// Wakes Run's waits and asks the workers to stop, without joining them. Run last looks at the flag
// before it reads the exchange files; once contacts are being added, cancelling has no effect.
void TDcTransfer::Cancel() {
    cancelled_ = true;
    for (const auto& f : fetches_)
        f->stop = true;
}

void TDcTransfer::changed() {
    if (OnChange)
        OnChange();
}

bool TDcTransfer::makeFolder() {
    removeFolder();
    // Used only when it is an absolute path to an existing directory; otherwise the system's
    // temporary directory serves.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime != nullptr && *runtime == '/' && std::filesystem::is_directory(runtime)
                           ? std::string(runtime)
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/dcimport.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) // made with mode 0700
        return false;
    folder_ = pattern;
    return true;
}

// Failures go to ec and are ignored, as the destructor calls this too. Clearing folder_ makes a
// second call do nothing.
void TDcTransfer::removeFolder() {
    if (folder_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
}

// The URL and settings are copied into the thread, so it never reads this object's fields.
// fetches_ shares ownership and keeps the Fetch alive for the worker until it is joined.
std::shared_ptr<TDcTransfer::Fetch> TDcTransfer::start(const std::string& url) {
    curlInit();
    auto fetch = std::make_shared<Fetch>();
    fetch->worker =
        std::thread([f = fetch.get(), url, ca = CAFile, plain = PlainHttp] { f->run(url, ca, plain); });
    fetches_.push_back(fetch);
    return fetch;
}

// Waits for the fetch until the deadline or a cancel, then stores a whole answer as `file` in the
// private folder. True only when the file was written completely; a timeout, a cancel, a failed
// fetch and a failed write all give false.
bool TDcTransfer::await(const std::shared_ptr<Fetch>& fetch, std::chrono::steady_clock::time_point deadline,
                        const std::string& file) {
    // Negative once the deadline has passed, hence the clamp to 0 below.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    platform::EventLoop::waitServing(
        [&] { return fetch->state.load() != Fetch::kFetching || cancelled_.load(); },
        std::max(left, std::chrono::milliseconds(0)));
    if (fetch->state.load() == Fetch::kFetching) {
        fetch->stop = true; // joined at the end of the transfer
        return false;
    }
    // Done: its thread is joined now, so that the finish file's polls do not pile up threads.
    fetch->worker.join();
    // The caller's pointer keeps the Fetch alive after this, so its state and body can still be
    // read.
    fetches_.erase(std::remove(fetches_.begin(), fetches_.end(), fetch), fetches_.end());
    // Stays set for the rest of the run, so one refused certificate ends the polling.
    certificateRefused_ = certificateRefused_ || fetch->state.load() == Fetch::kUntrusted;
    if (fetch->state.load() != Fetch::kAnswered)
        return false;
    const std::string path = folder_ + "/" + file;
    const int fd = platform::openFileForWriting(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    // write() may take only part of the data, so it is repeated from where it stopped; an error
    // leaves done short and the result false.
    while (done < fetch->body.size()) {
        const ssize_t n = ::write(fd, fetch->body.data() + done, fetch->body.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // close() comes first in the test so that the descriptor is released even after a short write,
    // and its own failure counts as well.
    const bool ok = ::close(fd) == 0 && done == fetch->body.size();
    fetch->body.clear();
    return ok;
}

// Fetches the import file, polls for the finish file, checks the two against each other and only
// then touches the graph, so a failure up to that point adds no contact. A cancel returns false
// without a message; the other failures inform the user. Malformed lines and duplicates do not
// fail the run, they only change its closing row.
bool TDcTransfer::Run() {
    assertMainThread();
    cancelled_ = false;
    certificateRefused_ = false;
    StatusRows.clear();
    CancelCaption = "&Cancel";
    Progress = ProgressMax = 0;
    const HourglassCursor hourglass;
    StatusRows.push_back({"Extracting data from DC Directory", "0"});
    changed();
    if (!ValidDcServerName(server_) || !makeFolder()) {
        inform(kNoResponse);
        return false;
    }
    if (PlainHttp)
        if (TAdminContext* context = currentAdminContext(); context != nullptr && context->OpLog)
            context->OpLog->WriteEntry("Warning: the DC Directory import from " + server_ +
                                       " uses plain HTTP (\"DC Directory Plain HTTP\"): the server is not "
                                       "verified and the contacts travel unencrypted.");
    const std::string base = (PlainHttp ? "http://" : "https://") + server_ + "/VelLDAP/";
    const auto firstDeadline = std::chrono::steady_clock::now() + FirstWait;
    if (OnWait)
        OnWait(1);
    const bool gotImport =
        await(start(base + "DCDirMain.asp?Counter=0&TotalUserCnt=0"), firstDeadline, "VelImport.txt");
    if (cancelled_)
        return false;
    if (!gotImport) {
        inform(certificateRefused_ ? kCertificateRefused : kNoResponse);
        return false;
    }
    StatusRows[0].Image = kDone;
    StatusRows.push_back({"Done.", "", kDone});
    changed();

    // The finish file: asked for until the server has it, the time runs out or the user cancels.
    const auto secondDeadline = std::chrono::steady_clock::now() + SecondWait;
    if (OnWait)
        OnWait(2);
    bool finished = false;
    // A failed fetch is taken as "not ready yet" and tried again; a refused certificate is not, as
    // asking again would not help.
    while (!finished && !cancelled_ && !certificateRefused_ &&
           std::chrono::steady_clock::now() < secondDeadline) {
        finished = await(start(base + "VelFinish.txt"), secondDeadline, "VelFinish.txt");
        if (!finished && !cancelled_ && !certificateRefused_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                secondDeadline - std::chrono::steady_clock::now());
            // Pauses between polls, but no longer than the time left: with 2 seconds to the
            // deadline and a longer PollInterval, it waits 2 seconds. A cancel ends the pause at
            // once.
            platform::EventLoop::waitServing(
                [&] { return cancelled_.load(); },
                std::max(std::min(left, PollInterval), std::chrono::milliseconds(0)));
        }
    }
    if (cancelled_)
        return false;
    if (!finished) {
        inform(certificateRefused_ ? kCertificateRefused : kTimedOut);
        return false;
    }
    StatusRows.push_back({"Importing data from DC Directory", "0"});
    changed();
    std::vector<TDcRecord> records;
    std::vector<long> skipped;
    std::string error;
    if (!ReadDcExchange(readFile(folder_ + "/VelImport.txt"), readFile(folder_ + "/VelFinish.txt"), records,
                        skipped, &error)) {
        StatusRows.back().Image = kWarning;
        changed();
        inform(error);
        return false;
    }
    long count = 0;
    // Cannot fail here, as ReadDcExchange has just accepted the same text. The count includes
    // malformed lines: of 10 announced with 2 skipped, Progress ends at 8.
    ParseDcFinishCount(readFile(folder_ + "/VelFinish.txt"), count);
    StatusRows[0].Rows = std::to_string(count);
    ProgressMax = static_cast<int>(count);
    // Kept as an index because rows are still appended, which may move the vector's elements and
    // would leave a reference dangling.
    const size_t importing = StatusRows.size() - 1;
    if (!skipped.empty())
        StatusRows.push_back({"Malformed lines skipped", std::to_string(skipped.size()), kWarning});
    changed();

    TQDXStaticDetails& graph = *editor_.Graph();
    TQDXSQLMaster& master = *editor_.Master();
    auto ref = [&](int kind) {
        std::string r;
        GetUniqueReference(kind, master, r);
        return r;
    };
    // Negative until the first duplicate, so that the row appears only when there is one.
    int duplicatesRow = -1;
    for (const TDcRecord& record : records) {
        auto c = std::make_unique<TContactDetails>();
        c->ContactType = "INTNL";
        c->ContactRef = ref(kDcContactKind);
        c->LastName = record.LastName;
        c->FirstName = record.FirstName;
        c->Department = record.Department;
        c->CompanyName = record.Company;
        c->Email = record.Email;
        // Each value is held twice, in the contact's own field and as an item under the graph's
        // property of that name. A property the graph lacks gets no item; an empty value still
        // does.
        const std::pair<const char*, const std::string*> items[] = {{"LAST_NAME", &record.LastName},
                                                                    {"FIRST_NAME", &record.FirstName},
                                                                    {"DEPARTMENT", &record.Department},
                                                                    {"COMPANY_NAME", &record.Company},
                                                                    {"EMAIL", &record.Email}};
        for (const auto& [name, value] : items)
            if (const TQDXContactProperties* p = graph.ContactProperties.FindByName(name)) {
                auto item = std::make_unique<TQDXContactItems>();
                item->ItemRef = ref(kDcItemKind);
                item->ContactRef = c->ContactRef;
                item->PropertyRef = p->PropertyRef;
                item->PropertyData = *value;
                item->PropertySeq = 1;
                c->Items.Add(std::move(item));
            }
        // A record without an extension becomes a contact without a phone.
        if (!record.Extension.empty()) {
            auto phone = std::make_unique<TPhoneDetails>();
            phone->NumberRef = ref(kDcNumberKind);
            phone->DeviceType = "INTNL";
            phone->DeviceNumber = record.Extension;
            phone->ContactRef = c->ContactRef;
            c->Phones.Add(std::move(phone));
            c->DDINumber = record.Extension;
        }
        // Asked once the contact is complete, because the whole contact is handed over for the
        // comparison. A duplicate is dropped with its items and phone at the end of this pass.
        if (directory_.ContactAlreadyListed(*c)) {
            if (duplicatesRow < 0) {
                duplicatesRow = static_cast<int>(StatusRows.size());
                StatusRows.push_back({"Duplicates found. Total not imported", "0", kWarning});
            }
            ++Duplicates;
        } else if (c->ContactRef != kUniqueFailed && graph.InternalContacts.ByKey(c->ContactRef) == nullptr) {
            // Ownership passes to the graph and c is empty from here on, so the directory is
            // updated through the returned pointer.
            TContactDetails* added = graph.InternalContacts.AddContact(std::move(c));
            directory_.UpdateDirectoryDevices(*added);
        }
        // Counts each record handled, duplicates included.
        ++Progress;
        StatusRows[importing].Rows = std::to_string(Progress);
        if (duplicatesRow >= 0)
            StatusRows[static_cast<size_t>(duplicatesRow)].Rows = std::to_string(Duplicates);
        changed();
    }
    StatusRows[importing].Image = kDone;
    const bool errors = Duplicates > 0 || !skipped.empty();
    StatusRows.push_back({errors ? "Done, but with errors." : "Done.", "", errors ? kWarning : kDone});
    // Done once after the loop, not for each contact.
    directory_.FilterApply();
    CancelCaption = "&OK";
    changed();
    return true;
}

} // namespace admin
