// The gateway editor's directory pages over its graph: the "Main Directory" page (the internal
// contacts found by the four filters, Delete, Clear, and what the directory imports call: Remove
// All, the duplicate test and the directory devices of a contact) and the "Keyword Fields"
// sub-page of "Directory Keywords". Qt-free; the view shows the working list and the lists of
// captions. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/contact_search.h"

namespace platform {
class PollLoop;
}

namespace admin {

class TCTGatewayEditor;
class TAdminContext;

// The entries the directory grid shows: copies of the found contacts keyed by their extension,
// with the contact reference as second key. Owns its copies.
class TDirectoryWorkingList : public TCustomSearchList {
public:
    ~TDirectoryWorkingList() override { FreeAll(); }
    TContactDetails* Entry(int index) const { return static_cast<TContactDetails*>(GetObject(index)); }
    void Free(int index);
    void FreeAll();
};

// A caption of the keyword-field lists and the contact property (or number kind) it stands for.
struct TKeywordField {
    const char* Caption;
    const char* Property;
};
extern const std::vector<TKeywordField> kKeywordFields;

class TGatewayDirectory final : public TContactSearchEditor {
public:
    TGatewayDirectory(TCTGatewayEditor& editor, TAdminContext& context);
    ~TGatewayDirectory() override;
    TGatewayDirectory(const TGatewayDirectory&) = delete;
    TGatewayDirectory& operator=(const TGatewayDirectory&) = delete;

    // ---- Main Directory ----
    std::string FilterFirstName, FilterDepartment, FilterExtension, FilterKeyword;
    bool ApplyEnabled = false, ClearFilterEnabled = false;
    bool NewEnabled = true, PropertiesEnabled = false, DeleteEnabled = false, ClearEnabled = false,
         ExportEnabled = false, CopyEnabled = false, ImportEnabled = true;
    // Set by the import type choice; read by ContactAlreadyListed.
    bool AllowDuplicates = false;
    TDirectoryWorkingList Entries;
    // The grid's current row (an index of Entries), -1 for none.
    int CurrentRow = -1;
    // Called as the search adds entries (the view refreshes its grid). On the program's loop the
    // search runs in slices after FilterApply returns; without a loop it ends before.
    std::function<void()> OnListed;

    // The page is shown: the keyword fields are read again, the filters emptied and every internal
    // contact listed.
    void ShowMainDirectory();
    // "&Apply" (fromButton) or a refresh after a change: the entries found by the four filters.
    void FilterApply(bool fromButton = false);
    // "C&lear": empties the filters and lists every internal contact.
    void FilterClear();
    // The button states after a filter edit changed (0 first name, 1 department, 2 extension,
    // 3 keyword).
    void FilterEdited(int which);
    // The contact of the current row; nullptr when none.
    TContactDetails* SelectedContact() const;
    // "&Delete" on the current row (`selectedRows` picks the question); true when it was deleted.
    bool DeleteSelected(int selectedRows = 1);
    // "Cl&ear": every contact that may go, LDAP contacts stay; every directory group emptied.
    void ClearDirectory();
    // Before a replacing import; false tells the import to stop. LDAP contacts stay.
    bool RemoveAllDirectoryContacts();
    // The import's duplicate test against the whole internal contact list, not only the found
    // entries: a contact with the same "INTNL" number and the same first and last name.
    bool ContactAlreadyListed(const TContactDetails& contact) const;
    // True (its box shown) when another user forwards to the user.
    bool UserIsForwardDestination(const std::string& userRef) const;
    // The contact's internal numbers become directory devices of the default group (made when
    // missing); numbers it no longer has leave every group.
    void UpdateDirectoryDevices(TContactDetails& contact);
    // The grid's text of the entry under the column heading ("Extension", "First Name", ...).
    static std::string CellText(const TContactDetails& entry, std::string_view heading);
    // The display copy of a contact, as the grid lists it; its number list stays empty.
    static std::unique_ptr<TContactDetails> DisplayEntry(const TContactDetails& contact);
    static const std::vector<std::string>& GridHeadings();

    // ---- Keyword Fields ----
    std::vector<std::string> AvailableFields, DisplayedFields;
    // A move not yet applied (the editor's pending flag, cleared when the change is abandoned).
    bool KeywordFieldsChanged() const;
    void ShowKeywordFields();
    // Moves the captions to the other list ("&gt;" / "&lt;", a double click or a drop).
    void MoveToKeywords(const std::vector<std::string>& captions);
    void MoveToAvailable(const std::vector<std::string>& captions);
    void MoveAllToKeywords() { MoveToKeywords(std::vector<std::string>(AvailableFields)); }
    void MoveAllToAvailable() { MoveToAvailable(std::vector<std::string>(DisplayedFields)); }
    // "&Update": the flags of the listed captions' properties.
    void UpdateKeywordFields();
    // The property names whose flag is "Y" or "y", in property order.
    void LoadKeywordSearchFields();

    // ---- The search's side ----
    const TQDXStaticDetails& SearchedDetails() const override;
    const std::vector<std::string>& KeywordSearchFields() const override { return keywordSearchFields_; }
    int FoundCount() const override { return found_; }
    void SetFoundCount(int count) override { found_ = count; }
    int DirectoryRowCount() const override { return Entries.Count(); }
    void ClearDirectoryGrid() override;
    void AddFoundContact(TContactDetails& contact) override;
    void EnableSearchButtons(bool copy) override;
    // Runs a started search to its end at once.
    void FinishSearch();

private:
    void emptyGroups();
    // Removes the contact's user as Delete does; false when the contact is to stay.
    bool releaseUser(TContactDetails& contact, bool unlinkAgent);
    void setKeywordsChanged(bool changed);
    void log(const std::string& line) const;

    TCTGatewayEditor& editor_;
    TAdminContext& context_;
    std::vector<std::string> keywordSearchFields_;
    int found_ = 0;
    std::unique_ptr<platform::PollLoop> ownLoop_;
    std::unique_ptr<TThreadedSearch> search_;
};

inline constexpr const char* kLDAPContactDelete =
    "You cannot delete this Contact as this is an LDAP Contact.";
inline constexpr const char* kLDAPContactsStay = "You cannot delete LDAP contact(s).";
inline constexpr const char* kContactsDeletedButLDAP =
    "Your contacts have been deleted except LDAP contact(s).";
inline constexpr const char* kRemoveAllDevicesQuestion =
    "Are you sure you want to remove all the directory devices?";

} // namespace admin
