/*
 * Looks up fields by name and releases a record's search state: Clear drops just the entry's
 * values, the destructor the library's memory too.
 */
#include "serverlink/ald_record.h"

#include "ldap_internal.h"

#include <strings.h>

namespace serverlink {

const TALDField* TALDFieldList::Find(const std::string& name) const {
    for (const auto& f : items_)
        if (strcasecmp(f.Name.c_str(), name.c_str()) == 0)
            return &f;
    return nullptr;
}

TALDRecord::TALDRecord() = default;

TALDRecord::~TALDRecord() {
    // The search thread fills this record, so it ends before the result is freed.
    if (searchThread_) {
        searchThread_->stop();
        searchThread_.reset();
    }
    freeResult();
    freeCookie();
}

void TALDRecord::Clear() {
    Fields.Clear();
    DN.clear();
    DNSubstituted = false;
    wireDN_.clear();
    Key.clear();
    Created.clear();
    Changed.clear();
    Deleted = false;
    USNCreated = USNChanged = 0;
}

void TALDRecord::freeResult() {
    std::lock_guard<std::mutex> lock(resultMutex_);
    if (result_)
        ldap_msgfree(result_);
    result_ = nullptr;
    // An entry pointer is valid only while its result chain lives, so both are reset together.
    currentEntry_ = nullptr;
}

void TALDRecord::freeCookie() {
    if (cookie_)
        ber_bvfree(cookie_);
    cookie_ = nullptr;
}

} // namespace serverlink
