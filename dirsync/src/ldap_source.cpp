// The LDAP source: configuration, session, synchronisation pass, schedules and notifications.
#include "dirsync/ldap_source.h"

#include "serverlink/ldap_schedule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "dirsync/external_server.h"
#include "dirsync/sync_databases.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "serverlink/ldap_filter.h"
#include "serverlink/scramble.h"
#include "serverlink/trace_log.h"

namespace dirsync::ext {

namespace dir = directory;
using serverlink::TraceFields;

namespace {

// Stands for the default rule in a contact's Rule_Unique_Ref, since that rule has no header and so
// no reference of its own. ruleRef gives it and ruleOfContact recognises it; the two must agree,
// or contacts made under the default rule lose it.
constexpr const char* kDefaultRuleRef = "DEFRULE??";
// The time between a start-up login and its first pass (the "Automatic Server Start Delay" of
// the manager is not among this service's settings, so only the fixed part remains).
constexpr uint64_t kStartSynchDelayMs = 2000;
// The pause before a session step is tried again. After a failed login it counts twice, once
// before the logout and once before the new initialisation, so logins are about 20 seconds apart.
constexpr uint64_t kSessionRetryMs = 10000;
// The end of a search that could not be read on (LDAP_OTHER): a failed search.
constexpr int kSearchUnreadable = 80;

// Strips blanks, tabs and line ends. A text of nothing else gives an empty one, which the callers
// treat as not set.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed: toupper is undefined for a negative char, which a
    // letter outside ASCII may be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* resultName(int r) {
    switch (r) {
    case 0:
        return "LDAP_SUCCESS";
    case 81:
        return "LDAP_SERVER_DOWN";
    case 85:
        return "LDAP_TIMEOUT";
    case 86:
        return "LDAP_AUTH_UNKNOWN";
    case 87:
        return "LDAP_FILTER_ERROR";
    case 90:
        return "LDAP_NO_MEMORY";
    case 91:
        return "LDAP_CONNECT_ERROR";
    default:
        // Codes without a name here return null, and resultText then writes the number.
        return nullptr;
    }
}

std::string resultText(int r) {
    const char* n = resultName(r);
    return n ? n : std::to_string(r);
}

// Attribute descriptions as RFC 4512 allows them: a name or OID with options.
bool validAttribute(const std::string& name) {
    // The name goes into the filter as it is, while values are escaped, so a parenthesis or star
    // in it would change the filter's structure. Such a name is refused as a whole.
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ';' || c == '.';
    });
}

// The whole text must be a number that fits: "12a", "+5" and an empty text are refused, as is a
// value beyond 32 bits.
bool parseInt(const std::string& text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

double serial(const platform::DateTimeParts& p) {
    return platform::encodeDateTime(p);
}

// Adds months and pulls the day back to the end of a shorter month. Day 31 of month 1 plus 1 gives
// day 28 or 29 of month 2. Month 11 plus 3 gives m = 13, so the year rises by 1 and the month is
// 2. The number of months must not be negative.
platform::DateTimeParts addMonths(const platform::DateTimeParts& start, int months) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    platform::DateTimeParts p = start;
    const int m = start.month - 1 + months;
    p.year = start.year + m / 12;
    p.month = m % 12 + 1;
    int last = kDays[p.month - 1];
    // The Gregorian leap year rule: every fourth year, but of the full centuries only those
    // divisible by 400.
    if (p.month == 2 && ((p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0))
        last = 29;
    p.day = std::min(start.day, last);
    return p;
}

} // namespace

// --- configuration and filters ---

std::optional<platform::DateTimeParts> ParseScheduleStart(const std::string& text) {
    // The one layout the set-up editor writes (serverlink/ldap_schedule.h).
    serverlink::TScheduleStart start;
    // A text that cannot be read gives no start at all, which the source takes as having no
    // schedule.
    if (!serverlink::ParseScheduleStart(text, start))
        return std::nullopt;
    platform::DateTimeParts p;
    p.year = start.Year;
    p.month = start.Month;
    p.day = start.Day;
    p.hour = start.Hour;
    p.minute = start.Minute;
    p.second = start.Second;
    p.millisecond = 0;
    return p;
}

std::optional<platform::DateTimeParts> NextScheduledStart(int32_t type, int32_t duration,
                                                          const platform::DateTimeParts& start,
                                                          const platform::DateTimeParts& now) {
    // A duration below 1 never reaches a later start: no schedule.
    if (duration < 1)
        return std::nullopt;
    // Times are compared as serial numbers in which one day is 1.0; hours are therefore divided by
    // 24 below.
    const double n = serial(now);
    switch (type) {
    case 1:
        // Hourly schedules count from now, not from the configured start: a duration of 6 adds
        // 0.25 of a day.
        return platform::decodeDateTime(n + duration / 24.0);
    case 2:
    case 3: {
        // Types 2 and 3 differ only in the step: days as given, or weeks of 7 days, so 2 weeks
        // make 14.
        const double step = type == 2 ? duration : 7.0 * duration;
        double t = serial(start);
        // Jumps over all the missed starts in one go. With a start at 100, a step of 7 and now at
        // 110, the quotient 10/7 rounds up to 2 and the result is 114.
        if (n > t)
            t += std::ceil((n - t) / step) * step;
        // The result must lie after now. If now falls exactly on a start, say 107 in the example,
        // the rounding gives 107 itself, and one more step leads to 114.
        if (!(n < t))
            t += step;
        return platform::decodeDateTime(t);
    }
    case 4: {
        platform::DateTimeParts t = start;
        // Each candidate is counted from the first start, not from the one before, so a day pulled
        // back in a short month returns later: day 31 gives 28, then 31, then 30. The loop ends
        // because the duration is at least 1.
        for (int k = 1; !(n < serial(t)); ++k)
            t = addMonths(start, k * duration);
        return t;
    }
    default:
        return std::nullopt;
    }
}

// Joins the rule's items and the object class by "and". An item department = Sales with class
// person gives (&(department=Sales)(objectclass=person)); without a class it gives
// (&(department=Sales)), and with neither (objectclass=*). An empty result means that no usable
// filter could be made, and applyLDAPRule then does not search.
std::string BuildLDAPFilter(const dir::TExtSourceRuleHeader* header, const std::string& objectClass) {
    std::string terms;
    if (header)
        for (int i = 0; i < header->RuleItems.Count(); ++i) {
            const dir::TExtSourceRuleItem* item = header->RuleItems.GetObjectAt(i);
            if (!item)
                continue;
            const std::string name = trimmed(item->Property_Name), op = trimmed(item->Rule_Operator);
            const std::string value = serverlink::EscapeLDAPFilterValue(item->Property_Value);
            // One bad item spoils the whole filter. Leaving just that item out would widen the
            // search and bring in entries that the rule excludes.
            if (!validAttribute(name))
                return {};
            if (op == "!")
                terms += "(!(" + name + "=" + value + "))";
            else if (op == "=" || op == "~=" || op == "<=" || op == ">=")
                terms += "(" + name + op + value + ")";
            else
                return {};
        }
    // Used when no class is configured and there are no terms; an LDAP search needs some filter,
    // and this one matches any entry.
    std::string classTerm = "(objectclass=*)";
    if (!objectClass.empty()) {
        if (!validAttribute(objectClass))
            return {};
        classTerm = "(objectclass=" + objectClass + ")";
    } else if (header && !terms.empty())
        classTerm.clear();
    // Without item terms the class term alone is the filter: one more pair of parentheses
    // would not be a filter at all, and the search's failure must not look like no entries.
    return terms.empty() ? classTerm : "(&" + terms + classTerm + ")";
}

void TLDAPRule::BuildFilter() {
    // The cast holds because TLDAPSource::NewRule passes itself as the owner of each TLDAPRule.
    const auto* source = static_cast<const TLDAPSource*>(Owner);
    Filter = BuildLDAPFilter(RuleHeader, source->Config().ObjectClass);
}

std::unique_ptr<TExternalSource> MakeLDAPSource(TExternalSourcesServer& server,
                                                const dir::TExtSourceHeader& header) {
    return std::make_unique<TLDAPSource>(server, &header);
}

// --- the source ---

TLDAPSource::TLDAPSource(TExternalSourcesServer& server, const dir::TExtSourceHeader* header)
    : TExternalSource(server, kLDAPSource, header) {
    // The scope that stands when the source has no SEARCH_SCOPE property, or an empty one.
    config_.SearchScope = 2;
}

TLDAPSource::~TLDAPSource() {
    platform::Locker hold(Lock);
    // The pointer is cleared before the search it points to is freed, because LDAPNotifyEvent
    // reads openSearch_ on the client's threads.
    openSearch_ = nullptr;
    currentSearch_.reset();
    client_.reset();
}

// Runs one step and turns an exception into an error event and a false result, so the thread that
// runs the steps goes on. A caller that ignores the result accepts that the step just ends; the
// pass steps use it to queue something else, since otherwise the pass would stand still. What does
// not derive from std::exception passes through.
template <class F> bool TLDAPSource::guarded(const char* routine, const std::string& detail, F step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        DoError(routine, detail, e.what());
        return false;
    }
}

std::unique_ptr<TSourceRule> TLDAPSource::NewRule(TSourceRule::TRuleKind kind,
                                                  const dir::TExtSourceRuleHeader* header) {
    return std::make_unique<TLDAPRule>(this, kind, header);
}

// True when the source's access is exactly one of the given letters. A missing header, a blank or
// a longer text gives false for any list.
bool TLDAPSource::dataAccess(const char* modes) const {
    const std::string a = SourceHeader ? trimmed(SourceHeader->Source_Data_Access) : std::string();
    return a.size() == 1 && std::string(modes).find(a[0]) != std::string::npos;
}

std::vector<std::string> TLDAPSource::ReturnSourceLog() const {
    return {std::string("SS:") + SessionStatusName(SessionStatus),
            std::string("LS:") + SessionStatusName(LastSessionStatus),
            State == essSynchState ? "ESSt:essSynchState" : "ESSt:essNormal",
            SynchProcess == espIdle          ? "ESP:espIdle"
            : SynchProcess == espNotfication ? "ESP:espNotfication"
                                             : "ESP:espDeleteObsolete",
            "SUR:" + (SourceHeader ? SourceHeader->Source_Unique_Ref : std::string()),
            "DC:" + std::to_string(Step)};
}

// Takes pendingMutex_ itself; ProcessNotification calls it after its own block with that lock has
// ended.
int TLDAPSource::PendingNotifications() const {
    platform::MutexLock hold(pendingMutex_);
    return static_cast<int>(pending_.size());
}

// The due time is a moment on the tick clock, so callers add their delay to tickCount() first. The
// rule is a plain pointer and must outlive the event.
void TLDAPSource::queueDue(TTimerEventType type, TTimerEventSubType sub, uint64_t due, TSourceRule* rule) {
    auto e = std::make_unique<TTimerEventItem>(type, due);
    e->SubType = sub;
    e->Rule = rule;
    DoTimerEvent(std::move(e));
}

// Reads the configuration, then builds the rules, then starts the session, in that order: the
// filters need the object class, and the session needs the host.
void TLDAPSource::InitializeSource() {
    guarded("InitializeSource", "", [&] {
        if (!SourceHeader)
            return;
        TLDAPConfigDetails& c = config_;
        for (int i = 0; i < SourceHeader->Properties.Count(); ++i) {
            const dir::TExtSourceProperty* p = SourceHeader->Properties.GetObjectAt(i);
            if (!p)
                continue;
            // Property names are compared without regard to case or outer blanks; the data keeps
            // its case.
            const std::string name = upper(trimmed(p->Property_Name)), data = trimmed(p->Property_Data);
            auto integer = [&](int32_t& field) {
                // The administration program stores some integers empty until they are set.
                if (data.empty())
                    return;
                // A bad number stops the whole initialisation: guarded reports it, no rules are
                // added and no session is started.
                if (!parseInt(data, field))
                    throw std::runtime_error("Property " + name + " is not a number");
            };
            // Only "YES" in capitals switches an option on.
            const bool yes = data == "YES";
            // A name not listed is ignored. PLATFORM takes any value but IP as AD, and a
            // SCHEDULE_TYPE other than H, D, W or M becomes 0, for which NextScheduledStart gives
            // no start.
            if (name == "HOST_NAME")
                c.HostName = data;
            else if (name == "HOST_PORT")
                integer(c.HostPort);
            else if (name == "BASE_DN")
                c.BaseDN = data;
            else if (name == "USER_DN")
                c.UserDN = data;
            else if (name == "PASSWORD")
                c.Password = data;
            else if (name == "OBJECT_CLASS")
                c.ObjectClass = data;
            else if (name == "UNIQUE_PROPERTY")
                c.UniqueProperty = data;
            else if (name == "PROTOCOL_VERSION")
                integer(c.ProtocolVersion);
            else if (name == "PLATFORM")
                c.Platform = data == "IP" ? serverlink::VELLDAP_IP : serverlink::VELLDAP_AD;
            else if (name == "SYNCH_TYPE_CREATE")
                c.Create = yes;
            else if (name == "SYNCH_TYPE_MODIFY")
                c.Modify = yes;
            else if (name == "SYNCH_TYPE_DELETE")
                c.Delete = yes;
            else if (name == "AUTO_SYNCH_RECONNECT")
                c.AutoReconnect = yes;
            else if (name == "AUTO_SYNCH_STARTUP")
                c.AutoStartup = yes;
            else if (name == "SEARCH_SCOPE")
                integer(c.SearchScope);
            else if (name == "SCHEDULE_DURATION")
                integer(c.ScheduleDuration);
            else if (name == "SCHEDULE_TYPE")
                c.ScheduleType = data == "H" ? 1 : data == "D" ? 2 : data == "W" ? 3 : data == "M" ? 4 : 0;
            else if (name == "SCHEDULE_START")
                c.ScheduleStart = ParseScheduleStart(data);
            else if (name == "MONITOR_NOTIFICATIONS")
                c.MonitorNotifications = yes;
            else if (name == "PAGE_SIZE")
                integer(c.PageSize);
            else if (name == "INTERNAL_SOURCE_NUMBER_FORMAT")
                c.InternalNumberFormat = upper(data) == "A";
            else if (name == "REFERRAL_CHASING")
                c.ReferralChasing = yes;
            else if (name == "SEARCH_TIMEOUT")
                integer(c.SearchTimeOut);
            else if (name == "SEARCH_MAX_RETRIES")
                integer(c.SearchMaxRetries);
            else if (name == "SEARCH_RETRY_DELAY")
                integer(c.SearchRetryDelay);
        }
        // A page must hold at least one entry, so zero and negative sizes fall back to 100.
        if (c.PageSize < 1)
            c.PageSize = 100;
        // Only zero is replaced. A negative number stays and means no retry, because
        // handleSearchResult asks whether the count is below it.
        if (c.SearchMaxRetries == 0)
            c.SearchMaxRetries = 25;
        if (c.SearchRetryDelay == 0)
            c.SearchRetryDelay = 10;
        // With no property named, or [NATIVE], entries are identified by the key the client gives
        // them.
        c.NativeIdentifier = c.UniqueProperty.empty() || upper(c.UniqueProperty) == "[NATIVE]";
        // The user rules keep the order of the header, which is the order in which a pass searches
        // them and in which ruleMatchingProc tries them.
        for (int i = 0; i < SourceHeader->Rules.Count(); ++i)
            UserRules.AddRule(SourceHeader->Rules.GetObjectAt(i), TSourceRule::srtUser);
        DefaultRules.AddRule(nullptr, TSourceRule::srtDefault);
        // An inactive source is fully configured but gets no first event, so it opens no session.
        if (trimmed(SourceHeader->Source_Active) == "Y")
            DoTimerEvent(mteInitialize);
    });
}

// --- session ---

bool TLDAPSource::sessionLogs() const {
    return Server.ActivityLog() || Server.ConnRetriesLog();
}

std::string TLDAPSource::sessionTail() const {
    std::string tail;
    if (Server.ConnRetriesLog())
        tail = "," + TraceFields({"ConRetCnt:" + std::to_string(ConnRetryCount)});
    return tail + "," + LogText();
}

void TLDAPSource::Initialize(TTimerEventItem&) {
    guarded("Initialize", "", [&] {
        SessionStatus = ssInitializing;
        if (sessionLogs())
            DoLog(TraceFields({"Initialize"}) + sessionTail());
        int r = 0;
        {
            // The lock covers the calls on the client and is let go before the result is handled.
            platform::Locker hold(Lock);
            // The client belongs to the thread that runs every step; its events are set before
            // its first session.
            if (!client_) {
                // The client is made once and kept for later sessions; a new initialisation calls
                // Init on it again.
                client_ = std::make_unique<serverlink::TVelLDAP>(nullptr);
                // Search ends and change notices arrive through this one callback, which sorts
                // them by kind.
                client_->OnLDAPNotification = [this](int kind, int error) { LDAPNotifyEvent(kind, error); };
                // Both come on the client's threads too: they read only the settings.
                client_->OnLDAPError = [this](const std::string& text) {
                    if (Server.ClientErrorsLog())
                        DoLog("ER->" + text);
                };
                client_->OnLDAPDebug = [this](const std::string& text) {
                    if (Server.ClientDebugLog())
                        DoLog("DG->" + text);
                };
            }
            r = client_->Init(config_.HostName, config_.HostPort, config_.Platform);
            // The TLS options are set between Init and the login. If they are refused, their code
            // becomes the result of the whole step, so no login is tried over a session without
            // them.
            if (r == 0 && TLS.StartTLS)
                r = client_->SetTLS(TLS);
        }
        processLDAPResult(mteInitialize, tesNoEvent, r);
    });
}

void TLDAPSource::Login(TTimerEventItem&) {
    // This text goes to the log and into the error event, so it names the user but not the
    // password.
    const std::string detail = "UserDN:" + platform::logEscape(config_.UserDN) +
                               ",ProtocolVersion:" + std::to_string(config_.ProtocolVersion);
    guarded("Login", detail, [&] {
        SessionStatus = ssConnecting;
        if (sessionLogs())
            DoLog(TraceFields({"Login", detail}) + sessionTail());
        int r = 0;
        {
            platform::Locker hold(Lock);
            // The password stays scrambled in the configuration and is turned back only for this
            // call.
            r = client_->Login(config_.UserDN, serverlink::UnscrambleText(config_.Password),
                               config_.ProtocolVersion);
        }
        // Sets the new session status and queues the logout after a failure, so the rest of this
        // step is for a successful login only.
        processLDAPResult(mteLogin, tesNoEvent, r);
        if (r != 0)
            return;
        // Set anew at each login, also to switch the notices off.
        enDisLDAPNotifications(config_.MonitorNotifications);
        // Passes and schedules need access R or B; a source with another access keeps its session
        // but starts no pass here.
        if (!dataAccess("RB"))
            return;
        const uint64_t now = platform::tickCount();
        // ssUnknown means that no session has been lost yet, so this is the start-up login.
        // processLDAPResult stores ssConnected there when result 81 breaks a pass, which is how a
        // reconnection is told apart.
        if ((config_.AutoStartup && LastSessionStatus == ssUnknown) ||
            (config_.AutoReconnect && LastSessionStatus == ssConnected)) {
            queueDue(mteStartSynch, tesNoEvent, now + kStartSynchDelayMs);
            return;
        }
        if (!config_.ScheduleStart)
            return;
        const platform::WallTime start = platform::fromDateTime(serial(*config_.ScheduleStart));
        const platform::WallTime wall = platform::wallNow();
        // The configured start still lies ahead: the first pass waits for it plus the fixed delay,
        // so a start 60 seconds away is due in 62000 ms. A start already past, or a login after a
        // lost session, goes through ScheduleSynch, which finds the next regular time.
        if (wall <= start && LastSessionStatus == ssUnknown)
            queueDue(mteStartSynch, tesNoEvent,
                     now +
                         static_cast<uint64_t>(
                             std::chrono::duration_cast<std::chrono::milliseconds>(start - wall).count()) +
                         kStartSynchDelayMs);
        else
            ScheduleSynch();
    });
}

void TLDAPSource::Logout(TTimerEventItem&) {
    guarded("Logout", "UserDN:" + platform::logEscape(config_.UserDN), [&] {
        SessionStatus = ssDisconnecting;
        if (sessionLogs())
            DoLog(TraceFields({"Logout"}) + sessionTail());
        int r = 0;
        {
            platform::Locker hold(Lock);
            // The open search is dropped before the session it runs in is closed, so a late search
            // end finds no search to belong to.
            openSearch_ = nullptr;
            currentSearch_.reset();
            // With no client there is nothing to close, and that counts as success.
            r = client_ ? client_->Logout() : 0;
        }
        processLDAPResult(mteLogout, tesNoEvent, r);
    });
}

// Takes the result of each client call in three steps: the status changes first, then the log line
// is written with the new status, then the next event is queued. Initialise, login and logout lead
// to one another here, which keeps the session coming back.
void TLDAPSource::processLDAPResult(TTimerEventType type, TTimerEventSubType sub, int result) {
    guarded("ProcessLDAPResult", "", [&] {
        logText_.clear();
        const bool ok = result == 0;
        switch (type) {
        case mteInitialize:
            SessionStatus = ok ? ssInitialized : ssDisconnected;
            // A successful initialisation leaves the count alone; only a login sets it back to 0.
            // A host that can be initialised but not logged in to thus keeps counting up.
            ConnRetryCount += ok ? 0 : 1;
            break;
        case mteLogin:
            SessionStatus = ok ? ssConnected : ssDisconnected;
            ConnRetryCount = ok ? 0 : ConnRetryCount + 1;
            break;
        case mteLogout:
            SessionStatus = ssDisconnected;
            break;
        case mteSynchMode:
            // The server went away during a pass. The status is saved in LastSessionStatus before
            // it is overwritten, so that the next login can see that a connected session was lost.
            if (result == 81) {
                State = essNormal;
                LastSessionStatus = SessionStatus;
                SessionStatus = ssDisconnecting;
            }
            break;
        default:
            break;
        }
        if (sessionLogs()) {
            const char* line = type == mteInitialize ? "InitializeRes"
                               : type == mteLogin    ? "LoginRes"
                               : type == mteLogout   ? "LogoutRes"
                                                     : "LDAPDriverResponse";
            const bool step = type != mteInitialize && type != mteLogin && type != mteLogout;
            DoLog(TraceFields(
                      {line, step ? std::string("RequestType:") + TimerEventSubTypeName(sub) : std::string(),
                       "LDAPResult:" + resultText(result), "Retries:" + std::to_string(ConnRetryCount)}) +
                  sessionTail());
        }
        const uint64_t now = platform::tickCount();
        // During shutdown no new step is queued; the session's end is still told, and nothing
        // leads back to an initialisation.
        if (Server.Status() >= TExternalSourcesServer::kShuttingDown) {
            if (SessionStatus == ssDisconnecting || SessionStatus == ssDisconnected)
                DoSessionStatus();
            return;
        }
        switch (type) {
        case mteInitialize:
            if (!ok)
                queueDue(mteInitialize, tesNoEvent, now + kSessionRetryMs);
            else if (SessionStatus == ssInitialized) {
                // The options must be in place before the login event is queued, since they apply
                // to the session it opens.
                setLDAPOptions();
                DoTimerEvent(mteLogin);
            }
            break;
        case mteLogin:
            if (!ok) {
                DoError("ProcessLDAPResult.Error", "ErrorCode:" + std::to_string(result),
                        "Login Authentication Failure");
                // The failed login is followed by a logout, and its result queues a new
                // initialisation.
                queueDue(mteLogout, tesNoEvent, now + kSessionRetryMs);
            } else
                DoSessionStatus();
            break;
        case mteLogout:
            // After a failed login the count is at least 1 and the status is not told again at
            // each attempt; the end of a session that had logged in is told.
            if (ConnRetryCount < 1)
                DoSessionStatus();
            // Outside a shutdown each logout leads to a new session, whatever its own result was.
            queueDue(mteInitialize, tesNoEvent, now + kSessionRetryMs);
            break;
        default:
            break;
        }
    });
}

// The results are logged only: a refused option does not keep the source from logging in.
void TLDAPSource::setLDAPOptions() {
    guarded("SetLDAPOptions", "", [&] {
        platform::Locker hold(Lock);
        const int a = client_->SetOption(serverlink::LDAPOPT_REFERRALS, config_.ReferralChasing ? 1 : 0);
        // A time limit of 0 sets none for the session; each search gets its own from
        // SEARCH_TIMEOUT in applyLDAPRule.
        const int b = client_->SetOption(serverlink::LDAPOPT_TIMELIMIT, 0);
        if (Server.ActivityLog()) {
            DoLog(
                TraceFields({"SetLDAPOptions",
                             std::string("Referral_Chasing:") + (config_.ReferralChasing ? "True" : "False"),
                             "RVal:" + std::to_string(a)}));
            DoLog(TraceFields({"SetLDAPOptions", "SessionTimeOutLimit:0", "RVal:" + std::to_string(b)}));
        }
    });
}

void TLDAPSource::enDisLDAPNotifications(bool enable) {
    guarded("EnDisLDAPNotifications", "", [&] {
        int r = 0;
        {
            platform::Locker hold(Lock);
            // A refusal shows in the activity log only, and the session goes on without notices.
            // The property is left empty when entries are identified by their native key.
            r = client_->EnableNotification(config_.BaseDN, config_.SearchScope,
                                            config_.NativeIdentifier ? std::string() : config_.UniqueProperty,
                                            enable);
        }
        if (Server.ActivityLog())
            DoLog(TraceFields({"EnDisLDAPNotifications", std::string("Ind:") + (enable ? "YES" : "NO"),
                               "BaseDN:" + platform::logEscape(config_.BaseDN),
                               "SearchScope:" + std::to_string(config_.SearchScope),
                               "UniqueProperty:" + platform::logEscape(config_.UniqueProperty),
                               "RVal:" + std::to_string(r)}));
    });
}

// --- the pass ---

void TLDAPSource::StartSynchProcess() {
    // Remembered so that a fault in a call made while a pass runs does not end that pass.
    const bool running = State == essSynchState;
    const bool ran = guarded("StartSynchProcess", "", [&] {
        // A pass due while the session is down is dropped, not kept; the next login decides about
        // a new one.
        if (SessionStatus != ssConnected) {
            if (Server.ActivityLog())
                DoLog(TraceFields({"StartSynchProcess-Session Not Active"}) + "," + LogText());
            return;
        }
        // Never two passes of one source at once.
        if (State == essSynchState)
            return;
        State = essSynchState;
        // LDAPNotifyEvent tests this flag on the client's threads and ignores search ends while it
        // is false, so it must be set before the first search.
        inPass_ = true;
        if (Server.ActivityLog())
            DoLog(TraceFields({"StartSynchProcess", "DefRule:" + std::to_string(DefaultRules.Count()),
                               "UserRules:" + std::to_string(UserRules.Count())}) +
                  "," + LogText());
        DoSynchState();
        // The logging database's copy made whole before this pass writes both.
        if (TSyncDatabases* db = Server.Databases(); db && SourceHeader)
            db->RepairDynamicCopy(SourceHeader->Source_Unique_Ref);
        // seen_ collects the contacts met in this pass. What a former pass left in it would
        // protect contacts that are gone.
        seen_.Clear();
        DeleteList.Clear();
        endPassRecords();
        // Starts true and is cleared by each entry or rule that could not be handled.
        // DetectDeletedRecords removes contacts only while it is still true, because an entry
        // missed by a fault looks the same as an entry deleted.
        passComplete_ = true;
        // The default rule is searched only when there are no user rules.
        currentRule_ = UserRules.Count() > 0      ? UserRules.Rule(0)
                       : DefaultRules.Count() > 0 ? DefaultRules.Rule(0)
                                                  : nullptr;
        if (currentRule_)
            queueDue(mteSynchMode, tesApplyRule, platform::tickCount(), currentRule_);
        else
            DoTimerEvent(mteEndSynch, tesReschedule);
    });
    // The fault came after this call had set the state. Without an end event the source would stay
    // in essSynchState, and each later start would return at once.
    if (!ran && !running && State == essSynchState)
        endPassAfterFault();
}

// Ends the pass in the normal way, so the next schedule is still set, but with the deletions
// switched off.
void TLDAPSource::endPassAfterFault() {
    passComplete_ = false;
    DoTimerEvent(mteEndSynch, tesReschedule);
}

// Gives up the current rule after a fault and moves to the next one. Records already sent stay in
// inFlight_, since their answers still come and the next search waits for them.
void TLDAPSource::leaveRule(const TTimerEventItem& event) {
    {
        platform::Locker hold(Lock);
        openSearch_ = nullptr;
        currentSearch_.reset();
    }
    ahead_.clear();
    aheadEnd_ = false;
    aheadError_ = 0;
    passComplete_ = false;
    nextRule(event);
}

// Runs one step of the pass: it starts a rule's search or hands on one entry. Each step queues its
// successor, so exactly one must follow; two would run the pass double and none would stop it.
void TLDAPSource::ProcessSynchMode(TTimerEventItem& event) {
    const bool ran = guarded("ProcessSynchMode", "", [&] {
        // An event left over from a pass that has ended does nothing.
        if (State != essSynchState)
            return;
        if (event.SubType == tesApplyRule) {
            // A search begins once the last one's records are answered: its entries are then
            // compared with what those records wrote.
            if (!parkUntilAnswered(event))
                applyLDAPRule(event);
            return;
        }
        if (event.SubType != tesFindRecord)
            return;
        // The client's search-end event carries no rule, so the current one is filled in.
        if (!event.Rule)
            event.Rule = currentRule_;
        // The end of a search that is no longer the current one.
        if (event.SearchResult && event.SearchResult != currentSearch_.get())
            return;
        // The client reported a failed search. Entries read ahead are thrown away with it, and
        // handleSearchResult chooses between a retry, the next rule and the end of the pass.
        if (event.ErrorCode > 0) {
            {
                platform::Locker hold(Lock);
                openSearch_ = nullptr;
                currentSearch_.reset();
            }
            ahead_.clear();
            aheadEnd_ = false;
            handleSearchResult(event, event.ErrorCode);
            return;
        }
        findLDAPRecord(event);
    });
    // The steps below catch their own; what threw here queued nothing.
    if (!ran && State == essSynchState && (event.SubType == tesApplyRule || event.SubType == tesFindRecord))
        leaveRule(event);
}

// Starts the search of one rule. A failure is told either by the return value or by the client's
// event, and the step must handle it once only.
void TLDAPSource::applyLDAPRule(TTimerEventItem& event) {
    currentRule_ = event.Rule;
    const std::string filter = currentRule_ ? currentRule_->Filter : std::string();
    const bool ran = guarded("ApplyLDAPRule", "RuleQuery:" + platform::logEscape(filter), [&] {
        if (SessionStatus != ssConnected || filter.empty()) {
            // A rule that cannot search has not shown which entries are gone.
            passComplete_ = false;
            // An unusable filter is an error of the rule and is reported; a missing session has
            // been reported by its own steps.
            if (filter.empty())
                DoError("ApplyLDAPRule", "RuleQuery:", "The rule has no usable search filter");
            nextRule(event);
            return;
        }
        int r = 0;
        ahead_.clear();
        aheadEnd_ = false;
        aheadError_ = 0;
        {
            platform::Locker hold(Lock);
            openSearch_ = nullptr;
            // Each search has its own record object. Its address is put into the search-end event,
            // by which ProcessSynchMode tells a late end from the current one.
            currentSearch_ = std::make_unique<serverlink::TALDRecord>();
            {
                // The flag is cleared and the search published together, before FindRecord,
                // because the end may arrive on another thread while that call still runs.
                std::lock_guard searchHold(searchMutex_);
                searchEventQueued_ = false;
                openSearch_ = currentSearch_.get();
            }
            r = client_->FindRecord(filter, config_.BaseDN, std::max(0, config_.SearchTimeOut),
                                    config_.PageSize, config_.SearchScope, currentSearch_.get());
        }
        // Logs the result; for code 81 it also marks the session as going down.
        processLDAPResult(mteSynchMode, tesApplyRule, r);
        if (r != 0) {
            bool queued = false;
            {
                // After this block no event can be queued for the search any more, so the flag
                // read here is final. Without the lock an event could slip in after the test, and
                // the failure would be handled twice.
                std::lock_guard searchHold(searchMutex_);
                openSearch_ = nullptr;
                queued = searchEventQueued_;
            }
            // When the client's event already carries the failure, its step handles it.
            if (!queued) {
                {
                    platform::Locker hold(Lock);
                    currentSearch_.reset();
                }
                handleSearchResult(event, r);
            }
        }
        // Otherwise the search's end arrives as the client's event kind 6.
    });
    if (!ran)
        leaveRule(event);
}

// Reads up to one page of entries into ahead_ and then finds their contacts together. One read for
// the page replaces one for each entry, which is the gain of reading ahead.
void TLDAPSource::readAhead() {
    const int page = std::max(1, currentSearch_ ? currentSearch_->PageSize : 1);
    const size_t first = ahead_.size();
    std::vector<std::string> ids;
    while (static_cast<int>(ahead_.size()) < page && !aheadEnd_) {
        bool has = false;
        int err = 0;
        {
            platform::Locker hold(Lock);
            if (!currentSearch_) {
                // The search went away between two entries, as by a logout; this ends it as failed
                // and not as complete.
                err = serverlink::VELLDAP_NO_SESSION;
            } else {
                // The same object takes entry after entry, so the fields of the last one must go
                // first.
                currentSearch_->Clear();
                has = client_->GetResultRecord(currentSearch_.get(), err);
            }
        }
        if (Server.ActivityLog())
            DoLog(TraceFields({"FindLDAPRecord", std::string("ResultFlag:") + (has ? "True" : "False"),
                               "DN:" + (has ? platform::logEscape(currentSearch_->DN) : std::string()),
                               "ErrorCode:" + std::to_string(err)}) +
                  "," + LogText());
        if (err != 0 || !has) {
            // Told once the entries before it are handled.
            aheadEnd_ = true;
            // Zero here means that the search simply ran out of entries.
            aheadError_ = err;
            platform::Locker hold(Lock);
            openSearch_ = nullptr;
            if (!has)
                currentSearch_.reset();
            break;
        }
        processLDAPResult(mteSynchMode, tesFindRecord, 0);
        TAhead entry;
        entry.DN = currentSearch_->DN;
        entry.Record = ProcessLDAPRecord(*currentSearch_);
        // Warned of here and not in ProcessLDAPRecord, because that method also runs on the
        // client's threads.
        if (entry.Record)
            warnUnstorable(*entry.Record, entry.DN);
        if (entry.Record && !entry.Record->UniqueId.empty())
            ids.push_back(entry.Record->UniqueId);
        ahead_.push_back(std::move(entry));
    }
    // The page's contacts in one read per table; an identifier twice in the page is looked up
    // again at its turn, after the first one's record.
    TSyncDatabases* db = Server.Databases();
    // With no identifiers or no database the entries stay marked as not looked up, and matchRecord
    // looks for each contact itself.
    if (ids.empty() || !db || !SourceHeader)
        return;
    std::map<std::string, std::unique_ptr<dir::TQDXContactHeader>> found;
    try {
        if (!db->FindContactsBySource(SourceHeader->Source_Unique_Ref, ids, found))
            return;
    } catch (const std::exception& e) {
        // A failed page read is not the end: the entries keep Looked false and are looked up one
        // by one.
        DoError("FindDestContact", "Page:" + std::to_string(ids.size()), e.what());
        return;
    }
    std::set<std::string> taken;
    for (size_t i = first; i < ahead_.size(); ++i) {
        TAhead& entry = ahead_[i];
        // Takes the first entry of each identifier only. For A, B, A the third stays not looked
        // up, because handling the first may create or change the contact.
        if (!entry.Record || entry.Record->UniqueId.empty() || !taken.insert(entry.Record->UniqueId).second)
            continue;
        const auto it = found.find(entry.Record->UniqueId);
        // An identifier missing in the result is an answer too: a null contact with Looked set
        // means that there is none, and matchRecord asks no second time.
        entry.Contact = it == found.end() ? nullptr : std::move(it->second);
        entry.Looked = true;
    }
}

// Hands on one entry for each event and refills ahead_ when it is empty.
void TLDAPSource::findLDAPRecord(TTimerEventItem& event) {
    if (ahead_.empty() && !aheadEnd_ && !guarded("FindLDAPRecord", "", [&] { readAhead(); })) {
        // A search that cannot be read on ends as a failed one once the entries read are handled.
        platform::Locker hold(Lock);
        // The search is closed at once, but its error is told only when ahead_ has run empty.
        openSearch_ = nullptr;
        currentSearch_.reset();
        aheadEnd_ = true;
        aheadError_ = kSearchUnreadable;
    }
    const bool ran = guarded("FindLDAPRecord", "", [&] {
        if (ahead_.empty()) {
            const int err = aheadError_;
            // Cleared before the result is handled, so the next rule does not begin with this
            // one's end.
            aheadEnd_ = false;
            aheadError_ = 0;
            // A good end needs no handling there; an error does, since code 81 changes the session
            // status.
            if (err != 0)
                processLDAPResult(mteSynchMode, tesFindRecord, err);
            handleSearchResult(event, err);
            return;
        }
        // At most kMaxRecordsOut records are out at a time; the search goes on once half of them
        // are answered, so the database thread finds the next ones waiting when it ends a batch.
        if (inFlight_.size() >= kMaxRecordsOut) {
            parkUntilAnswered(event, kMaxRecordsOut / 2);
            return;
        }
        // Only a reference at first: the entry stays in the queue if the step must wait, and the
        // same step finds it again.
        TAhead& front = ahead_.front();
        if (front.Record && !front.Record->UniqueId.empty()) {
            if (inFlightIds_.count(front.Record->UniqueId)) {
                // Its contact is what that record makes of it: read once it is answered.
                front.Contact.reset();
                front.Looked = false;
                parkUntilAnswered(event);
                return;
            }
        }
        TAhead entry = std::move(front);
        // Taken out before it is handled, so an entry that throws is passed over and not met again
        // for ever.
        ahead_.pop_front();
        if (!entry.Record) {
            // The entry could not be read, so its contact will not be marked as seen and must not
            // count as gone.
            passComplete_ = false;
            nextEntry(event);
            return;
        }
        if (entry.Record->UniqueId.empty()) {
            DoWarning("MEDIUM", TraceFields({"ProcessSynchMode.Reject", "Blank Source Record Identification",
                                             "SourceRecUniqueRef:", "DN:" + platform::logEscape(entry.DN),
                                             "SourceUniqueRef:" + SourceHeader->Source_Unique_Ref}));
            nextEntry(event);
            return;
        }
        // Records which rule found the entry; matchRecord compares it with the rule of the
        // contact.
        entry.Record->Rule = currentRule_;
        matchRecord(std::move(entry.Record), event, std::move(entry.Contact), entry.Looked);
    });
    if (ran)
        return;
    // The entry in hand is skipped: its contact may be unknown, so the pass deletes nothing.
    passComplete_ = false;
    nextEntry(event);
}

// Puts the step aside while more than `until` records are out. True means that it is parked and
// the caller must return without queuing anything, as recordDone will queue it. One step can be
// parked at a time, which is enough because a pass has one step under way.
bool TLDAPSource::parkUntilAnswered(const TTimerEventItem& event, size_t until) {
    if (inFlight_.size() <= until)
        return false;
    auto e = std::make_unique<TTimerEventItem>(event.EventType, platform::tickCount());
    e->SubType = event.SubType;
    e->Rule = event.Rule;
    e->SearchResult = event.SearchResult;
    e->ErrorCode = event.ErrorCode;
    e->RetryCount = event.RetryCount;
    parked_ = std::move(e);
    parkedUntil_ = until;
    return true;
}

// Takes a record off the list of those waiting for an answer and releases the parked step when few
// enough are left. An unknown number is ignored, so a second answer, or one from an earlier pass,
// does no harm.
void TLDAPSource::recordDone(int32_t transactionNo) {
    const auto it = inFlight_.find(transactionNo);
    if (it == inFlight_.end())
        return;
    // Counts the records out for this identifier. At zero the identifier is free, and a further
    // entry with it may be handled.
    const auto id = inFlightIds_.find(it->second);
    if (id != inFlightIds_.end() && --id->second == 0)
        inFlightIds_.erase(id);
    inFlight_.erase(it);
    if (inFlight_.size() > parkedUntil_ || !parked_)
        return;
    // A parked step is queued only while its pass and session last; otherwise it is dropped below.
    if (State == essSynchState && SessionStatus == ssConnected) {
        // Its time is set anew, as the wait may have been long.
        parked_->DueTime = parked_->Created = platform::tickCount();
        DoTimerEvent(std::move(parked_));
    }
    parked_.reset();
}

// Forgets all that the pass still waited for. Answers that arrive later find no number in
// inFlight_ and release nothing.
void TLDAPSource::endPassRecords() {
    ahead_.clear();
    aheadEnd_ = false;
    aheadError_ = 0;
    inFlight_.clear();
    inFlightIds_.clear();
    parked_.reset();
}

// Decides what follows the end of a search. Zero leads to the next rule; 3 and 85, the two time
// limits, lead to the same rule again while the event's retry count is below the limit; 81 ends
// the pass; other codes give up this rule but go on with the others.
void TLDAPSource::handleSearchResult(TTimerEventItem& event, int result) {
    const uint64_t now = platform::tickCount();
    if (result == 3 || result == 85) {
        // A retry searches the rule anew, so a pass whose retried search completes is complete;
        // only retries used up leave it incomplete (below).
        if (event.RetryCount < config_.SearchMaxRetries) {
            const int32_t count = event.RetryCount + 1;
            DoError("ProcessSynchMode.Error", "ErrorCode:" + std::to_string(result),
                    "SearchRetry: " + std::to_string(count) +
                        (result == 3
                             ? ", Time limit, set by the server side time limit parameter, was exceeded."
                             : ", The search was aborted due to exceeding the limit of the client side "
                               "timeout parameter."));
            // The retry asks the directory again: the rule's search is made anew (the failed one
            // has no further entries to give), and entries already handled compare unchanged.
            auto retry = std::make_unique<TTimerEventItem>(
                mteSynchMode, now + static_cast<uint64_t>(config_.SearchRetryDelay));
            retry->SubType = tesApplyRule;
            retry->Rule = event.Rule ? event.Rule : currentRule_;
            retry->RetryCount = count;
            DoTimerEvent(std::move(retry));
            return;
        }
        DoError(
            "ProcessSynchMode.Error", "ErrorCode:" + std::to_string(result),
            "The Limit of Search Max Retries is exceded, VelLDAPServer is going to rebuild the session with "
            "Directory Server.");
    } else if (result == 81) {
        DoError("ProcessSynchMode.Error", "ErrorCode:81",
                "Synch Operation is stopped due to error in communication");
    } else if (result != 0) {
        // The rule's entries are unknown: the pass goes on, but deletes nothing at its end.
        passComplete_ = false;
        DoError("ProcessSynchMode.Error", "ErrorCode:" + std::to_string(result), "The rule's search failed");
        nextRule(event);
        return;
    } else {
        nextRule(event);
        return;
    }
    // Retries used up, or the server went: the pass ends and the session is built again.
    passComplete_ = false;
    // tesServerDown makes followEndOfPass log out, after which the session is built anew, where
    // tesReschedule would set the next schedule.
    auto end = std::make_unique<TTimerEventItem>(mteEndSynch, now);
    end->SubType = tesServerDown;
    end->ErrorCode = result;
    end->RetryCount = event.RetryCount;
    DoTimerEvent(std::move(end));
}

// Moves to the user rule after the current one. After the last of them, or after the default rule,
// the searches are over and the pass turns to deleted entries.
void TLDAPSource::nextRule(const TTimerEventItem&) {
    TSourceRule* next = nullptr;
    if (currentRule_ && currentRule_->Kind == TSourceRule::srtUser)
        for (int i = 0; i + 1 < UserRules.Count(); ++i)
            if (UserRules.Rule(i) == currentRule_)
                next = UserRules.Rule(i + 1);
    if (next)
        queueDue(mteSynchMode, tesApplyRule, platform::tickCount(), next);
    else
        DoTimerEvent(mteSynchMode, tesDetectDeleted);
}

void TLDAPSource::nextEntry(const TTimerEventItem&) {
    // The event names no search, so it is not dropped when the search has been read to its end
    // while entries still wait in ahead_.
    queueDue(mteSynchMode, tesFindRecord, platform::tickCount(), currentRule_);
}

// Turns a directory entry into a source record. It runs on the worker thread for searches and in
// the client's callback for notices, so it touches no changing state of the source. Null means
// that the entry could not be read.
std::unique_ptr<TSourceRecord> TLDAPSource::ProcessLDAPRecord(const serverlink::TALDRecord& entry) {
    try {
        auto record = std::make_unique<TSourceRecord>();
        if (entry.DNSubstituted)
            record->Substituted.push_back("DN");
        for (const serverlink::TALDField& f : entry.Fields) {
            std::string text;
            for (const std::string& v : f.Values) {
                // Several values become one text: "a" and "b" give "a,b". Leading empty values add
                // no comma.
                if (!text.empty())
                    text += ",";
                text += trimmed(v);
            }
            const std::string name = trimmed(f.Name);
            // The databases take no NUL byte in a text: the field is left out (and warned of by
            // the step that handles the record), the rest of the entry goes on.
            if (text.find('\0') != std::string::npos) {
                // Skipping the field here also keeps it from becoming the identifier; the entry's
                // key takes over below.
                record->Unstorable.push_back(name);
                continue;
            }
            if (f.Substituted)
                record->Substituted.push_back(name);
            // Attribute names are case-insensitive in LDAP.
            if (platform::equalsIgnoreCase(name, config_.UniqueProperty))
                record->UniqueId = text;
            record->Fields.push_back({name, std::move(text)});
        }
        // The key given by the client serves when native identification is set or the chosen
        // property is empty. On AD it also replaces objectGUID, whose value is binary and not
        // text.
        if (config_.NativeIdentifier || record->UniqueId.empty())
            record->UniqueId = entry.Key;
        else if (config_.Platform == serverlink::VELLDAP_AD && upper(config_.UniqueProperty) == "OBJECTGUID")
            record->UniqueId = entry.Key;
        return record;
    } catch (const std::exception& e) {
        // Raised without DoError, which would read the source's state for its log text; this may
        // be the client's thread.
        if (Events.OnError)
            Events.OnError(*this, "ProcessLDAPRecord", "", e.what(), "");
        return nullptr;
    }
}

// Warns of fields left out and of values stored with replaced characters. substitutesSaid_
// remembers the latter by identifier, so it belongs to the worker thread.
void TLDAPSource::warnUnstorable(const TSourceRecord& record, const std::string& dn) {
    for (const std::string& field : record.Unstorable)
        DoWarning("MEDIUM",
                  TraceFields({"ProcessLDAPRecord.Reject", "Value not stored: it holds a NUL byte",
                               "SourceRecUniqueRef:" + platform::logEscape(record.UniqueId),
                               "DN:" + platform::logEscape(dn), "Field:" + platform::logEscape(field),
                               "SourceUniqueRef:" + SourceHeader->Source_Unique_Ref}));
    // Each lossy value is told once: the next passes read it again unchanged. A field read
    // without a loss is forgotten, so that a lossy value coming back is told again.
    std::map<std::string, std::string> said;
    // A record without an identifier cannot be remembered, so its values are warned of each time.
    if (!record.UniqueId.empty()) {
        const auto known = substitutesSaid_.find(record.UniqueId);
        if (known != substitutesSaid_.end()) {
            // The old notes are taken out whole, and only fields still lossy go back in at the
            // end. That is how a field that has become clean is forgotten.
            said = std::move(known->second);
            substitutesSaid_.erase(known);
        }
    }
    std::map<std::string, std::string> now;
    for (const std::string& field : record.Substituted) {
        const TSourceField* read = field == "DN" ? nullptr : record.Field(field);
        const std::string value = field == "DN" ? dn : read ? read->Value : std::string();
        const auto before = said.find(field);
        // A notice's record comes without its DN: that is no change of it.
        if (before != said.end() && (before->second == value || (field == "DN" && dn.empty()))) {
            // Keeps the old note with its old value, so a notice without a DN does not wipe out
            // the DN that was told.
            now.insert(*before);
            continue;
        }
        now[field] = value;
        DoWarning(
            "MEDIUM",
            TraceFields({"ProcessLDAPRecord.Substitute",
                         "Value stored with its nearest letters or '?' for characters Windows-1252 lacks",
                         "SourceRecUniqueRef:" + platform::logEscape(record.UniqueId),
                         "DN:" + platform::logEscape(dn), "Field:" + platform::logEscape(field),
                         "SourceUniqueRef:" + SourceHeader->Source_Unique_Ref}));
    }
    // The former entry was erased above, so emplace does not meet an existing key, which it would
    // leave unchanged.
    if (!record.UniqueId.empty() && !now.empty())
        substitutesSaid_.emplace(record.UniqueId, std::move(now));
}

// Finds the contact by the source's reference together with the entry's identifier, so equal
// identifiers in two sources do not mix. The details are loaded too, since comparing needs them.
std::unique_ptr<dir::TQDXContactHeader> TLDAPSource::findDestContact(const TSourceRecord& record) {
    TSyncDatabases* db = Server.Databases();
    if (!db || !SourceHeader)
        return nullptr;
    try {
        std::unique_ptr<dir::TQDXContactHeader> contact =
            db->FindContactBySource(SourceHeader->Source_Unique_Ref, record.UniqueId);
        if (contact)
            LoadContactDetails(*contact);
        return contact;
    } catch (const std::exception& e) {
        DoError("FindDestContact", "SUID:" + platform::logEscape(record.UniqueId), e.what());
        return nullptr;
    }
}

// Gives the text that a contact keeps about its rule; ruleOfContact is the way back.
std::string TLDAPSource::ruleRef(const TSourceRule* rule) {
    return !rule              ? std::string()
           : rule->RuleHeader ? rule->RuleHeader->Source_Rule_Unique_Ref
                              : kDefaultRuleRef;
}

std::string TLDAPSource::ruleType(const TSourceRule* rule) {
    // The default rule makes internal contacts, so it counts as type I. No rule gives an empty
    // type, which matches neither test for a changed type.
    return !rule ? std::string() : rule->RuleHeader ? trimmed(rule->RuleHeader->Contact_Type) : "I";
}

// Null means that the contact's rule is blank or no longer listed. The reference is trimmed
// because stored ones may be padded.
TSourceRule* TLDAPSource::ruleOfContact(const dir::TQDXContactHeader& contact) const {
    const std::string ref = trimmed(contact.Rule_Unique_Ref);
    if (ref == kDefaultRuleRef)
        return DefaultRules.Count() > 0 ? DefaultRules.Rule(0) : nullptr;
    return UserRules.FindRule(ref);
}

// Finds the rule for a single changed entry, which no search has assigned. The first match in list
// order wins, as in a pass, where a contact found by a later rule is left with its own. The
// default rule applies only when no user rules exist.
TSourceRule* TLDAPSource::ruleMatchingProc(const TSourceRecord& record) const {
    for (int i = 0; i < UserRules.Count(); ++i)
        if (UserRules.Rule(i)->MatchesRecord(record))
            return UserRules.Rule(i);
    return UserRules.Count() == 0 && DefaultRules.Count() > 0 ? DefaultRules.Rule(0) : nullptr;
}

// Decides what an entry means for the database: update its contact, replace it, create one or do
// nothing. Each path must lead to one next step, either through synch or through nextEntry.
void TLDAPSource::matchRecord(std::unique_ptr<TSourceRecord> record, TTimerEventItem& event,
                              std::unique_ptr<dir::TQDXContactHeader> contact, bool looked) {
    // Looked is false for a repeated identifier and after a failed page read; the contact is then
    // read now.
    if (!looked)
        contact = findDestContact(*record);
    const std::string ref = ruleRef(record->Rule), type = ruleType(record->Rule);
    // Copied because synch moves the record away before the identifier is needed.
    const std::string id = record->UniqueId;
    // A search's record is sent and the next entry follows at once (its answer comes later, and
    // the writes of many group); other steps wait for their record's answer.
    const bool pipelined = event.EventType == mteSynchMode && event.SubType == tesFindRecord;
    const auto synch = [&](TSynchRecordMode mode, std::unique_ptr<dir::TQDXContactHeader> c) {
        // When nothing was sent, synchLDAPRecord has already queued the next step; a second one
        // from here would run the pass double.
        if (!synchLDAPRecord(mode, std::move(record), event, std::move(c)) || !pipelined)
            return;
        // The number is the one SynchRecord has just given out. The answer brings it back to
        // recordDone.
        inFlight_[LastTransactionNo()] = id;
        ++inFlightIds_[id];
        nextEntry(event);
    };
    if (contact) {
        // The entry is still there, whatever is done with it now: its contact stays.
        markSeen(contact->Contact_Unique_Ref);
        if (config_.Modify) {
            const std::string contactRule = trimmed(contact->Rule_Unique_Ref);
            auto log = [&](const char* what) {
                if (Server.ActivityLog(1))
                    DoLog(TraceFields({"ProcessSynchMode.Update", what, "CUR:" + contact->Contact_Unique_Ref,
                                       "CSUID:" + platform::logEscape(contact->Source_Unique_ID),
                                       "CRUR:" + contactRule, "CurrentRule:" + ref,
                                       "CurrentRuleType:" + type}));
            };
            // A contact without a rule cannot be updated under one. Flag 1 asks for it to be made
            // again under the current rule once its deletion is answered.
            if (contactRule.empty()) {
                log("BlankRule");
                record->ActionFlag = 1;
                synch(srmDelete, std::move(contact));
            } else if (contactRule == ref) {
                // The rule now makes the other type of contact. The type is not changed in place:
                // the contact is deleted and created anew.
                if ((type == "I" && !contact->Internal) || (type == "E" && contact->Internal)) {
                    log("ContactTypeChange");
                    record->ActionFlag = 1;
                    synch(srmDelete, std::move(contact));
                } else
                    synch(srmUpdate, std::move(contact));
            } else {
                // The contact belongs to a different rule and stays with it; an entry that several
                // rules find is thus handled by one of them only.
                log("RuleChange");
                nextEntry(event);
            }
            return;
        }
        nextEntry(event);
        return;
    }
    if (config_.Create) {
        synch(srmNew, nullptr);
        return;
    }
    nextEntry(event);
}

// Sends a record and makes sure that the pass goes on when nothing was sent. True means that an
// answer will follow; on false the next step is already queued, and the caller must add none.
bool TLDAPSource::synchLDAPRecord(TSynchRecordMode mode, std::unique_ptr<TSourceRecord> record,
                                  TTimerEventItem& event, std::unique_ptr<dir::TQDXContactHeader> contact) {
    bool sent = false;
    const bool ran = guarded("SynchLDAPRecord", "", [&] {
        // A deletion needs its contact and the other modes need the source record; without them
        // there is nothing to work on.
        if ((mode == srmDelete && !contact) || (mode != srmDelete && !record)) {
            SynchProcess = espIdle;
            goOn(event);
            return;
        }
        sent = SynchRecord(mode, std::move(record), event, std::move(contact), "SynchLDAPRecord");
        if (!sent) {
            SynchProcess = espIdle;
            goOn(event);
        }
    });
    if (!ran) {
        // Nothing was handed on: the pass goes on without this record and deletes nothing.
        if (event.EventType == mteSynchMode && event.SubType == tesFindRecord)
            passComplete_ = false;
        SynchProcess = espIdle;
        goOn(event);
    }
    return sent;
}

// Queues the step again for the next item. Steps outside a pass have none: for a notice,
// SynchProcess back at espIdle lets the next one in. A retried record continues as a search step.
void TLDAPSource::goOn(const TTimerEventItem& event) {
    if (State != essSynchState || event.EventType != mteSynchMode)
        return;
    auto next = std::make_unique<TTimerEventItem>(event.EventType, platform::tickCount());
    next->SubType = event.SubType == tesSynchRecordRetries ? tesFindRecord : event.SubType;
    next->Rule = event.Rule;
    // Only the client's search-end event names its search: the search it named may have been
    // read to its end meanwhile (and let go), and this step still has its entries to hand on.
    DoTimerEvent(std::move(next));
}

void TLDAPSource::markSeen(const std::string& contactRef) {
    if (seen_.Find(contactRef) < 0) // once each, so the report counts contacts
        seen_.Add(contactRef, nullptr);
}

// Marks the contact of an answered record as still present. An update has its contact at hand. A
// new contact gets its reference while it is written, so it is taken from the header action;
// missing it would let the pass delete what it has just created.
void TLDAPSource::addSeen(const TSynchRecord& record) {
    if (record.Mode == srmUpdate && record.DestContact) {
        markSeen(record.DestContact->Contact_Unique_Ref);
        return;
    }
    for (const auto& item : record.CommitActions)
        if (item->Kind == dir::ukHeader) {
            markSeen(static_cast<const dir::TContactHeaderUpdates&>(*item).Contact_Unique_Ref);
            return;
        }
}

// The second half of replacing a contact: a deletion that carries flag 1 and has been answered is
// turned into a creation. True means that the record went out again and another answer will come.
// On false, record and node still belong to the caller if nothing was moved.
bool TLDAPSource::processSynchRecordOverridedAction(std::unique_ptr<TSynchRecord>& record,
                                                    std::unique_ptr<TTransactionNode>& node) {
    if (!record || !node || record->Mode != srmDelete || !record->SourceRecord ||
        !record->SourceRecord->Rule || record->SourceRecord->ActionFlag != 1)
        return false;
    bool resent = false;
    guarded("ProcessSynchRecordOverridedAction", "", [&] {
        // The actions of the deletion must go first, since Process works out those of the
        // creation.
        record->ClearActions();
        record->Mode = srmNew;
        record->DestContact.reset();
        // Cleared so that the answer to the creation does not start the replacement again.
        record->SourceRecord->ActionFlag = 0;
        record->Process();
        node->Mode = srmNew;
        node->ContactRef.clear();
        // The transaction number stays the same, so the record still counts as out until the
        // creation is answered as well.
        Resend(std::move(record), std::move(node));
        resent = true;
    });
    return resent;
}

// Takes the answer to a record. A failure goes to a retry while attempts remain; a success is
// counted as seen, may turn into the creation after a deletion, and otherwise continues the pass.
void TLDAPSource::ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) {
    // Noted first, because the response is moved away below and a fault must still know which
    // record it was.
    const TRecordStep step = recordStep(response->TransactionNo, response->Node.get());
    bool handedOn = false;
    const bool ran = guarded("ProcessSynchResponse", "", [&] {
        TSynchRecord* r = response->SynchRecord.get();
        // The node's count is preferred; the record may be missing after a time-out.
        const int32_t retries = response->Node ? response->Node->Retries : r ? r->Retries : 0;
        if (Server.ActivityLog())
            DoLog(TraceFields({"ProcessSynchResponse", "IID:" + std::to_string(response->TransactionNo),
                               "Reason:" + std::to_string(response->Reason),
                               std::string("OnlineRes:") + (response->Online ? "True" : "False"),
                               "SynchRetries:" + std::to_string(retries),
                               "PendActns:" + std::to_string(r ? r->PendingActions.size() : 0),
                               "CommitActns:" + std::to_string(r ? r->CommitActions.size() : 0)}) +
                  "," + LogText());
        const bool failed = Failed(*response);
        if (failed && retries < kMaxRetries) {
            if (!response->Node) // no retry follows
                recordDone(response->TransactionNo);
            // Raised in node and record alike, as either may be the one that comes back.
            if (response->Node)
                response->Node->Retries = retries + 1;
            if (r)
                r->Retries = retries + 1;
            handedOn = ProcessSynchRecFailureResponse(std::move(response));
            if (!handedOn) // no retry follows
                recordGivenUp(step);
            // Set in both cases: either the retry has the record or it was given up just above,
            // and the code after the step must not give it up again.
            handedOn = true;
            return;
        }
        std::unique_ptr<TTransactionNode> node = std::move(response->Node);
        std::unique_ptr<TSynchRecord> record = std::move(response->SynchRecord);
        // Done before the deletion may be turned into a creation, as that moves the record away.
        if (!failed && record && node && State == essSynchState && node->EventType == mteSynchMode)
            addSeen(*record);
        if (!failed && processSynchRecordOverridedAction(record, node))
            return;
        handedOn = true;
        if (node && node->EventType == mteSynchMode && node->SubType == tesFindRecord)
            recordDone(node->TransactionNo); // its search went on when it was sent
        else if (!node)
            recordDone(response->TransactionNo);
        else if (node->EventType == mteSynchMode && SessionStatus == ssConnected && State == essSynchState) {
            auto next = std::make_unique<TTimerEventItem>(node->EventType, platform::tickCount());
            // Reached by steps that waited for this answer. A deletion goes on with the next
            // deletion, anything else with the search.
            next->SubType = node->SubType == tesDeleteRecord ? tesDeleteRecord : tesFindRecord;
            next->Rule = node->Data1;
            next->SearchResult = node->Data2;
            DoTimerEvent(std::move(next));
        }
        SynchProcess = espIdle;
    });
    // The step threw before the record was passed to anyone. Without this it would stay in
    // inFlight_, and a parked step would wait for it in vain.
    if (!ran && !handedOn)
        recordGivenUp(step);
}

// A copy of the few facts needed to give a record up later, when its response and node may be
// gone.
TLDAPSource::TRecordStep TLDAPSource::recordStep(int32_t transactionNo, const TTransactionNode* node) {
    TRecordStep step;
    step.TransactionNo = transactionNo;
    step.Search = node && node->EventType == mteSynchMode && node->SubType == tesFindRecord;
    step.Deletion = node && node->EventType == mteSynchMode && node->SubType == tesDeleteRecord;
    return step;
}

// Closes a record that gets no further attempt. A search step needs no new event, because its
// successor was queued when the record was sent; deletions go one by one, so the next one is
// queued here.
void TLDAPSource::recordGivenUp(const TRecordStep& step) {
    SynchProcess = espIdle;
    // Its contact may be one the pass made and has not counted as seen.
    if (step.Search)
        passComplete_ = false;
    recordDone(step.TransactionNo);
    if (step.Deletion && State == essSynchState && SessionStatus == ssConnected)
        DoTimerEvent(mteSynchMode, tesDeleteRecord);
}

// Tries a failed record again. It compares anew with the database instead of repeating the old
// actions, since the failed attempt may have written a part.
void TLDAPSource::ProcessSynchRecFailureRetry(TTimerEventItem& event) {
    TRecordStep step;
    if (event.Response)
        step = recordStep(event.Response->TransactionNo, event.Response->Node.get());
    bool handedOn = false;
    const bool ran = guarded("ProcessSynchFailureRetry", "", [&] {
        std::unique_ptr<TSynchRecordResponse> response = std::move(event.Response);
        if (!response || !response->Node)
            return;
        std::unique_ptr<TTransactionNode> node = std::move(response->Node);
        std::unique_ptr<TSynchRecord> record = std::move(response->SynchRecord);
        if (Server.ActivityLog())
            DoLog(TraceFields({"ProcessSynchFailureRetry", "TranNo:" + std::to_string(node->TransactionNo)}) +
                  "," + LogText());
        // After a time-out the record may be missing, and the node then tells what was tried.
        const auto mode = record ? record->Mode : static_cast<TSynchRecordMode>(node->Mode);
        if (record && mode != srmDelete && record->SourceRecord) {
            std::unique_ptr<dir::TQDXContactHeader> contact = findDestContact(*record->SourceRecord);
            // If the first attempt did create the contact, the retry becomes an update and no
            // second contact is made.
            record->Mode = contact ? srmUpdate : srmNew;
            record->ClearActions();
            record->DestContact = std::move(contact);
            record->Process();
        } else if (mode == srmDelete) {
            // A record that timed out is still with its writer: the retry builds its own.
            if (!record)
                record = MakeRecord(srmDelete);
            std::unique_ptr<dir::TQDXContactHeader> contact = FindDestContactByUniqueRef(node->ContactRef);
            record->ClearActions();
            // The contact is already gone, so no actions are built and the deletion counts as done
            // below.
            if (contact) {
                record->DestContact = std::move(contact);
                record->Process();
            }
        }
        if (record && (!record->PendingActions.empty() || !record->DBOnlyActions.empty())) {
            // Its transaction is queued first: a record lost after it comes back by its time-out.
            handedOn = true;
            Resend(std::move(record), std::move(node));
            SynchProcess = espIdle;
            return;
        }
        // Nothing is left to write, so the entry's contact is as it should be and counts as seen.
        if (record && State == essSynchState && node->EventType == mteSynchMode)
            addSeen(*record);
        if (processSynchRecordOverridedAction(record, node))
            return;
        handedOn = true;
        if (node->EventType == mteSynchMode && node->SubType == tesFindRecord)
            recordDone(node->TransactionNo);
        else if (SessionStatus == ssConnected && node->EventType == mteSynchMode && State == essSynchState) {
            auto next = std::make_unique<TTimerEventItem>(node->EventType, platform::tickCount());
            next->SubType = node->SubType == tesDeleteRecord ? tesDeleteRecord : tesFindRecord;
            next->Rule = node->Data1;
            next->SearchResult = node->Data2;
            DoTimerEvent(std::move(next));
        }
        SynchProcess = espIdle;
    });
    // A transaction number of 0 means that the event carried no response, so there is no record to
    // give up.
    if (!ran && !handedOn && step.TransactionNo != 0)
        recordGivenUp(step);
}

void TLDAPSource::DetectDeletedRecords() {
    const bool ran = guarded("DetectDeletedRecords", "", [&] {
        // The contacts the pass created are known once their records are answered.
        TTimerEventItem step(mteSynchMode, platform::tickCount());
        step.SubType = tesDetectDeleted;
        // The answers still out may add contacts to seen_. Comparing before they are in would list
        // new contacts as obsolete.
        if (parkUntilAnswered(step))
            return;
        if (Server.ActivityLog())
            DoLog(TraceFields({"DetectDeletedRecords", "SynchContCount:" + std::to_string(seen_.Count()),
                               std::string("Complete:") + (passComplete_ ? "True" : "False"),
                               std::string("Delete:") + (config_.Delete ? "True" : "False")}) +
                  "," + LogText());
        // Emptied even when nothing will be searched for, so the test below sees this pass only.
        DeleteList.Clear();
        // Contacts go only when the source deletes and every rule's search completed.
        if (config_.Delete && passComplete_ && Server.Databases() && SourceHeader)
            Server.Databases()->FindObsoletedContacts(SourceHeader->Source_Unique_Ref, seen_, DeleteList);
        if (DeleteList.Count() == 0)
            DoTimerEvent(mteEndSynch, tesReschedule);
        else
            DoTimerEvent(mteSynchMode, tesDeleteRecord);
    });
    // A list filled only in part is thrown away, and the pass ends without deletions.
    if (!ran && State == essSynchState) {
        DeleteList.Clear();
        endPassAfterFault();
    }
}

// Deletes one contact of the list for each event. The next event comes from the answer, or from
// goOn when nothing was sent.
void TLDAPSource::DeleteRecord(TTimerEventItem& event) {
    // Kept to see after a fault whether the contact had been taken from the list.
    const int32_t listed = DeleteList.Count();
    const bool ran = guarded("DeleteRecord", "DeleteContCount:" + std::to_string(listed), [&] {
        // During shutdown the deletions stop without a further step.
        const auto status = Server.Status();
        if (status != TExternalSourcesServer::kInitialising && status != TExternalSourcesServer::kRunning)
            return;
        if (Server.ActivityLog())
            DoLog(TraceFields({"DeleteRecord", "DeleteContCount:" + std::to_string(DeleteList.Count())}) +
                  "," + LogText());
        if (DeleteList.Count() == 0) {
            DoTimerEvent(mteEndSynch, tesReschedule);
            return;
        }
        std::unique_ptr<dir::TQDXContactHeader> contact = DeleteList.Take(0);
        SynchProcess = espDeleteObsolete;
        // Loaded one contact at a time, just before its deletion, so that a long list does not
        // hold all the details at once.
        LoadContactDetails(*contact);
        synchLDAPRecord(srmDelete, nullptr, event, std::move(contact));
    });
    if (ran || State != essSynchState)
        return;
    // The contact in hand is left in place (taken from the list when the step had not yet), and
    // the deletions go on.
    if (DeleteList.Count() == listed && listed > 0)
        DeleteList.Take(0);
    // Without the next event the remaining contacts would stay and the pass would not end.
    SynchProcess = espIdle;
    DoTimerEvent(mteSynchMode, tesDeleteRecord);
}

// Brings the source back to its normal state, tells it and queues what follows. Both the good path
// and the fault path must do all three, or no later pass would start.
void TLDAPSource::EndSynchProcess(TTimerEventItem& event) {
    bool told = false;
    const bool ran = guarded("EndSynchProcess", "", [&] {
        State = essNormal;
        inPass_ = false;
        currentRule_ = nullptr;
        {
            platform::Locker hold(Lock);
            openSearch_ = nullptr;
            currentSearch_.reset();
        }
        seen_.Clear();
        DeleteList.Clear();
        // Answers still out are no longer waited for, and a parked step is dropped with them.
        endPassRecords();
        if (Server.ActivityLog())
            DoLog(TraceFields({"EndSynchProcess",
                               std::string("REventSubType:") + TimerEventSubTypeName(event.SubType)}) +
                  "," + LogText());
        // Set before the call, so that a handler that throws is not told a second time.
        told = true;
        DoSynchState();
        followEndOfPass(event);
    });
    if (ran)
        return;
    // The pass ends all the same: its state is told and its session or schedule follows.
    State = essNormal;
    inPass_ = false;
    if (!told)
        DoSynchState();
    followEndOfPass(event);
}

void TLDAPSource::followEndOfPass(const TTimerEventItem& event) {
    // The session is to be rebuilt; the schedule is not set here, because the login that follows
    // takes care of the next pass.
    if (event.SubType == tesServerDown) {
        auto out = std::make_unique<TTimerEventItem>(mteLogout, platform::tickCount());
        out->ErrorCode = event.ErrorCode;
        out->RetryCount = event.RetryCount;
        DoTimerEvent(std::move(out));
    } else if (event.SubType == tesReschedule && config_.ScheduleStart && SessionStatus == ssConnected)
        ScheduleSynch();
}

// --- schedules and notifications ---

void TLDAPSource::ScheduleSynch() {
    // Queues the next pass by the schedule. Without a start, a known type or a positive duration
    // nothing is queued.
    guarded("ScheduleSynch", "", [&] {
        if (!config_.ScheduleStart)
            return;
        const platform::WallTime wall = platform::wallNow();
        const std::optional<platform::DateTimeParts> next =
            NextScheduledStart(config_.ScheduleType, config_.ScheduleDuration, *config_.ScheduleStart,
                               platform::localParts(wall));
        if (!next)
            return;
        const platform::WallTime at = platform::fromDateTime(serial(*next));
        // A start that is not ahead of now is dropped; the subtraction below would give a negative
        // time, which as an unsigned number is a huge delay.
        if (!(wall < at))
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - wall).count();
        // The wall clock gives the distance and the tick clock the due time: a start 90 minutes
        // ahead is due in 5400000 ms, even if the wall clock is changed meanwhile.
        queueDue(mteStartSynch, tesNoEvent, platform::tickCount() + static_cast<uint64_t>(ms));
    });
}

// The client's callback, which may run on the client's own threads. It does no work on the
// databases: errors are counted, notices go to pending_, and a search end becomes an event. It
// catches its own exceptions because guarded would read the source's state.
void TLDAPSource::LDAPNotifyEvent(int eventType, int reason) {
    try {
        if (Server.Status() >= TExternalSourcesServer::kShuttingDown)
            return;
        if (eventType == serverlink::LDAPEVT_ERROR && reason != 0) {
            if (Events.OnError)
                Events.OnError(*this, "LDAPNotifyEvent.Error",
                               "EventType:" + std::to_string(eventType) + ",Reason:" + std::to_string(reason),
                               "Error in LDAP Notification Monitoring", "");
            // Warned of from the worker thread: the warning carries the source's fields, which
            // only that thread reads.
            ++noticeErrors_;
            return;
        }
        if (eventType == serverlink::LDAPEVT_DELETED || eventType == serverlink::LDAPEVT_MODIFIED ||
            eventType == serverlink::LDAPEVT_ADDED) {
            // A source of access W takes nothing from the directory, so its notices are dropped.
            if (dataAccess("W") || !client_)
                return;
            const serverlink::TALDRecord* entry = client_->NotificationRecord();
            if (!entry)
                return;
            // The entry belongs to the client, so its contents are copied into a record of our own
            // before the callback returns.
            std::unique_ptr<TSourceRecord> record = ProcessLDAPRecord(*entry);
            if (!record)
                return;
            record->NotificationInd = true;
            record->NotificationType = eventType;
            platform::MutexLock hold(pendingMutex_);
            pending_.push_back(std::move(record));
            return;
        }
        if (eventType == serverlink::LDAPEVT_SEARCH_DONE) {
            // Held over test and queuing, so a search end is queued once and not after
            // applyLDAPRule has withdrawn the search.
            std::lock_guard searchHold(searchMutex_);
            serverlink::TALDRecord* search = openSearch_.load();
            if (search && inPass_ && !searchEventQueued_) {
                searchEventQueued_ = true;
                auto e = std::make_unique<TTimerEventItem>(mteSynchMode, platform::tickCount());
                e->SubType = tesFindRecord;
                e->SearchResult = search;
                // Zero for a good end: ProcessSynchMode then starts to read entries, while a
                // positive code goes to handleSearchResult.
                e->ErrorCode = reason;
                DoTimerEvent(std::move(e));
            }
        }
    } catch (const std::exception& e) {
        if (Events.OnError)
            Events.OnError(*this, "LDAPNotifyEvent", "", e.what(), "");
    }
}

void TLDAPSource::ProcessPendingNotifications() {
    guarded("ProcessPendingNotificaitons", "", [&] {
        // Takes the count and sets it to 0 in one step, so errors counted meanwhile are kept for
        // the next call.
        for (int n = noticeErrors_.exchange(0); n > 0; --n)
            DoWarning("MEDIUM", "Error in LDAP Notificaiton Monitoring/Error in Communication");
        // Notices wait until a pass has ended; they stay in pending_ and are not lost.
        if (State == essSynchState)
            return;
        platform::Locker hold(Lock);
        // Starts one notice at a time. SynchProcess is the gate: it is set here and goes back to
        // espIdle when the notice has been handled or its record answered.
        if (SynchProcess != espNotfication && PendingNotifications() > 0) {
            SynchProcess = espNotfication;
            DoTimerEvent(mteLDAPChangeEvent, tesProcessNotification);
        }
    });
}

// Handles the oldest waiting notice much as matchRecord handles a searched entry, but finds the
// rule itself and queues no next entry. Each path that sends nothing must set SynchProcess back to
// espIdle, or no further notice would be taken.
void TLDAPSource::ProcessNotification(TTimerEventItem& event) {
    const bool ran = guarded("ProcessNotification", "", [&] {
        std::unique_ptr<TSourceRecord> record;
        {
            platform::MutexLock hold(pendingMutex_);
            if (!pending_.empty()) {
                record = std::move(pending_.front());
                pending_.erase(pending_.begin());
            }
        }
        if (Server.ActivityLog())
            DoLog(TraceFields({"ProcessNotification",
                               "PendLDAPNotifications:" + std::to_string(PendingNotifications())}) +
                  "," + LogText());
        if (!record) {
            SynchProcess = espIdle;
            return;
        }
        SynchProcess = espNotfication;
        // A notice has no DN, so an empty one is passed.
        warnUnstorable(*record, "");
        if (record->UniqueId.empty()) {
            DoWarning("MEDIUM", TraceFields({"ProcessNotification.Reject",
                                             "Blank Source Record Identification", "SourceRecUniqueRef:",
                                             "SourceUniqueRef:" + SourceHeader->Source_Unique_Ref}));
            SynchProcess = espIdle;
            return;
        }
        const int type = record->NotificationType;
        const std::string uniqueId = record->UniqueId; // for the log line: the record may go on below
        std::unique_ptr<dir::TQDXContactHeader> contact = findDestContact(*record);
        // A known contact keeps the rule it was made under. For an unknown entry the rules are
        // tried in order, but not for a deletion, which needs none.
        TSourceRule* rule = nullptr;
        if (contact)
            rule = ruleOfContact(*contact);
        else if (type != serverlink::LDAPEVT_DELETED)
            rule = ruleMatchingProc(*record);
        record->Rule = rule;
        bool processed = false;
        if (type == serverlink::LDAPEVT_DELETED) {
            if (contact && config_.Delete) {
                // Without a rule the deletion cannot be turned into a creation when it is
                // answered, so the contact stays gone.
                record->Rule = nullptr;
                synchLDAPRecord(srmDelete, std::move(record), event, std::move(contact));
                processed = true;
            }
        } else if (contact && config_.Modify && trimmed(contact->Rule_Unique_Ref).empty()) {
            // As a pass does: the contact goes and comes back under the rule the entry now meets
            // (and stays gone when it meets none).
            if (Server.ActivityLog(1))
                DoLog(TraceFields({"ProcessNotification.Update", "BlankRule"}));
            record->Rule = ruleMatchingProc(*record);
            // The flag is set only when a rule takes the entry; otherwise the contact is deleted
            // and not made again.
            record->ActionFlag = record->Rule ? 1 : 0;
            synchLDAPRecord(srmDelete, std::move(record), event, std::move(contact));
            processed = true;
        } else if (contact && config_.Modify && rule) {
            const std::string type2 = ruleType(rule);
            if ((type2 == "I" && !contact->Internal) || (type2 == "E" && contact->Internal)) {
                if (Server.ActivityLog(1))
                    DoLog(TraceFields({"ProcessNotification.Update", "ContactTypeChange"}));
                // As in a pass, a contact that changes its type is deleted and then created anew.
                record->ActionFlag = 1;
                synchLDAPRecord(srmDelete, std::move(record), event, std::move(contact));
            } else
                synchLDAPRecord(srmUpdate, std::move(record), event, std::move(contact));
            processed = true;
        } else if (contact && config_.Modify) {
            // The contact names a rule that is no longer listed, so it is left as it is.
            if (Server.ActivityLog(1))
                DoLog(TraceFields({"ProcessNotification.Update", "RuleChange"}));
        } else if (!contact && config_.Create && rule) {
            synchLDAPRecord(srmNew, std::move(record), event, nullptr);
            processed = true;
        }
        if (!processed) {
            if (Server.ActivityLog(1))
                DoLog(TraceFields({"ProcessNotification.Update", "Notification not processed",
                                   "SRUR:" + platform::logEscape(uniqueId)}));
            // Nothing was sent, so no answer will open the gate; it is opened here.
            SynchProcess = espIdle;
        }
    });
    // A notice whose handling threw is dropped; the next ones are taken.
    if (!ran)
        SynchProcess = espIdle;
}

} // namespace dirsync::ext
