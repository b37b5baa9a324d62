// The directory client: one session with an LDAP directory server of one of two kinds.
//
// AD kind (1): searches are paged with the paged-results control on the caller's thread, and
// changes come through the directory change-notification control (1.2.840.113556.1.4.528).
// IP kind (2): a search is one request run on a search thread, and changes come through a
// persistent search (2.16.840.1.113730.3.4.3) with entry-change notices (…3.4.7).
//
// Threads: TVelLDAP belongs to the thread that created it ("owner thread"); every operation
// is for that thread only. The search-finished event (kind 6) is raised on the owner thread
// through the owner's EventLoop (posted, so that thread must run its loop); without a loop it
// is raised directly (AD kind: inside FindRecord; IP kind: on the search thread). Change events
// (kinds 1, 3, 4, 5) and the notification error (kind 2) are raised on the notification
// thread; owners synchronise themselves. Error and debug texts come from whichever thread
// met them. The notification thread's pause after each change goes by platform::clock().
// The library's session is shared by these threads; each waits for its own requests only.
#pragma once

#include "serverlink/ald_record.h"

#include "platform/loop.h"
#include "platform/thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct ldap;
struct ldapmsg;

namespace serverlink {

// Directory kinds.
constexpr int VELLDAP_AD = 1;
constexpr int VELLDAP_IP = 2;

// The client's own result codes; every other non-zero code is an LDAP result code, the
// library's client-side codes being given in their classic numbering (81 server down,
// 85 time-out, 87 filter error, 91 connect error, ...).
constexpr int VELLDAP_NO_SESSION = 10001;
constexpr int VELLDAP_NO_SUBSCHEMA = 10002;
constexpr int VELLDAP_NO_SCHEMA = 10003;
constexpr int VELLDAP_NO_SUPERCLASS = 10004;
constexpr int VELLDAP_EXCEPTION = 10005;

// Event kinds of OnLDAPNotification.
constexpr int LDAPEVT_CHANGED = 1; // an AD-kind change whose type could not be worked out
constexpr int LDAPEVT_ERROR = 2;   // a notification wait ended with an error (the code)
constexpr int LDAPEVT_DELETED = 3;
constexpr int LDAPEVT_MODIFIED = 4;
constexpr int LDAPEVT_ADDED = 5;
constexpr int LDAPEVT_SEARCH_DONE = 6; // a search finished (code 0 on success)

// Session options for SetOption (the LDAP C interface numbers).
constexpr int LDAPOPT_SIZELIMIT = 0x03;
constexpr int LDAPOPT_TIMELIMIT = 0x04;
constexpr int LDAPOPT_REFERRALS = 0x08;
constexpr int LDAPOPT_PROTOCOL_VERSION = 0x11;

// FindSchema attribute kinds.
constexpr int SCHEMA_OPTIONAL = 1;
constexpr int SCHEMA_MANDATORY = 2;
constexpr int SCHEMA_BOTH = 3;

// What travels from a search to the owner's loop.
struct TThreadMsg {
    int Result = 0;
    int Kind = LDAPEVT_SEARCH_DONE;
};

// Transport security of a session. A host given as "ldaps://name" uses LDAPS; StartTLS
// upgrades a plain connection before the bind. The server's certificate is verified unless
// VerifyPeer is off; CACertFile names the trusted authorities (empty: the system's).
struct TLDAPTLSOptions {
    bool StartTLS = false;
    std::string CACertFile;
    bool VerifyPeer = true;
};

class TNotificationThread;
class TSearchThread;

class TVelLDAP {
public:
    using NotificationHandler = std::function<void(int kind, int error)>;
    using TextHandler = std::function<void(const std::string& text)>;

    // Owner thread. `owner` is the loop that receives the search-finished events.
    explicit TVelLDAP(platform::EventLoop* owner = platform::EventLoop::current());
    virtual ~TVelLDAP(); // Logout, then no more events

    TVelLDAP(const TVelLDAP&) = delete;
    TVelLDAP& operator=(const TVelLDAP&) = delete;

    // Set before Init; not changed while a session exists.
    NotificationHandler OnLDAPNotification;
    TextHandler OnLDAPError;
    TextHandler OnLDAPDebug;

    // Opens a session for host and port (no traffic yet); a session made earlier is closed.
    int Init(const std::string& host, int port, int kind);
    // After Init, before Login.
    int SetTLS(const TLDAPTLSOptions& options);
    // Protocol version, connect, StartTLS when asked, simple bind. The password is not kept.
    int Login(const std::string& userDN, const std::string& password, int protocolVersion);
    // Stops notification and searches, unbinds and forgets the session.
    int Logout();
    // Sets a session option (LDAPOPT_*): referrals take on/off, the others their number.
    int SetOption(int option, int value);

    // Starts a search into `record`; its end is reported as event kind 6.
    int FindRecord(const std::string& filter, const std::string& baseDN, int searchTimeOut, int pageSize,
                   int scope, TALDRecord* record);
    // Puts the next entry into `record` (clear it first): true; false at the end (error 0) or on
    // a failure (error set). AD kind fetches the next page when one is used up; IP kind has
    // entries only once the search-finished event came.
    bool GetResultRecord(TALDRecord* record, int& errorCode);
    // Whether the DN exists (a size-limit result counts as success).
    int CheckBaseDN(const std::string& dn);
    // Whether the filter runs under the base DN (a size-limit result counts as success).
    int CheckFilter(const std::string& filter, const std::string& baseDN, int scope);
    // Registers for change notification under the base DN and starts (enable) or stops the
    // notification thread. `extraAttribute` empty: none.
    int EnableNotification(const std::string& baseDN, int scope, const std::string& extraAttribute,
                           bool enable);
    // Adds to `names` the attributes the object class allows (SCHEMA_*), walking superclasses
    // and the auxiliary classes of its content rule.
    int FindSchema(const std::string& objectClass, std::vector<std::string>& names, int kind);

    int AnyError() const { return session_ ? 0 : VELLDAP_NO_SESSION; }
    std::string GetError2String(int code) const;

    int Kind() const { return kind_; }
    bool Registered() const { return registered_.load(); }
    bool NotificationRunning() const;
    // During a change event: the changed entry. Notification thread only.
    TALDRecord* NotificationRecord() const { return notificationRecord_; }

    // Schema text helpers (one class or content-rule description per CR LF line).
    static std::string FindClassData(const std::string& text, const std::string& className);
    static void GetOptionalAttributes(const std::string& definition, std::vector<std::string>& names);
    static void GetMandatoryAttributes(const std::string& definition, std::vector<std::string>& names);
    static void GetAuxiliaryClasses(const std::string& definition, std::vector<std::string>& names);
    static std::string GetSuperClass(const std::string& definition);

    // Change types from a filled record.
    static int GetADChangeType(const TALDRecord& record);
    // `entryGone`: the entry could not be read again; `noticeType`: the entry-change notice's
    // change type (1 add, 2 delete, 4 modify, 8 rename), 0 when the server sent none.
    static int GetIPChangeType(const TALDRecord& record, bool entryGone, int noticeType);
    // Upper-case hexadecimal, two digits per byte.
    static std::string BuildGUIDString(const std::string& bytes);

private:
    friend class TNotificationThread;
    friend class TSearchThread;
    struct Session;
    struct Window;
    struct SearchRegistry;

    int releaseSession();
    void stopSearches();
    void stopNotificationThread();
    void PostLDAPDebugEvent(const std::string& text) const;
    void PostLDAPErrorEvent(const std::string& routine, const std::string& message) const;
    void PostLDAPNotificationEvent(int kind, int error);
    void PostThreadMessage(const TThreadMsg& msg);
    void WMTHREADEDMESSAGE(const TThreadMsg& msg);
    void ProcessSearchResults(int result);

    int FindADRecord(TALDRecord* record);
    int GetADPage(TALDRecord* record);
    int FindIPRecord(const std::shared_ptr<Session>& session, TALDRecord* record, TSearchThread* thread);
    bool GetADRecord(TALDRecord* record, int& errorCode);
    bool GetIPRecord(TALDRecord* record, int& errorCode);
    void GetADSearchRecord(ldap* ld, ldapmsg* entry, TALDRecord* record, const char* routine);
    void GetIPSearchRecord(ldap* ld, ldapmsg* entry, TALDRecord* record, const char* routine);
    void FillADAttributes(TALDRecord* record);
    int FillIPRecord(Session& session, TALDRecord* record, platform::WorkerThread* thread);
    int CheckSearch(const char* routine, const std::string& filter, const std::string& baseDN, int scope);
    int RegisterForNotifications(const std::string& baseDN, int scope, const std::string& extraAttribute);
    int WaitForNotification(Session& session, int msgid, ldapmsg** message, int* noticeType,
                            platform::WorkerThread* thread);
    int GetIPNotifyRecord(Session& session, ldapmsg* entry, TALDRecord* record, int noticeType,
                          platform::WorkerThread* thread);
    void ProcessResults(Session& session, ldapmsg* message, int error, int noticeType,
                        platform::WorkerThread* thread);

    std::shared_ptr<Window> window_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<SearchRegistry> searches_;
    int kind_ = 0;
    bool startTLS_ = false;
    std::atomic<bool> registered_{false};
    int notifyMsgId_ = -1;
    std::string notifyBaseDN_;
    std::unique_ptr<TNotificationThread> notifyThread_;
    TALDRecord* notificationRecord_ = nullptr;
};

} // namespace serverlink
