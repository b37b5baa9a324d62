// One directory entry or one search: the record that TVelLDAP fills, page by page or from a
// change notification.
//
// A record is used by its owner's thread; while an IP-kind search runs, the search thread
// fills its result and the owner reads it only after the search-finished event (kind 6).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ldapmsg;
struct berval;

namespace serverlink {

class TVelLDAP;
class TSearchThread;

// One attribute of an entry: its name and its values in the order the server sent them, as the
// suite's text (the protocol's UTF-8 converted; binary attributes such as objectGUID as sent).
class TALDField {
public:
    std::string Name;
    std::vector<std::string> Values;
    // A value held a character with no Windows-1252 form: its nearest letter or '?' stands in.
    bool Substituted = false;
};

// The attributes of an entry, in the order returned.
class TALDFieldList {
public:
    void Add(TALDField field) { items_.push_back(std::move(field)); }
    size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const TALDField& operator[](size_t i) const { return items_.at(i); }
    // The first field whose name matches `name` without regard to case, or nullptr.
    const TALDField* Find(const std::string& name) const;
    void Clear() { items_.clear(); }
    std::vector<TALDField>::const_iterator begin() const { return items_.begin(); }
    std::vector<TALDField>::const_iterator end() const { return items_.end(); }

private:
    std::vector<TALDField> items_;
};

class TALDRecord {
public:
    TALDRecord();
    virtual ~TALDRecord(); // ends a running search thread first
    TALDRecord(const TALDRecord&) = delete;
    TALDRecord& operator=(const TALDRecord&) = delete;

    // Forgets the entry last handed out (fields, DN, key, stamps); the search goes on.
    void Clear();

    // The search.
    std::string Filter;
    std::string BaseDN;
    int Scope = 0; // 0 base, 1 one level, 2 subtree
    int PageSize = 0;
    int SearchTimeOut = 0;          // seconds per page request; 0 = none
    int64_t FGrandTotalRecords = 0; // entries counted over all pages

    // The entry.
    std::string Created;                    // creation time stamp, as the server wrote it
    std::string Changed;                    // modification time stamp
    bool Deleted = false;                   // AD kind: isDeleted was "TRUE"
    int64_t USNCreated = 0, USNChanged = 0; // AD kind
    std::string Key;                        // AD kind: objectGUID in upper-case hexadecimal; IP kind: the DN
    std::string DN;                         // the suite's text, like the values
    bool DNSubstituted = false;
    TALDFieldList Fields;

    // True once the server returned an empty paging cookie (no more pages).
    bool LastPage() const { return lastPage_; }

private:
    friend class TVelLDAP;
    friend class TSearchThread;
    void freeResult();
    void freeCookie();

    std::string wireDN_; // the DN as the server sent it, to find the entry again
    ldapmsg* currentEntry_ = nullptr;
    ldapmsg* result_ = nullptr;
    bool firstEntry_ = true;
    berval* cookie_ = nullptr;
    bool lastPage_ = false;
    bool needsPage_ = true;
    std::unique_ptr<TSearchThread> searchThread_;
    std::mutex resultMutex_; // hand-over of result_ from the search thread
};

} // namespace serverlink
