// The contact properties editor ("Contact Properties") of the gateway editor's directory page:
// a working copy of one internal contact, new, copied or existing, checked and merged into the
// gateway graph by "&Update" with its directory devices and its web-directory user record.
// Qt-free controller; nothing is written to the tables before the gateway editor's OK. See
// docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <memory>
#include <string>

#include "admin/config_graphs.h"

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
    std::string Company, RoomName, Section, Location, CostCentre, Department;
    bool WebDirectory = false;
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
    void setItem(const char* property, const char* label, const std::string& text, bool logValue = true);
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

} // namespace admin
