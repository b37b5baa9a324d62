#include "ldap_responder.h"

#include "platform/testing/wait_while_moving.h"

#include <optional>

#include <lber.h>
#include <ldap.h>

#include <strings.h>

namespace ldaptest {

struct LdapResponder::Conn {
    std::unique_ptr<platform::TcpSocket> sock;
    std::string in;
    bool closing = false;
};

namespace {

// The length of the first complete BER element in `buf`, or 0 when more bytes are needed.
size_t elementLength(const std::string& buf) {
    if (buf.size() < 2)
        return 0;
    unsigned char l = static_cast<unsigned char>(buf[1]);
    size_t header = 2, len = l;
    if (l & 0x80) {
        size_t n = l & 0x7f;
        if (n == 0 || n > 4 || buf.size() < 2 + n)
            return 0;
        len = 0;
        for (size_t i = 0; i < n; ++i)
            len = (len << 8) | static_cast<unsigned char>(buf[2 + i]);
        header += n;
    }
    return buf.size() >= header + len ? header + len : 0;
}

std::string flatten(BerElement* ber) {
    struct berval* bv = nullptr;
    std::string out;
    if (ber_flatten(ber, &bv) == 0 && bv) {
        out.assign(bv->bv_val, bv->bv_len);
        ber_bvfree(bv);
    }
    ber_free(ber, 1);
    return out;
}

std::string resultMessage(int msgid, ber_tag_t op, int code) {
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    ber_printf(ber, "{it{ess}}", ber_int_t(msgid), op, ber_int_t(code), "", "");
    return flatten(ber);
}

std::string noticeValue(int noticeType) {
    BerElement* v = ber_alloc_t(LBER_USE_DER);
    ber_printf(v, "{e}", ber_int_t(noticeType));
    return flatten(v);
}

std::string entryMessage(int msgid, const Entry& e, const std::optional<std::string>& notice) {
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    ber_printf(ber, "{it{s{", ber_int_t(msgid), ber_tag_t(LDAP_RES_SEARCH_ENTRY), e.dn.c_str());
    for (const auto& [name, values] : e.attrs) {
        ber_printf(ber, "{s[", name.c_str());
        for (const auto& v : values)
            ber_printf(ber, "o", v.data(), ber_len_t(v.size()));
        ber_printf(ber, "]}");
    }
    ber_printf(ber, "}}");
    if (notice) {
        std::string value = *notice;
        struct berval bv = {value.size(), value.data()};
        ber_printf(ber, "t{{sO}}", ber_tag_t(LDAP_TAG_CONTROLS), LDAP_CONTROL_PERSIST_ENTRY_CHANGE_NOTICE,
                   &bv);
    }
    ber_printf(ber, "}");
    return flatten(ber);
}

std::string str(const struct berval& bv) {
    return bv.bv_val ? std::string(bv.bv_val, bv.bv_len) : std::string();
}

bool isBelow(const std::string& dn, const std::string& base) {
    if (base.empty())
        return true;
    return dn.size() >= base.size() && strcasecmp(dn.c_str() + dn.size() - base.size(), base.c_str()) == 0;
}

} // namespace

LdapResponder::LdapResponder() : thread_(std::make_unique<platform::LoopThread>("ldap-responder")) {
    thread_->loop().invoke([this] {
        listener_.listen("127.0.0.1", 0);
        port_ = listener_.port();
        listener_.attach(thread_->loop(), [this] { accept(); });
    });
}

LdapResponder::~LdapResponder() {
    thread_->loop().invoke([this] {
        conns_.clear();
        listener_.close();
    });
    thread_.reset();
}

void LdapResponder::accept() {
    while (auto s = listener_.accept()) {
        auto c = std::make_unique<Conn>();
        c->sock = std::move(s);
        Conn* raw = c.get();
        raw->sock->attach(thread_->loop());
        raw->sock->onReadable([this, raw] { onReadable(raw); });
        raw->sock->onError([this, raw](const platform::NetError&) { closeLater(raw); });
        conns_[raw] = std::move(c);
    }
}

void LdapResponder::onReadable(Conn* c) {
    auto r = c->sock->readAvailable(c->in);
    while (size_t n = elementLength(c->in)) {
        std::string element = c->in.substr(0, n);
        c->in.erase(0, n);
        handle(c, element);
        if (c->closing)
            return;
    }
    if (r.closed || r.error)
        closeLater(c);
}

// Sockets are freed outside their own callbacks.
void LdapResponder::closeLater(Conn* c) {
    if (c->closing)
        return;
    c->closing = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (notifyConn_ == c)
            notifyConn_ = nullptr;
    }
    thread_->loop().post([this, c] { conns_.erase(c); });
}

void LdapResponder::send(Conn* c, const std::string& bytes) {
    if (conns_.count(c) && !c->closing)
        c->sock->writeAll(bytes.data(), bytes.size(), 2000);
}

void LdapResponder::handle(Conn* c, const std::string& element) {
    struct berval in = {element.size(), const_cast<char*>(element.data())};
    BerElement* ber = ber_init(&in);
    if (!ber)
        return;
    ber_int_t msgid = 0;
    ber_len_t len = 0;
    if (ber_scanf(ber, "{i", &msgid) == LBER_ERROR) {
        ber_free(ber, 1);
        return;
    }
    ber_tag_t op = ber_peek_tag(ber, &len);
    std::vector<std::string> replies;
    bool close = false;
    if (op == LDAP_REQ_BIND) {
        ber_int_t version = 0;
        struct berval dn = {0, nullptr};
        ber_scanf(ber, "{im", &version, &dn);
        std::lock_guard<std::mutex> lock(mutex_);
        binds_.push_back(str(dn));
        replies.push_back(resultMessage(msgid, LDAP_RES_BIND, LDAP_SUCCESS));
    } else if (op == LDAP_REQ_UNBIND) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++unbinds_;
        close = true;
    } else if (op == LDAP_REQ_ABANDON) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++abandons_;
    } else if (op == LDAP_REQ_SEARCH) {
        SeenSearch s;
        s.msgid = msgid;
        struct berval base = {0, nullptr};
        ber_int_t scope = 0, deref = 0, size = 0, time = 0, typesOnly = 0;
        ber_scanf(ber, "{miiiib", &base, &scope, &deref, &size, &time, &typesOnly);
        s.base = str(base);
        s.scope = scope;
        s.sizeLimit = size;
        s.typesOnly = typesOnly != 0;
        ber_tag_t ftag = ber_peek_tag(ber, &len);
        if (ftag == LDAP_FILTER_EQUALITY) {
            struct berval a = {0, nullptr}, v = {0, nullptr};
            ber_scanf(ber, "{mm}", &a, &v);
            s.filterAttr = str(a);
            s.filterValue = str(v);
        } else {
            ber_scanf(ber, "x");
        }
        char* last = nullptr;
        for (ber_tag_t t = ber_first_element(ber, &len, &last); t != LBER_DEFAULT;
             t = ber_next_element(ber, &len, last)) {
            struct berval a = {0, nullptr};
            ber_scanf(ber, "m", &a);
            s.attrs.push_back(str(a));
        }
        ber_scanf(ber, "}");
        if (ber_peek_tag(ber, &len) == LDAP_TAG_CONTROLS) {
            for (ber_tag_t t = ber_first_element(ber, &len, &last); t != LBER_DEFAULT;
                 t = ber_next_element(ber, &len, last)) {
                SeenControl sc;
                struct berval oid = {0, nullptr};
                ber_scanf(ber, "{m", &oid);
                sc.oid = str(oid);
                if (ber_peek_tag(ber, &len) == LBER_BOOLEAN) {
                    ber_int_t crit = 0;
                    ber_scanf(ber, "b", &crit);
                    sc.critical = crit != 0;
                }
                if (ber_peek_tag(ber, &len) == LBER_OCTETSTRING) {
                    struct berval v = {0, nullptr};
                    ber_scanf(ber, "m", &v);
                    sc.hasValue = true;
                    sc.value = str(v);
                }
                ber_scanf(ber, "}");
                if (sc.oid == "1.2.840.113556.1.4.528" || sc.oid == LDAP_CONTROL_PERSIST_REQUEST)
                    s.notification = true;
                s.controls.push_back(sc);
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        searches_.push_back(s);
        if (s.notification) {
            notifyConn_ = c;
            notifyMsgId_ = msgid;
        } else if (!silent_) {
            if (strcasecmp(s.filterAttr.c_str(), "entrydn") == 0) {
                auto it = entries_.find(s.filterValue);
                if (it != entries_.end())
                    replies.push_back(entryMessage(msgid, it->second, std::nullopt));
                replies.push_back(resultMessage(msgid, LDAP_RES_SEARCH_RESULT, LDAP_SUCCESS));
            } else {
                bool known = false;
                for (const auto& [dn, e] : entries_)
                    known = known || isBelow(dn, s.base);
                auto it = entries_.find(s.base);
                if (it != entries_.end())
                    replies.push_back(entryMessage(msgid, it->second, std::nullopt));
                replies.push_back(
                    resultMessage(msgid, LDAP_RES_SEARCH_RESULT, known ? LDAP_SUCCESS : LDAP_NO_SUCH_OBJECT));
            }
        }
    }
    ber_free(ber, 1);
    changed_.notify_all();
    for (const auto& r : replies)
        send(c, r);
    if (close)
        closeLater(c);
}

void LdapResponder::putEntry(const Entry& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[e.dn] = e;
}

void LdapResponder::removeEntry(const std::string& dn) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(dn);
}

void LdapResponder::setSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

void LdapResponder::sendChange(const Entry& e, int noticeType) {
    sendChange(e, noticeType != 0 ? std::optional<std::string>(noticeValue(noticeType)) : std::nullopt);
}

void LdapResponder::sendChange(const Entry& e, const std::optional<std::string>& notice) {
    thread_->loop().invoke([&] {
        Conn* c;
        int id;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            c = notifyConn_;
            id = notifyMsgId_;
        }
        if (c)
            send(c, entryMessage(id, e, notice));
    });
}

void LdapResponder::endNotification(int resultCode) {
    thread_->loop().invoke([&] {
        Conn* c;
        int id;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            c = notifyConn_;
            id = notifyMsgId_;
        }
        if (c)
            send(c, resultMessage(id, LDAP_RES_SEARCH_RESULT, resultCode));
    });
}

void LdapResponder::dropConnections() {
    thread_->loop().invoke([&] {
        std::lock_guard<std::mutex> lock(mutex_);
        notifyConn_ = nullptr;
        conns_.clear();
    });
}

bool LdapResponder::waitFor(const std::function<bool()>& pred) {
    platform::testing::ScheduledWork work;
    uint64_t moved = work();
    auto since = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), pred)) {
        if (const uint64_t now = work(); now != moved) {
            moved = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= platform::testing::kStandstill) {
            return pred();
        }
    }
    return true;
}

bool LdapResponder::waitNotificationSearches(size_t n) {
    return waitFor([&] {
        size_t k = 0;
        for (const auto& s : searches_)
            k += s.notification ? 1 : 0;
        return k >= n;
    });
}

bool LdapResponder::waitAbandons(size_t n) {
    return waitFor([&] { return abandons_ >= n; });
}

bool LdapResponder::waitUnbinds(size_t n) {
    return waitFor([&] { return unbinds_ >= n; });
}

std::vector<SeenSearch> LdapResponder::searches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return searches_;
}

std::vector<SeenSearch> LdapResponder::notificationSearches() {
    std::vector<SeenSearch> out;
    for (auto& s : searches())
        if (s.notification)
            out.push_back(s);
    return out;
}

size_t LdapResponder::abandons() {
    std::lock_guard<std::mutex> lock(mutex_);
    return abandons_;
}

std::vector<std::string> LdapResponder::bindDNs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return binds_;
}

} // namespace ldaptest
