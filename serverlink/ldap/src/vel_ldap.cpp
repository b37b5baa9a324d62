/*
 * Runs a directory client over one libldap session: opening, securing and binding it, searching,
 * and reporting changes. Init makes the session, SetTLS and Login prepare it, and releaseSession
 * ends the worker threads before closing it. An IP-kind search runs on its own thread, while the
 * other kind is read page by page in the caller's thread; both leave a result in the TALDRecord,
 * which GetResultRecord walks one entry per call. A notification thread may use the same session
 * meanwhile, so the blocking searches hold the session's calls mutex. Search completion passes
 * through the owner's event loop if there is one.
 */
#include "serverlink/vel_ldap.h"
#include "serverlink/ldap_change_notice.h"
#include "serverlink/ldap_filter.h"

#include "ldap_internal.h"

#include <lber.h>

#include <cstdlib>
#include <strings.h>

#include "platform/charset.h"
#include "platform/text.h"

namespace serverlink {

using namespace ldapimpl;

namespace {

constexpr const char* kADNotifyOid = "1.2.840.113556.1.4.528";
constexpr int kOptionFailed = 89; // a session option the library refused: parameter error
// The longest single wait for a change. Running out is not an error: the request stays open and
// the notification thread waits again.
constexpr uint64_t kNotificationWaitMs = 2000;

// Keeps exceptions from leaving the methods that use it: the body's result is returned, or
// onException after the report. The report runs inside the handler, so it must not throw;
// PostLDAPErrorEvent fits, as it swallows what its callback throws.
template <class Body, class Report>
auto guarded(Body&& body, Report&& report, decltype(body()) onException) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown exception");
    }
    return onException;
}

// Where an attribute has several values the last one counts; one without values gives an empty
// string.
std::string lastValue(const TALDField& f) {
    return f.Values.empty() ? std::string() : f.Values.back();
}

// Text that does not start with a number gives 0, trailing characters are ignored ("12ab" gives
// 12), and a number out of range stops at the limit of long long.
int64_t toNumber(const std::string& text) {
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : static_cast<int64_t>(v);
}

std::string buildUri(const std::string& host, int port) {
    std::string scheme = "ldap", rest = host;
    size_t sep = host.find("://");
    if (sep != std::string::npos) {
        scheme = host.substr(0, sep);
        rest = host.substr(sep + 3);
    }
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    bool bracketed = !rest.empty() && rest.front() == '[';
    // Inside brackets the colons belong to the address, so only "]:" shows that a port follows.
    bool hasPort = bracketed ? rest.find("]:") != std::string::npos : rest.find(':') != std::string::npos;
    // "fe80::1" becomes "[fe80::1]". Its colons had been taken for a port above, so hasPort is
    // reset and the given port can still be added.
    if (!bracketed && std::count(rest.begin(), rest.end(), ':') > 1) { // bare IPv6 address
        rest = "[" + rest + "]";
        hasPort = false;
    }
    std::string uri = scheme + "://" + rest;
    if (port > 0 && !hasPort)
        uri += ":" + std::to_string(port);
    return uri;
}

// Attributes whose values are bytes, not text: kept as the server sent them (objectGUID makes
// the AD kind's key).
bool binaryAttribute(const std::string& name) {
    static constexpr const char* kBinary[] = {"objectGUID",     "objectSid",       "jpegPhoto",
                                              "thumbnailPhoto", "userCertificate", "userPassword"};
    // An attribute may come back with a transfer option, as in "userCertificate;binary", which
    // would not equal the plain name in the table.
    if (name.find(";binary") != std::string::npos)
        return true;
    for (const char* b : kBinary)
        if (equalsNoCase(name, b))
            return true;
    return false;
}

// Takes every attribute of `entry` into `record` (DN and fields), the protocol's UTF-8 converted
// to the suite's text; returns the DN as sent.
std::string readEntry(LDAP* ld, LDAPMessage* entry, TALDRecord* record, bool withDN) {
    // This call also sets up the decoder that the attribute loop continues with, so it has to come
    // first even when the caller does not want the DN in the record.
    BerElement* ber = nullptr;
    struct berval bv;
    if (ldap_get_dn_ber(ld, entry, &ber, &bv) != LDAP_SUCCESS) {
        // The 0 keeps the underlying buffer, which belongs to the message; only the decoder itself
        // is freed.
        if (ber)
            ber_free(ber, 0);
        throw std::runtime_error("entry without a DN");
    }
    std::string wireDN(bv.bv_val ? bv.bv_val : "", bv.bv_val ? bv.bv_len : 0);
    if (withDN) {
        platform::InboundText dn = platform::fromUtf8(wireDN);
        record->DN = std::move(dn.text);
        record->DNSubstituted = dn.substituted;
    }
    struct berval* values = nullptr;
    for (int rc = ldap_get_attribute_ber(ld, entry, ber, &bv, &values); rc == LDAP_SUCCESS;
         rc = ldap_get_attribute_ber(ld, entry, ber, &bv, &values)) {
        // At the end of the entry the library still reports success but gives no name.
        if (bv.bv_val == nullptr)
            break;
        TALDField field;
        field.Name.assign(bv.bv_val, bv.bv_len);
        // An attribute sent without values still becomes a field, so readers of the record have to
        // expect an empty Values list.
        if (values) {
            const bool binary = binaryAttribute(field.Name);
            // The array ends at an element with a null pointer. Values are taken by length,
            // because binary ones can contain zero bytes.
            for (struct berval* v = values; v->bv_val; ++v) {
                if (binary) {
                    field.Values.emplace_back(v->bv_val, v->bv_len);
                    continue;
                }
                platform::InboundText text = platform::fromUtf8(std::string_view(v->bv_val, v->bv_len));
                field.Values.push_back(std::move(text.text));
                // Stays set once any value of the field has had a character substituted.
                field.Substituted = field.Substituted || text.substituted;
            }
            // Only the array was allocated; the bytes it points to are part of the message, which
            // is why each value was copied above.
            ber_memfree(values);
            values = nullptr;
        }
        record->Fields.Add(std::move(field));
    }
    ber_free(ber, 0);
    return wireDN;
}

// Builds one debug line: fields cn with values a and b, and sn with c, give the routine name
// followed by "cn:a,b","sn:c". A record without fields gives the routine name alone. Names and
// values are escaped so that a quote or control character cannot break the quoting.
std::string recordText(const char* routine, const TALDRecord& record) {
    std::string text = routine;
    bool first = true;
    for (const auto& f : record.Fields) {
        text += first ? "\"" : "\",\"";
        first = false;
        text += escapeField(f.Name);
        text += ':';
        for (size_t i = 0; i < f.Values.size(); ++i) {
            if (i)
                text += ',';
            text += escapeField(f.Values[i]);
        }
    }
    if (!first)
        text += '"';
    return text;
}

} // namespace

// ---- life cycle -------------------------------------------------------------------------------

TVelLDAP::TVelLDAP(platform::EventLoop* owner)
    : window_(std::make_shared<Window>()), searches_(std::make_shared<SearchRegistry>()) {
    // Messages queued on the loop hold the Window, not the client. They can therefore outlive the
    // client and learn from self whether it still exists.
    window_->self = this;
    window_->loop = owner;
}

TVelLDAP::~TVelLDAP() {
    try {
        releaseSession();
        stopSearches();
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.Destroy", e.what());
    } catch (...) {
    }
    // Waits for a message being handled on another thread, then makes those still queued do
    // nothing. The mutex is recursive, so a client destroyed from its own handler does not block
    // on itself.
    std::lock_guard<std::recursive_mutex> lock(window_->mutex);
    window_->self = nullptr;
}

// Used by Init, Logout and the destructor, and harmless without a session. The threads go first,
// because they use the session's handle and each holds a share of it. The flags are reset too, so
// a session made later starts unregistered and without StartTLS.
int TVelLDAP::releaseSession() {
    stopNotificationThread();
    stopSearches();
    int rc = 0;
    if (session_) {
        // As the last holder it unbinds here, to be able to return the code. Otherwise only this
        // share is dropped, 0 is returned, and the Session destructor unbinds when the last share
        // goes.
        if (session_.use_count() == 1)
            rc = session_->unbind();
        session_.reset();
    }
    registered_ = false;
    notifyMsgId_ = -1;
    startTLS_ = false;
    return rc;
}

// Ends the searches but does not destroy the thread objects, which belong to their records.
void TVelLDAP::stopSearches() {
    std::vector<TSearchThread*> running;
    {
        // The list is copied and the lock released before waiting, since a TSearchThread
        // destructor takes the same mutex to remove itself.
        std::lock_guard<std::mutex> lock(searches_->mutex);
        running.assign(searches_->threads.begin(), searches_->threads.end());
    }
    // All are told to stop before the first is waited for, so they wind down side by side and the
    // waits do not add up.
    for (auto* t : running)
        t->terminate();
    for (auto* t : running)
        t->waitFor();
}

void TVelLDAP::stopNotificationThread() {
    if (notifyThread_) {
        notifyThread_->stop();
        // Destroying the thread object also gives back its share of the session, which
        // releaseSession needs for its count of 1.
        notifyThread_.reset();
    }
}

bool TVelLDAP::NotificationRunning() const {
    return notifyThread_ && notifyThread_->running();
}

// ---- events -----------------------------------------------------------------------------------

void TVelLDAP::PostLDAPErrorEvent(const std::string& routine, const std::string& message) const {
    if (!OnLDAPError)
        return;
    // The end of the line for errors: a handler that throws is ignored, because reporting it would
    // come straight back here.
    try {
        OnLDAPError(fields({routine, escapeField(message)}));
    } catch (...) {
    }
}

void TVelLDAP::PostLDAPDebugEvent(const std::string& text) const {
    if (!OnLDAPDebug)
        return;
    // A throwing debug handler is turned into an error event, so tracing cannot break off the
    // operation being traced.
    try {
        OnLDAPDebug(text);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.PostLDAPDebugEvent", e.what());
    } catch (...) {
        PostLDAPErrorEvent("TVelLDAP.PostLDAPDebugEvent", "unknown exception");
    }
}

// Changes and notification errors call this directly on the notification thread, while the end of
// a search arrives by way of PostThreadMessage. A handler must be ready for both.
void TVelLDAP::PostLDAPNotificationEvent(int kind, int error) {
    if (!OnLDAPNotification)
        return;
    try {
        OnLDAPNotification(kind, error);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TTVelLDAP.PostLDAPNotificationEvent", e.what());
    } catch (...) {
        PostLDAPErrorEvent("TTVelLDAP.PostLDAPNotificationEvent", "unknown exception");
    }
}

// Without a loop the message is handled at once on the calling thread, which for an IP-kind search
// is the search thread.
void TVelLDAP::PostThreadMessage(const TThreadMsg& msg) {
    std::shared_ptr<Window> w = window_;
    if (!w->loop) {
        WMTHREADEDMESSAGE(msg);
        return;
    }
    // Captures the shared Window and a copy of the message, not this, since the client may be gone
    // when the loop gets here.
    w->loop->post([w, msg] {
        // Held while the handler runs, so a destructor on another thread cannot finish in the
        // middle of it.
        std::lock_guard<std::recursive_mutex> lock(w->mutex);
        if (w->self)
            w->self->WMTHREADEDMESSAGE(msg);
    });
}

void TVelLDAP::WMTHREADEDMESSAGE(const TThreadMsg& msg) {
    try {
        if (msg.Kind == LDAPEVT_SEARCH_DONE)
            ProcessSearchResults(msg.Result);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.WMTHREADEDMESSAGE", e.what());
    }
}

void TVelLDAP::ProcessSearchResults(int result) {
    try {
        PostLDAPNotificationEvent(LDAPEVT_SEARCH_DONE, result);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.ProcessSearchResults", e.what());
    }
}

// ---- session ----------------------------------------------------------------------------------

int TVelLDAP::Init(const std::string& host, int port, int kind) {
    return guarded(
        [&] {
            releaseSession(); // a session made earlier is closed, not leaked
            // Decides later how searches run, how entries are keyed and which notification control
            // is sent.
            kind_ = kind;
            LDAP* ld = nullptr;
            // Only reads the URI and makes a handle; nothing goes over the network until Login
            // connects, so an unreachable host is not noticed here.
            int rc = ldap_initialize(&ld, buildUri(host, port).c_str());
            if (rc != LDAP_SUCCESS || !ld)
                return classicCode(rc != LDAP_SUCCESS ? rc : LDAP_LOCAL_ERROR);
            session_ = std::make_shared<Session>();
            // From here the Session owns the handle, and its destructor unbinds it if nothing else
            // does.
            session_->ld = ld;
            return 0;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.Init", m); }, VELLDAP_EXCEPTION);
}

int TVelLDAP::SetTLS(const TLDAPTLSOptions& options) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            LDAP* ld = session_->ld;
            int require = options.VerifyPeer ? LDAP_OPT_X_TLS_DEMAND : LDAP_OPT_X_TLS_NEVER;
            if (ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &require) != LDAP_OPT_SUCCESS)
                return kOptionFailed;
            if (!options.CACertFile.empty() &&
                ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, options.CACertFile.c_str()) !=
                    LDAP_OPT_SUCCESS)
                return kOptionFailed;
            // Has to follow the other TLS options: it builds a new context from the values set so
            // far, and without it they might not reach this handle. The 0 asks for a client
            // context.
            int server = 0;
            if (ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &server) != LDAP_OPT_SUCCESS)
                return kOptionFailed;
            // Only noted here, for Login to act on, and only once every option was accepted.
            // releaseSession clears it, so SetTLS belongs between Init and Login.
            startTLS_ = options.StartTLS;
            return 0;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.SetTLS", m); }, VELLDAP_EXCEPTION);
}

int TVelLDAP::Login(const std::string& userDN, const std::string& password, int protocolVersion) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            LDAP* ld = session_->ld;
            // The handle is queried only if someone listens. The host text is allocated by the
            // library and has to go back through ldap_memfree.
            if (OnLDAPDebug) {
                int version = 0, timelimit = 0;
                char* host = nullptr;
                ldap_get_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
                ldap_get_option(ld, LDAP_OPT_TIMELIMIT, &timelimit);
                ldap_get_option(ld, LDAP_OPT_HOST_NAME, &host);
                std::string hostText = host ? host : "";
                if (host)
                    ldap_memfree(host);
                PostLDAPDebugEvent(fields({"Login:", "session handle: ld_version=" + std::to_string(version) +
                                                         ",ld_host=" + escapeField(hostText) +
                                                         ",ld_timelimit=" + std::to_string(timelimit)}));
            }
            // Set before connecting, because the version governs the requests that follow;
            // StartTLS and controls need version 3.
            int version = protocolVersion;
            if (ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version) != LDAP_OPT_SUCCESS)
                return kOptionFailed;
            int rc = ldap_connect(ld);
            if (rc != LDAP_SUCCESS)
                return classicCode(rc);
            // Comes before the bind, so that the password travels only after encryption is in
            // place. If StartTLS fails, Login returns and never sends it.
            if (startTLS_) {
                rc = ldap_start_tls_s(ld, nullptr, nullptr);
                if (rc != LDAP_SUCCESS)
                    return classicCode(rc);
            }
            struct berval cred;
            // A named copy, because the berval wants writable memory that lasts until the bind
            // returns.
            std::string secret = platform::toUtf8(password);
            cred.bv_val = secret.data();
            cred.bv_len = secret.size();
            rc = ldap_sasl_bind_s(ld, platform::toUtf8(userDN).c_str(), LDAP_SASL_SIMPLE, &cred, nullptr,
                                  nullptr, nullptr);
            // A refused bind leaves the session open; it is closed by Logout, by the next Init or
            // with the client.
            if (rc != LDAP_SUCCESS)
                return classicCode(rc);
            // The trace names the DN but not the password.
            if (OnLDAPDebug)
                PostLDAPDebugEvent(fields({"Login:", "Authtication: UserDN=" + escapeField(userDN)}));
            return 0;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.Login", m); }, VELLDAP_EXCEPTION);
}

int TVelLDAP::Logout() {
    if (int rc = AnyError())
        return rc;
    return guarded([&] { return releaseSession(); },
                   [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.Logout", m); },
                   VELLDAP_EXCEPTION);
}

int TVelLDAP::SetOption(int option, int value) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            int rc;
            // For this on/off option the library takes the pointer itself as the value, while for
            // the others it reads an int through the pointer. Options that expect a string or a
            // structure therefore cannot be set through this method.
            if (option == LDAPOPT_REFERRALS) {
                rc = ldap_set_option(session_->ld, option, value ? LDAP_OPT_ON : LDAP_OPT_OFF);
            } else {
                int v = value;
                rc = ldap_set_option(session_->ld, option, &v);
            }
            return rc == LDAP_OPT_SUCCESS ? 0 : kOptionFailed;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.SetOption", m); }, VELLDAP_EXCEPTION);
}

std::string TVelLDAP::GetError2String(int code) const {
    // The client's own codes are handled first, since the library has no text for them; the rest
    // are turned back into library codes before the lookup.
    switch (code) {
    case VELLDAP_NO_SESSION:
        return "Session not Initialized";
    case VELLDAP_NO_SUBSCHEMA:
        return "SubSchema attribute could not be found";
    case VELLDAP_NO_SCHEMA:
        return "Schema data could not be found";
    case VELLDAP_NO_SUPERCLASS:
        return "Super class does not exist";
    case VELLDAP_EXCEPTION:
        return "Exception Occured";
    default:
        return ldap_err2string(libraryCode(code));
    }
}

// ---- searches ---------------------------------------------------------------------------------

int TVelLDAP::FindRecord(const std::string& filter, const std::string& baseDN, int searchTimeOut,
                         int pageSize, int scope, TALDRecord* record) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            if (!record)
                return classicCode(LDAP_PARAM_ERROR);
            record->BaseDN = baseDN;
            record->Filter = filter;
            record->Scope = scope;
            record->PageSize = pageSize;
            record->SearchTimeOut = searchTimeOut;
            // The IP kind returns 0 as soon as the thread has started. That says nothing about the
            // outcome, which comes with LDAPEVT_SEARCH_DONE.
            if (kind_ == VELLDAP_IP) {
                if (record->searchThread_) { // a new search on the record ends the one before
                    // The old thread writes into this record, so it has to end before the result
                    // and fields are cleared below.
                    record->searchThread_->stop();
                    record->searchThread_.reset();
                }
                record->freeResult();
                record->Clear();
                record->firstEntry_ = true;
                record->searchThread_ = std::make_unique<TSearchThread>(this, session_, record);
                record->searchThread_->start();
                return 0;
            }
            if (OnLDAPDebug)
                PostLDAPDebugEvent("SEARCH REQUEST := FindADRecord(Filter=" + escapeField(filter) +
                                   ",BaseDN=" + escapeField(baseDN) + ",LdapScope=" + std::to_string(scope) +
                                   ",PageSize=" + std::to_string(pageSize) +
                                   ",SearchTimeOut=" + std::to_string(searchTimeOut) + ")");
            int rc = FindADRecord(record);
            // The first page is already there, but the event is posted all the same, so a handler
            // sees the end of a search for either kind. The code goes out twice: in the event and
            // as the return value.
            PostThreadMessage(TThreadMsg{rc, LDAPEVT_SEARCH_DONE});
            return rc;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.FindRecord", m); }, VELLDAP_EXCEPTION);
}

int TVelLDAP::FindADRecord(TALDRecord* record) {
    // Sizes from 300 to 900 are kept and others become 500: 299 and 901 both give 500. The change
    // is written to the record, so later pages use the same size.
    if (record->PageSize > 900 || record->PageSize < 300)
        record->PageSize = 500;
    record->freeResult();
    // A cookie left from an earlier search would ask the server to continue that one; without it
    // paging starts at the beginning.
    record->freeCookie();
    record->Clear();
    record->lastPage_ = false;
    record->FGrandTotalRecords = 0;
    int rc = GetADPage(record);
    // After a success the page is at hand and GetADRecord reads it. After a failure the flag makes
    // GetADRecord ask for the first page again.
    record->needsPage_ = rc != 0;
    record->firstEntry_ = true;
    return rc;
}

// Fetches one page and makes it the record's current result. On failure the old cookie is left in
// place, so calling again repeats the same request.
int TVelLDAP::GetADPage(TALDRecord* record) {
    LDAP* ld = session_->ld;
    const bool debug = static_cast<bool>(OnLDAPDebug);
    const int pageSize = record->PageSize;
    const int timeOut = record->SearchTimeOut;
    if (debug) {
        PostLDAPDebugEvent("GetADPage: PageSize=" + std::to_string(pageSize) +
                           ",SearchTimeOut =" + std::to_string(timeOut));
        PostLDAPDebugEvent("GetADPage: ldap_create_page_control: PageSize=" + std::to_string(pageSize));
    }
    record->lastPage_ = false;
    // The control's making, the search and the reading of its result each return the session's
    // error code.
    std::unique_lock calls(session_->calls);
    LDAPControl* page = nullptr;
    // A null cookie asks for the first page, a kept one for the page after the last. The 0 marks
    // the control as not critical, so a server without paging may answer in one piece; no cookie
    // comes back then and that piece counts as the last page.
    int rc = ldap_create_page_control(ld, pageSize, record->cookie_, 0, &page);
    if (rc != LDAP_SUCCESS)
        return classicCode(rc);
    if (debug)
        PostLDAPDebugEvent("GetADPage : ldap_search_ext_s: BaseDN=" + escapeField(record->BaseDN) +
                           ", Scope:" + std::to_string(record->Scope) + ", Filter:" +
                           escapeField(record->Filter) + ", Timeout:" + std::to_string(timeOut));
    LDAPControl* serverControls[] = {page, nullptr};
    struct timeval limit, *limitPtr = nullptr;
    // With 0 or less no limit is passed for this request.
    if (timeOut > 0) {
        // Seconds plus as many milliseconds, as the time limit has always been given.
        int64_t us = int64_t(timeOut) * 1'000'000 + int64_t(timeOut) * 1000;
        // A time-out of 30 makes 30,030,000 microseconds, split into 30 seconds and 30,000
        // microseconds. The split is needed because tv_usec must stay below one million.
        limit.tv_sec = static_cast<time_t>(us / 1'000'000);
        limit.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
        limitPtr = &limit;
    }
    LDAPMessage* res = nullptr;
    const std::string base = platform::toUtf8(record->BaseDN), filter = platform::toUtf8(record->Filter);
    // An empty filter is passed as null, for which the library uses its own match-everything
    // filter.
    rc = ldap_search_ext_s(ld, base.c_str(), record->Scope, filter.empty() ? nullptr : filter.c_str(),
                           nullptr, 0, serverControls, nullptr, limitPtr, 0, &res);
    ldap_control_free(page);
    if (rc != LDAP_SUCCESS) {
        if (debug) {
            PostLDAPDebugEvent("GetADPage: ldap_search_ext_s: Reult=" + std::to_string(classicCode(rc)));
            if (!res)
                PostLDAPDebugEvent("GetADPage: ldap_search_ext_s: Messages= Nil");
        }
        // A failed search can still hand back a message, which has to be freed.
        if (res)
            ldap_msgfree(res);
        return classicCode(rc);
    }
    if (debug)
        PostLDAPDebugEvent("GetADPage: ldap_parse_result");
    // The old cookie is given up only now that its page has arrived; a failure further up returns
    // with it still in the record.
    record->freeCookie();
    LDAPControl** returned = nullptr;
    int err = 0;
    struct berval cookie = {0, nullptr};
    // The last argument keeps the message alive, as its entries are still to be read.
    if (ldap_parse_result(ld, res, &err, nullptr, nullptr, nullptr, &returned, 0) == LDAP_SUCCESS &&
        returned) {
        if (LDAPControl* c = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, returned, nullptr)) {
            ber_int_t estimate = 0;
            ldap_parse_pageresponse_control(ld, c, &estimate, &cookie);
        }
    }
    // The server marks the last page with an empty cookie. Nothing is stored then, and the missing
    // cookie_ is what ends the paging below.
    if (cookie.bv_val && cookie.bv_len > 0)
        record->cookie_ = ber_bvdup(&cookie);
    if (cookie.bv_val)
        ber_memfree(cookie.bv_val);
    if (returned)
        ldap_controls_free(returned);
    record->freeResult();
    {
        std::lock_guard<std::mutex> lock(record->resultMutex_);
        record->result_ = res;
    }
    int count = ldap_count_entries(ld, res);
    // Adds up over the pages: 500, 500 and 120 entries give 1120. FindADRecord sets it back to 0
    // for a new search.
    record->FGrandTotalRecords += count;
    if (debug)
        PostLDAPDebugEvent("GetADPage: ldap_count_entries: Total Count=" + std::to_string(count));
    if (!record->cookie_) {
        record->lastPage_ = true;
        if (debug)
            PostLDAPDebugEvent("GetADPage,Last Paging request Recordsleft:0,ALDRecord.FGrandTotalRecords:" +
                               std::to_string(record->FGrandTotalRecords));
    }
    return 0;
}

// Runs on the search thread with that thread's own share of the session, rather than through
// session_.
int TVelLDAP::FindIPRecord(const std::shared_ptr<Session>& session, TALDRecord* record,
                           TSearchThread* thread) {
    try {
        if (!session || !session->ld) {
            PostLDAPDebugEvent("FindIPRecord: ErrorCode=" + std::to_string(VELLDAP_NO_SESSION));
            return VELLDAP_NO_SESSION;
        }
        LDAP* ld = session->ld;
        if (OnLDAPDebug)
            PostLDAPDebugEvent("FindIPRecord: ldap_search_s(BaseDN=" + escapeField(record->BaseDN) +
                               ", Filter=" + escapeField(record->Filter) + ")");
        int msgid = -1;
        const std::string base = platform::toUtf8(record->BaseDN), filter = platform::toUtf8(record->Filter);
        // Sent without waiting for the answer, so that waitResult can look for a stop request
        // between its short polls.
        int rc = ldap_search_ext(ld, base.c_str(), record->Scope, filter.empty() ? nullptr : filter.c_str(),
                                 nullptr, 0, nullptr, nullptr, nullptr, -1, &msgid);
        if (rc != LDAP_SUCCESS)
            return classicCode(rc);
        LDAPMessage* res = nullptr;
        // A time-out of 0 means no limit: the wait ends with the complete result, an error or the
        // thread being stopped, which also abandons the request.
        rc = waitResult(ld, session->calls, msgid, true, 0, thread, &res);
        if (rc != 0) {
            if (OnLDAPDebug)
                PostLDAPDebugEvent(fields({"FindIPRecord:", "Search Message: nil"}));
            return rc;
        }
        int err = 0;
        // A result can carry an error and still contain entries, so it is stored in the record
        // either way and the server's code is returned.
        ldap_parse_result(ld, res, &err, nullptr, nullptr, nullptr, nullptr, 0);
        record->freeResult();
        {
            // The owner may be calling GetIPRecord at this moment; under the lock it sees either
            // no result or a new one together with firstEntry_.
            std::lock_guard<std::mutex> lock(record->resultMutex_);
            record->result_ = res;
            record->firstEntry_ = true;
        }
        return classicCode(err);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.FindIPRecord", e.what());
        return VELLDAP_EXCEPTION;
    }
}

// Returns true with one entry read into the record. False with errorCode 0 means there is nothing
// to read: the entries are used up or, for the IP kind, the search has not finished. False with
// another code is a failure.
bool TVelLDAP::GetResultRecord(TALDRecord* record, int& errorCode) {
    errorCode = 0;
    if (int rc = AnyError()) {
        errorCode = rc;
        return false;
    }
    if (!record) {
        errorCode = classicCode(LDAP_PARAM_ERROR);
        return false;
    }
    try {
        return kind_ == VELLDAP_IP ? GetIPRecord(record, errorCode) : GetADRecord(record, errorCode);
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.GetResultRecord", e.what());
        errorCode = VELLDAP_EXCEPTION;
        return false;
    }
}

bool TVelLDAP::GetADRecord(TALDRecord* record, int& errorCode) {
    LDAP* ld = session_->ld;
    for (;;) {
        if (record->needsPage_) {
            // The page just used up was the last one, so this is the regular end.
            if (record->lastPage_) {
                errorCode = 0;
                return false;
            }
            int rc = GetADPage(record);
            if (rc != 0) {
                // The cookie stays, so the next call asks for the same page again.
                record->needsPage_ = false;
                // The next call finds no result to step through, so it sets needsPage_ itself and
                // comes back to GetADPage; lastPage_ has to be false for it to get that far.
                record->lastPage_ = false;
                errorCode = rc;
                return false;
            }
            record->needsPage_ = false;
            record->firstEntry_ = true;
        }
        LDAPMessage* entry = nullptr;
        // currentEntry_ points into result_, so stepping on works only while that page is held.
        if (record->result_)
            entry = record->firstEntry_
                        ? ldap_first_entry(ld, record->result_)
                        : (record->currentEntry_ ? ldap_next_entry(ld, record->currentEntry_) : nullptr);
        record->firstEntry_ = false;
        // The page is used up: it is dropped and the loop turns to the next. A page without
        // entries takes the same way, so it does not end the search while a cookie remains.
        if (!entry) {
            record->freeResult();
            record->Clear();
            record->needsPage_ = true;
            continue;
        }
        GetADSearchRecord(ld, entry, record, "GetADSearchRecord:");
        record->currentEntry_ = entry;
        return true;
    }
}

bool TVelLDAP::GetIPRecord(TALDRecord* record, int& errorCode) {
    LDAP* ld = session_->ld;
    errorCode = 0;
    // Guards against the search thread putting in its result while the entry is being chosen.
    std::unique_lock<std::mutex> lock(record->resultMutex_);
    if (!record->result_)
        return false; // no search, or it has not finished
    LDAPMessage* entry = record->firstEntry_     ? ldap_first_entry(ld, record->result_)
                         : record->currentEntry_ ? ldap_next_entry(ld, record->currentEntry_)
                                                 : nullptr;
    record->firstEntry_ = false;
    if (!entry) {
        // freeResult is called without the lock throughout this file, so it is given up first.
        lock.unlock();
        record->freeResult();
        return false;
    }
    // Moved on before the entry is read: if reading throws, the next call continues with the entry
    // after it.
    record->currentEntry_ = entry;
    lock.unlock();
    GetIPSearchRecord(ld, entry, record, "GetIPSearchRecord:");
    return true;
}

void TVelLDAP::GetADSearchRecord(LDAP* ld, LDAPMessage* entry, TALDRecord* record, const char* routine) {
    readEntry(ld, entry, record, true);
    // Works from the fields, so it has to follow readEntry.
    FillADAttributes(record);
    if (OnLDAPDebug)
        PostLDAPDebugEvent(recordText(routine, *record));
}

void TVelLDAP::GetIPSearchRecord(LDAP* ld, LDAPMessage* entry, TALDRecord* record, const char* routine) {
    // The DN as sent is kept beside the converted one, because FillIPRecord has to search for
    // exactly those bytes.
    record->wireDN_ = readEntry(ld, entry, record, true);
    // The IP kind is keyed by its DN, so a renamed entry gets a new key; the other kind is keyed
    // by objectGUID.
    record->Key = record->DN;
    if (OnLDAPDebug)
        PostLDAPDebugEvent(recordText(routine, *record));
}

void TVelLDAP::FillADAttributes(TALDRecord* record) {
    for (const auto& f : record->Fields) {
        if (f.Values.empty())
            continue;
        // The names are matched without regard to case. The sequence numbers are stored as numbers
        // because GetADChangeType orders them, and as text "999" would come after "1000".
        if (equalsNoCase(f.Name, "whenCreated"))
            record->Created = lastValue(f);
        else if (equalsNoCase(f.Name, "whenChanged"))
            record->Changed = lastValue(f);
        else if (equalsNoCase(f.Name, "isDeleted"))
            record->Deleted = lastValue(f) == "TRUE";
        else if (equalsNoCase(f.Name, "uSNCreated"))
            record->USNCreated = toNumber(lastValue(f));
        else if (equalsNoCase(f.Name, "uSNChanged"))
            record->USNChanged = toNumber(lastValue(f));
        else if (equalsNoCase(f.Name, "objectGUID"))
            record->Key = BuildGUIDString(lastValue(f));
    }
}

std::string TVelLDAP::BuildGUIDString(const std::string& bytes) {
    return platform::hexBytes(bytes);
}

int TVelLDAP::CheckBaseDN(const std::string& dn) {
    return CheckSearch("TVelLDAP.CheckBaseDN", "ObjectClass=*", dn, LDAP_SCOPE_SUBTREE);
}

int TVelLDAP::CheckFilter(const std::string& filter, const std::string& baseDN, int scope) {
    return CheckSearch("TVelLDAP.CheckFilter", filter, baseDN, scope);
}

// Tries a base and filter by asking for at most one entry. A search that finds nothing is as good
// as one that finds something; only an error from the server or the library makes the check fail.
int TVelLDAP::CheckSearch(const char* routine, const std::string& filter, const std::string& baseDN,
                          int scope) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            // A size limit of one entry on the request itself: the same request as with the
            // session's size-limit option set to 1, without changing the shared session.
            LDAPMessage* res = nullptr;
            // The blocking search and the reading of its code must not mix with the polling of
            // another thread on the session.
            std::unique_lock calls(session_->calls);
            int rc = ldap_search_ext_s(session_->ld, platform::toUtf8(baseDN).c_str(), scope,
                                       platform::toUtf8(filter).c_str(), nullptr, 1, nullptr, nullptr,
                                       nullptr, 1, &res);
            if (res)
                ldap_msgfree(res);
            rc = classicCode(rc);
            // Running over the limit of one proves that the base and filter work, so it counts as
            // success. The comparison comes after classicCode and relies on that code passing
            // through unchanged.
            return rc == LDAP_SIZELIMIT_EXCEEDED ? 0 : rc;
        },
        [&](const std::string& m) { PostLDAPErrorEvent(routine, m); }, VELLDAP_EXCEPTION);
}

// ---- change notification ----------------------------------------------------------------------

int TVelLDAP::EnableNotification(const std::string& baseDN, int scope, const std::string& extraAttribute,
                                 bool enable) {
    if (int rc = AnyError())
        return rc;
    return guarded(
        [&] {
            if (!enable) {
                // Stop reading and withdraw the request, so the server stops sending changes
                // that nobody would read.
                stopNotificationThread();
                // The thread has ended by now, so nobody is waiting on this message number when
                // the request is withdrawn.
                if (registered_ && notifyMsgId_ >= 0)
                    ldap_abandon_ext(session_->ld, notifyMsgId_, nullptr, nullptr);
                registered_ = false;
                notifyMsgId_ = -1;
                return 0;
            }
            // After an error the thread clears registered_ but its object stays. It holds the old
            // message number and could not serve a new request, so it is removed and another one
            // made below.
            if (!registered_ && notifyThread_) // a thread that ended after an error
                stopNotificationThread();
            int rc = RegisterForNotifications(baseDN, scope, extraAttribute);
            if (rc != 0)
                return rc;
            if (!notifyThread_) {
                notifyThread_ = std::make_unique<TNotificationThread>(this, session_, notifyMsgId_);
                notifyThread_->start();
            }
            return 0;
        },
        [this](const std::string& m) { PostLDAPErrorEvent("TVelLDAP.EnableNotification", m); },
        VELLDAP_EXCEPTION);
}

int TVelLDAP::RegisterForNotifications(const std::string& baseDN, int scope,
                                       const std::string& extraAttribute) {
    // While a registration stands, a call with another base, scope or attribute changes nothing;
    // it has to be switched off first.
    if (registered_)
        return 0;
    LDAP* ld = session_->ld;
    const bool ip = kind_ == VELLDAP_IP;
    const char* oid = ip ? LDAP_CONTROL_PERSIST_REQUEST : kADNotifyOid;
    LDAPControl* control = nullptr;
    int rc;
    if (ip) {
        // Persistent search: all change types (15), changes only, with entry-change notices.
        BerElement* ber = ber_alloc_t(LBER_USE_DER);
        if (!ber)
            return classicCode(LDAP_NO_MEMORY);
        struct berval* value = nullptr;
        // The sequence holds an integer and two booleans. The integer is a sum of bits: 1 for add,
        // 2 for delete, 4 for modify and 8 for rename make 15.
        if (ber_printf(ber, "{ibb}", ber_int_t(15), ber_int_t(1), ber_int_t(1)) == -1 ||
            ber_flatten(ber, &value) == -1) {
            ber_free(ber, 1);
            return classicCode(LDAP_ENCODING_ERROR);
        }
        // ber_flatten made its own copy in value, so the encoder can go now.
        ber_free(ber, 1);
        // Marked critical, so a server that does not know the control must refuse the search;
        // otherwise it could run as a plain search and its entries be taken for changes. The value
        // is copied, which allows it to be freed next.
        rc = ldap_control_create(oid, 1, value, 1, &control);
        ber_bvfree(value);
    } else {
        rc = ldap_control_create(oid, 1, nullptr, 0, &control);
    }
    if (rc != LDAP_SUCCESS)
        return classicCode(rc);
    notifyBaseDN_ = baseDN;
    if (ip) {
        // Finds a wrong base now, while the caller can still be given the code, and not later on
        // the notification thread.
        rc = CheckBaseDN(baseDN);
        if (rc != 0) {
            ldap_control_free(control);
            return rc;
        }
    }
    char modify[] = "modifytimestamp", create[] = "createtimestamp";
    // attrs points into this string, so it has to live until the request is sent.
    std::string extra = platform::toUtf8(extraAttribute);
    // An empty extra name puts the closing null one place earlier and leaves just the two time
    // stamps. These are operational attributes, which a server sends only when they are asked for
    // by name, and GetIPChangeType falls back on them.
    char* attrs[] = {modify, create, extra.empty() ? nullptr : extra.data(), nullptr};
    LDAPControl* serverControls[] = {control, nullptr};
    int msgid = -1;
    // The other kind asks for the default set of attributes, since FillADAttributes needs the
    // GUID, the sequence numbers and the dates. The size limit of 0 keeps the client from capping
    // a search that is meant to stay open.
    rc = ldap_search_ext(ld, platform::toUtf8(baseDN).c_str(), scope, "ObjectClass=*", ip ? attrs : nullptr,
                         0, serverControls, nullptr, nullptr, 0, &msgid);
    ldap_control_free(control);
    if (rc != LDAP_SUCCESS)
        return classicCode(rc); // not registered: a later call may try again
    // Set only once the request is out, so a failed attempt leaves nothing to undo.
    registered_ = true;
    notifyMsgId_ = msgid;
    if (OnLDAPDebug)
        PostLDAPDebugEvent(fields({"RegisterForNotifications", std::string("ServerLDAPContrl: ldctl_oid=") +
                                                                   oid + ",ldctl_iscritical=255"}));
    return 0;
}

int TVelLDAP::WaitForNotification(Session& session, int msgid, LDAPMessage** message, int* noticeType,
                                  platform::WorkerThread* thread) {
    LDAP* ld = session.ld;
    *message = nullptr;
    *noticeType = 0;
    try {
        for (;;) {
            LDAPMessage* res = nullptr;
            // Takes one message at a time, because this search has no end to wait for. The final
            // false keeps the request alive when the wait runs out.
            int rc = waitResult(ld, session.calls, msgid, false, kNotificationWaitMs, thread, &res, false);
            if (rc != 0)
                return rc;
            int type = ldap_msgtype(res);
            if (type == LDAP_RES_SEARCH_ENTRY) {
                LDAPControl** controls = nullptr;
                if (ldap_get_entry_controls(ld, res, &controls) == LDAP_SUCCESS && controls) {
                    if (LDAPControl* c =
                            ldap_control_find(LDAP_CONTROL_PERSIST_ENTRY_CHANGE_NOTICE, controls, nullptr)) {
                        // A notice that cannot be read is left out: the change type then comes
                        // from the entry's time stamps, as for a server that sends none.
                        TEntryChangeNotice notice;
                        if (DecodeEntryChangeNotice(
                                std::string_view(c->ldctl_value.bv_val, c->ldctl_value.bv_len), notice) == 0)
                            *noticeType = notice.ChangeType;
                        else
                            PostLDAPErrorEvent("TVelLDAP.WaitForNotification",
                                               "malformed entry-change notice control");
                    }
                    ldap_controls_free(controls);
                }
                *message = res;
                // The caller now owns the message. noticeType is still 0 if no readable notice
                // came with the entry.
                return 0;
            }
            if (type == LDAP_RES_SEARCH_RESULT) {
                // The server ended the notification search: report why, so the owner knows
                // that changes no longer come.
                int err = 0;
                ldap_parse_result(ld, res, &err, nullptr, nullptr, nullptr, nullptr, 0);
                ldap_msgfree(res);
                err = classicCode(err);
                // Even a successful end means that no more changes will come. Returning 0 would
                // tell the thread to go on, so LDAP_OTHER stands in for it.
                return err != 0 ? err : LDAP_OTHER;
            }
            ldap_msgfree(res); // references and intermediate responses carry no change
        }
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.WaitForNotification", e.what());
        return VELLDAP_EXCEPTION;
    }
}

// Turns one message, or the error that came instead, into a call of the notification handler. It
// does not free the message.
void TVelLDAP::ProcessResults(Session& session, LDAPMessage* message, int error, int noticeType,
                              platform::WorkerThread* thread) {
    LDAP* ld = session.ld;
    auto record = std::make_unique<TALDRecord>();
    // The record lives only for this call, so a handler must copy what it wants to keep before it
    // returns.
    notificationRecord_ = record.get();
    try {
        if (error != 0 || !message) {
            PostLDAPNotificationEvent(LDAPEVT_ERROR, error);
        } else if (LDAPMessage* entry = ldap_first_entry(ld, message)) {
            record->BaseDN = notifyBaseDN_;
            int type;
            if (kind_ == VELLDAP_IP) {
                type = GetIPNotifyRecord(session, entry, record.get(), noticeType, thread);
            } else {
                GetADSearchRecord(ld, entry, record.get(), "GetADNotifyRecord:");
                type = GetADChangeType(*record);
            }
            // A positive number is the kind of event and a negative one is an error code with its
            // sign turned: -32 reaches the handler as LDAPEVT_ERROR with 32.
            if (type > 0)
                PostLDAPNotificationEvent(type, error);
            else
                PostLDAPNotificationEvent(LDAPEVT_ERROR, -type);
            record->Clear();
        }
    } catch (const std::exception& e) {
        PostLDAPErrorEvent("TVelLDAP.ProcessResults", e.what());
    }
    // Cleared before the record is destroyed at the end of the method, so that it does not point
    // to freed memory.
    notificationRecord_ = nullptr;
}

int TVelLDAP::GetIPNotifyRecord(Session& session, LDAPMessage* entry, TALDRecord* record, int noticeType,
                                platform::WorkerThread* thread) {
    LDAP* ld = session.ld;
    GetIPSearchRecord(ld, entry, record, "GetIPNotifyRecord:");
    // The two stamps are taken from the notice itself, before the second read adds further fields
    // to the record.
    if (const TALDField* f = record->Fields.Find("createtimestamp"))
        record->Created = lastValue(*f);
    if (const TALDField* f = record->Fields.Find("modifytimestamp"))
        record->Changed = lastValue(*f);
    // The answer has three meanings: 0 for an entry read again, below 0 for one that is gone,
    // above 0 for an error. Telling them apart relies on classicCode giving positive error codes.
    int rc = FillIPRecord(session, record, thread);
    if (rc > 0)
        return -rc; // the entry could not be read again: reported as a notification error
    return GetIPChangeType(*record, rc < 0, noticeType);
}

// The notice carries only the few attributes asked for, so the entry is searched for once more by
// its DN and its other fields are added to the record. Returns -1 if it no longer exists.
int TVelLDAP::FillIPRecord(Session& session, TALDRecord* record, platform::WorkerThread* thread) {
    LDAP* ld = session.ld;
    // The DN as the server sent it: one that lost a letter in the conversion would find nothing.
    std::string filter = "(entrydn=" + EscapeLDAPFilterValue(record->wireDN_) + ")";
    int msgid = -1;
    int rc = ldap_search_ext(ld, platform::toUtf8(notifyBaseDN_).c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(),
                             nullptr, 0, nullptr, nullptr, nullptr, 0, &msgid);
    if (rc != LDAP_SUCCESS)
        return classicCode(rc);
    LDAPMessage* res = nullptr;
    // Waits without a time limit, but stopping the notification thread ends it.
    rc = waitResult(ld, session.calls, msgid, true, 0, thread, &res);
    if (rc != 0)
        return rc;
    int err = 0;
    ldap_parse_result(ld, res, &err, nullptr, nullptr, nullptr, nullptr, 0);
    LDAPMessage* found = ldap_first_entry(ld, res);
    if (found) {
        // Read into a record of its own and without the DN, so the DN, key and base already set in
        // the caller's record stay as they are.
        TALDRecord full;
        readEntry(ld, found, &full, false);
        for (const auto& f : full.Fields)
            record->Fields.Add(f);
    }
    ldap_msgfree(res);
    // The entry's memory went with the message; from here found only tells whether there was one.
    if (found)
        return 0;
    // A clean search without a match and a base that is itself missing both mean that the entry
    // was deleted.
    if (err == LDAP_SUCCESS || err == LDAP_NO_SUCH_OBJECT)
        return -1; // gone
    return classicCode(err);
}

int TVelLDAP::GetADChangeType(const TALDRecord& record) {
    // A deletion is a deletion whatever the sequence numbers say.
    if (record.Deleted)
        return LDAPEVT_DELETED;
    // Both numbers are the same as long as nothing has been written since the creation.
    if (record.USNCreated == record.USNChanged)
        return LDAPEVT_ADDED;
    // An object can be written again as part of its creation. With numbers 100 and 103 it still
    // counts as added if the two dates are equal, and as modified if they differ.
    if (record.USNCreated < record.USNChanged)
        return record.Created != record.Changed ? LDAPEVT_MODIFIED : LDAPEVT_ADDED;
    // Reached only if the creation number is the higher one, which fits neither an addition nor a
    // modification.
    return LDAPEVT_CHANGED;
}

int TVelLDAP::GetIPChangeType(const TALDRecord& record, bool entryGone, int noticeType) {
    // Comes before the notice type: once the entry cannot be found, a notice of an addition or
    // change is out of date.
    if (entryGone)
        return LDAPEVT_DELETED;
    switch (noticeType) {
    case LDAP_CONTROL_PERSIST_ENTRY_CHANGE_ADD:
        return LDAPEVT_ADDED;
    case LDAP_CONTROL_PERSIST_ENTRY_CHANGE_MODIFY:
    // There is no event of its own for a rename, so it is reported as a modification.
    case LDAP_CONTROL_PERSIST_ENTRY_CHANGE_RENAME:
        return LDAPEVT_MODIFIED;
    default:
        // With no usable notice the stamps decide: equal ones mean the entry has not been changed
        // since it was made. Two missing stamps are equal as well and give an addition.
        return record.Created == record.Changed ? LDAPEVT_ADDED : LDAPEVT_MODIFIED;
    }
}

} // namespace serverlink
