// The directory client's worker threads: one per IP-kind search, one for change notification.
#include "ldap_internal.h"

namespace serverlink {

using namespace ldapimpl;

TSearchThread::TSearchThread(TVelLDAP* owner, std::shared_ptr<TVelLDAP::Session> session, TALDRecord* record)
    : WorkerThread("ldap-search"), owner_(owner), session_(std::move(session)), registry_(owner->searches_),
      record_(record) {
    std::lock_guard<std::mutex> lock(registry_->mutex);
    // Listed before the thread is started, so stopSearches can find it from its first moment.
    registry_->threads.insert(this);
}

TSearchThread::~TSearchThread() {
    // The thread has to end before its entry and its members go away.
    stop();
    std::lock_guard<std::mutex> lock(registry_->mutex);
    registry_->threads.erase(this);
}

void TSearchThread::execute() {
    // The owner waits for this thread before it goes away (Logout, destructor), so owner_
    // stays valid here.
    try {
        lowerThreadPriority();
        owner_->PostLDAPDebugEvent("Search Thread Start Event");
        int rc = owner_->FindIPRecord(session_, record_, this);
        // A search that was told to stop posts nothing, so no completion is reported for it.
        if (!terminated())
            owner_->PostThreadMessage(TThreadMsg{rc, LDAPEVT_SEARCH_DONE});
        owner_->PostLDAPDebugEvent("Search Thread End Event");
    } catch (const std::exception& e) {
        owner_->PostLDAPErrorEvent("TSearchThread.Execute", e.what());
    }
    // Gives back the share of the session as the thread ends, so that releaseSession can find
    // itself the last holder and unbind.
    session_.reset();
}

TNotificationThread::TNotificationThread(TVelLDAP* owner, std::shared_ptr<TVelLDAP::Session> session,
                                         int msgid)
    : WorkerThread("ldap-notify"), owner_(owner), session_(std::move(session)), msgid_(msgid) {}

TNotificationThread::~TNotificationThread() {
    stop();
}

void TNotificationThread::execute() {
    try {
        lowerThreadPriority();
        while (!terminated()) {
            LDAPMessage* message = nullptr;
            int noticeType = 0;
            int error = owner_->WaitForNotification(*session_, msgid_, &message, &noticeType, this);
            // The normal case when no change arrives: go round and look at terminated() again.
            if (error == classicCode(LDAP_TIMEOUT))
                continue;
            // Tested before the error is looked at, since stopping makes the wait return a cancel
            // code that must not be reported as a failed notification.
            if (terminated()) {
                if (message)
                    ldap_msgfree(message);
                break;
            }
            owner_->ProcessResults(*session_, message, error, noticeType, this);
            // ProcessResults only borrows the message; this thread owns it and frees it on either
            // path.
            if (message)
                ldap_msgfree(message);
            if (error != 0) {
                // Notification has stopped; the next EnableNotification registers again.
                owner_->registered_ = false;
                break;
            }
            sleepFor(10);
        }
    } catch (const std::exception& e) {
        owner_->PostLDAPErrorEvent("TNotificationThread.Execute", e.what());
        owner_->registered_ = false;
    }
}

} // namespace serverlink
