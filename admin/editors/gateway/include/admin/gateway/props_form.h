// The contact properties editor ("Contact Properties") of the gateway editor's directory page:
// a working copy of one internal contact, new, copied or existing, checked and merged into the
// gateway graph by "&Update" with its directory devices and its web-directory user record.
// Qt-free controller; nothing is written to the tables before the gateway editor's OK. See
// docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/config_graphs.h"

namespace admin {

class TAdminContext;
class TCTGatewayEditor;
class TGatewayDirectory;

// The fields of the form as typed.
struct TContactFields {
    std::string Title, Initials, FirstName, MiddleName, LastName, Email;
    std::string Address[4];
    std::string PostCode;
    std::string UserField[3];
    std::string WindowsLogin, PIN;
    std::string Extension, Business, Business2, Home, Fax, Mobile, Pager, PickupExtension;
    // The texts of the job title and department lists: typed for a console contact, the entry
    // chosen for a web directory contact.
    std::string Company, RoomName, JobTitle, Section, Location, CostCentre, Department;
    bool WebDirectory = false;
};

// A selection list of the form: entry 0 ("None", "Default Icon Set") has no object.
template <class T> struct TPropsChoices {
    std::vector<std::string> Texts;
    std::vector<const T*> Objects;
    int Selected = -1;
    // The object of the entry chosen; nullptr for entry 0 or no choice.
    const T* Chosen() const {
        return Selected > 0 && Selected < static_cast<int>(Objects.size()) ? Objects[size_t(Selected)]
                                                                           : nullptr;
    }
    void Clear() {
        Texts.clear();
        Objects.clear();
        Selected = -1;
    }
    void Add(std::string text, const T* object) {
        Texts.push_back(std::move(text));
        Objects.push_back(object);
    }
};

class TPropsEditor {
public:
    static constexpr int kUserKind = 0, kContactKind = 11, kNumberKind = 12, kInfoKind = 19, kItemKind = 22;

    TPropsEditor(TCTGatewayEditor& gateway, TGatewayDirectory& directory, TAdminContext& context);
    ~TPropsEditor();
    TPropsEditor(const TPropsEditor&) = delete;
    TPropsEditor& operator=(const TPropsEditor&) = delete;

    // copyOrNew with an empty reference: a new contact; with a reference: a copy of it; not
    // copyOrNew: the contact itself. False when a reference could not be had or the contact is
    // not there.
    bool ShowContact(bool copyOrNew, const std::string& contactRef);
    // "&New": as a new contact, the stored flag kept.
    bool New();
    // A field changed.
    void Edited();
    // The checks of "&Update" in their order; false (its box shown, FocusControl set) at the first.
    bool ValidateDetails();
    // "&Update": true when the contact was stored.
    bool Update();
    // "&Close": true when the editor may close.
    bool Close();

    TContactFields Fields;
    // The working copy; its lists are what the sub-dialogs change.
    TContactDetails* Working() const { return work_.get(); }
    std::string CurrentRef() const { return work_ ? work_->ContactRef : std::string(); }
    bool ChangesPending = false, UpdateEnabled = false, NewEnabled = true;
    // True once an Update stored a contact while the editor was open.
    bool Stored = false;
    // The field a check refused ("" none).
    std::string FocusControl;

    // The selection lists, filled from the working copy and the graph's directory structure.
    TPropsChoices<TDirectoryDepartment> Departments;
    TPropsChoices<TDirectoryJobTitle> JobTitles;
    TPropsChoices<TDirectoryIconSet> IconSets;
    TPropsChoices<TDirectoryRegion> Regions;
    void FillSelectionLists();
    // After the alternate departments changed: those are no longer offered as the main
    // department; the department chosen before is chosen again, else "None".
    void RefillDepartments();
    // The category buttons: the department's "Alternates..." follows them.
    void CategoryChosen(bool webDirectory);
    // A department list entry was chosen.
    void DepartmentChosen(int index);
    bool DeptAlternatesEnabled = false;

    // The directory source of a contact that came from one (nullptr otherwise or when the graph
    // does not hold it), and whether it maps a destination property.
    const TLDAPScheduler* Source() const;
    bool SourceMaps(std::string_view destination) const;
    // From the source's mappings: the controls shown read-only, by name ("txtFirstName", ...,
    // "cmbJobTitle", "cmbMainDept"); Update hidden for a contact whose source is not there.
    std::set<std::string> ReadOnlyFields;
    bool UpdateVisible = true, KeywordEditEnabled = true;
    // The Extension field's limit: the configured longest internal number, never shorter than
    // the extension the contact has, so showing it cuts nothing.
    int ExtensionLimit = 0;
    // FIRST_NAME, MIDDLE_NAME and LAST_NAME of the contact, trimmed and joined by single blanks.
    std::string BuildFullName(const TContactDetails& contact) const;

    // For the sub-dialogs (props_dialogs.h): the gateway graph, new references, the operation
    // log, and the changes-pending flag their Update sets.
    TQDXStaticDetails& Graph() const;
    std::string NewReference(int kind) const { return newRef(kind); }
    void Log(const std::string& line) const { log(line); }
    void SubDialogApplied() { Edited(); }

private:
    bool prepareNew();
    void loadFields(const TContactDetails& c);
    std::unique_ptr<TContactDetails> clone(const TContactDetails& source) const;
    std::unique_ptr<TContactDetails> copyWithNewRefs(const TContactDetails& source);
    void updateObject();
    enum class ItemLog { Value, LabelOnly, None };
    void setItem(const char* property, const char* label, const std::string& text,
                 ItemLog how = ItemLog::Value, bool always = false);
    void emptyItem(const char* property);
    void updateStructureItems();
    void applySourceMappings();
    void fillDepartments(const std::string& deptRef);
    void setNumber(const char* kind, const char* label, const std::string& text, bool trimNew);
    void setListFields(TContactDetails& c) const;
    std::string itemValue(const TContactDetails& c, const char* property) const;
    std::string newRef(int kind) const;
    void log(const std::string& line) const;

    TCTGatewayEditor& gateway_;
    TGatewayDirectory& directory_;
    TAdminContext& context_;
    std::unique_ptr<TContactDetails> work_;
    std::unique_ptr<TQDXAgentDetails> heldUser_;
    bool copy_ = false;
};

inline constexpr const char* kContactDuplicateQuestion =
    "A Contact already exists with this Main Extension, First Name and Last Name. \n\rAre you sure you want "
    "to continue?";
inline constexpr const char* kContactAgentFailed = "Unable to Add Agent for this contact.";
inline constexpr const char* kContactBranchMissing =
    "The branch of the contact's department was not found: the contact was stored without a region.";

} // namespace admin
