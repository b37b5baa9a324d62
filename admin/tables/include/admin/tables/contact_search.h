// The directory editor's contact search and the duplicate test of contacts.
//
// The search filters the internal contacts of the editor's graph by up to four criteria (first
// name, department, extension, keyword) and hands each match to the editor. It runs on the main
// loop in slices of a few milliseconds posted one after the other, so the window stays served
// without a thread or a sleep; the editor ends a running search (Terminate, or a new Resume)
// before it changes its contact list.
//
// FindMatchingContact (TContactList) decides whether a contact with the given field values exists
// already: the contact dialog's duplicate warning and the directory import use it.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/config_graphs.h"

namespace platform {
class EventLoop;
}

namespace admin {

struct TSearchParameters {
    int32_t CriteriaCount = 0;
    bool UseFirstName = false;
    std::string FirstNameText;
    bool UseDepartment = false;
    std::string DepartmentText;
    bool UseExtension = false;
    std::string ExtensionText;
    bool UseKeyword = false;
    std::string KeywordText;

    // As the editor fills them from its four boxes: each text trimmed, its flag on when it is not
    // empty, the count of the flags on.
    static std::unique_ptr<TSearchParameters> FromFilterBoxes(std::string_view firstName,
                                                              std::string_view department,
                                                              std::string_view extension,
                                                              std::string_view keyword);
};

// What the search reads of the directory editor and calls on it.
class TContactSearchEditor {
public:
    virtual ~TContactSearchEditor() = default;
    // The graph whose internal contacts and contact properties are searched.
    virtual const TQDXStaticDetails& SearchedDetails() const = 0;
    // The names of the keyword search fields, in the order of the property list.
    virtual const std::vector<std::string>& KeywordSearchFields() const = 0;
    virtual int FoundCount() const = 0;
    virtual void SetFoundCount(int count) = 0;
    virtual int DirectoryRowCount() const = 0;
    virtual void ClearDirectoryGrid() = 0;
    virtual void AddFoundContact(TContactDetails& contact) = 0;
    // Enables "&New", "&Properties", "&Delete", "Cl&ear", "&Import", "E&xport", "&OK" and
    // "&Cancel", and "Cop&y" as `copy` says.
    virtual void EnableSearchButtons(bool copy) = 0;
};

// The four criteria prepared once for a search: texts upper-cased, properties found by name.
class TContactSearchRule {
public:
    TContactSearchRule(const TSearchParameters& parameters, const TQDXContactPropertiesList& properties,
                       const std::vector<std::string>& keywordSearchFields);
    bool Matches(const TContactDetails& contact) const;

private:
    struct Field {
        std::string kind;        // a number kind, or
        std::string propertyRef; // the property of an item (empty: none)
        bool found = false;
    };
    bool firstNameHolds(const TContactDetails& c) const;
    bool departmentHolds(const TContactDetails& c) const;
    bool extensionHolds(const TContactDetails& c) const;
    bool keywordHolds(const TContactDetails& c) const;

    enum class Criterion { FirstName, Department, Extension, Keyword };
    std::vector<Criterion> criteria_;
    bool none_ = false, all_ = false;
    std::string firstName_, department_, extension_, keyword_;
    std::string keywordAsGiven_;
    const TQDXContactProperties* firstNameProperty_ = nullptr;
    const TQDXContactProperties* departmentProperty_ = nullptr;
    std::vector<Field> keywordFields_;
};

class TThreadedSearch {
public:
    TThreadedSearch(platform::EventLoop& loop, TContactSearchEditor& editor);
    // Ends a running search.
    ~TThreadedSearch();
    TThreadedSearch(const TThreadedSearch&) = delete;
    TThreadedSearch& operator=(const TThreadedSearch&) = delete;

    // Takes the parameters and starts a search over the editor's internal contacts: the found
    // count and the grid are emptied now, the contacts are tested slice by slice on the loop.
    void Resume(std::unique_ptr<TSearchParameters> parameters);
    // Ends a running search; the contacts found so far stay with the editor.
    void Terminate();
    bool Running() const { return rule_ != nullptr; }
    // Tests the contacts left at once, to the end of the search.
    void Search();

    std::unique_ptr<TSearchParameters> Parameters;

    // A slice ends after this many milliseconds, tested every 256 contacts.
    static constexpr uint64_t kSliceMs = 8;

private:
    void postSlice();
    // Tests contacts until `deadline` (ticks); true when the list is done.
    bool runUntil(uint64_t deadline);

    platform::EventLoop& loop_;
    TContactSearchEditor& editor_;
    std::unique_ptr<TContactSearchRule> rule_;
    int next_ = 0;
    uint64_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The items of a comma text: separated by commas; an item not in double quotes also ends at a
// blank or control character; one in double quotes may hold commas and blanks ("" is a quote).
std::vector<std::string> CommaTextItems(std::string_view text);

} // namespace admin
