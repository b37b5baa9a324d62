// The comparison of a source record with its directory contact: the update items that make the
// contact agree with the source. Pending actions go online or offline; database-only actions
// are clean-ups of the directory database. See docs/dirsync.md.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "dirsync/external_source.h"
#include "dirsync/synch_record.h"
#include "platform/text.h"
#include "serverlink/trace_log.h"

namespace dirsync {

namespace dir = directory;
using serverlink::TraceFields;

namespace ext {

const TSourceField* TSourceRecord::Field(std::string_view name) const {
    for (const TSourceField& f : Fields)
        if (platform::equalsIgnoreCase(f.Name, name))
            return &f;
    return nullptr;
}

} // namespace ext

namespace {

std::string Cut(std::string text, int32_t size) {
    if (size > 0 && text.size() > static_cast<size_t>(size))
        text.resize(static_cast<size_t>(size));
    return text;
}

std::string Trimmed(std::string_view text) {
    return std::string(platform::trimBlanks(text));
}

// A field that was never set counts as empty.
std::string Plain(const std::string& text) {
    return dir::IsUnset(text) ? std::string() : text;
}

class TComparison {
public:
    explicit TComparison(TSynchRecord& r) : r_(r) {}

    void Run() {
        try {
            if (r_.Mode == srmNew || r_.Mode == srmUpdate)
                compare();
            else if (r_.Mode == srmDelete && r_.DestContact)
                deleteContact();
        } catch (const std::exception& e) {
            note("CompSourceToDest", "", e.what());
        }
    }

private:
    void note(const char* routine, const char* sub, const std::string& message) {
        std::string text = TraceFields({routine});
        if (*sub)
            text += "," + TraceFields({sub});
        text += "," + TraceFields({"DC:" + std::to_string(r_.Step), "Exception:" + message});
        r_.AddExceptionNote(text);
    }

    // Runs a sub-operation; a failure is noted and gives nothing.
    template <class F> void guarded(const char* routine, const char* sub, F f) {
        try {
            f();
        } catch (const std::exception& e) {
            note(routine, sub, e.what());
        }
    }

    static bool takesPart(const dir::TExtSourceMapping& m) {
        return (!m.Source_Property.empty() || !m.Destination_Property.empty()) &&
               (m.Direction_Type == "R" || m.Direction_Type == "B");
    }

    const dir::TContactProperty* destination(const dir::TExtSourceMapping& m) const {
        return r_.Configuration
                   ? r_.Configuration->ContactProperties.FindContactPropertyByName(m.Destination_Property)
                   : nullptr;
    }

    std::string valueOf(const dir::TExtSourceMapping& m, const dir::TContactProperty& p) const {
        const ext::TSourceField* f = r_.SourceRecord ? r_.SourceRecord->Field(m.Source_Property) : nullptr;
        if (!f)
            return Cut(m.Default_Value, p.Property_Size);
        return f->Value.empty() ? std::string() : Cut(f->Value, p.Property_Size);
    }

    const std::string& contactRef() const { return r_.DestContact->Contact_Unique_Ref; }

    bool unstorable(const std::string& property) const {
        if (!r_.SourceRecord)
            return false;
        const auto& names = r_.SourceRecord->Unstorable;
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return platform::equalsIgnoreCase(n, property); });
    }

    void append(std::unique_ptr<dir::TSynchUpdateItem> item) {
        if (!item)
            return;
        if (r_.Mode == srmNew) {
            item->Link = header_;
        } else if (r_.DestContact) {
            switch (item->Kind) {
            case dir::ukItem:
                static_cast<dir::TContactItemUpdates&>(*item).Contact_Unique_Ref = contactRef();
                break;
            case dir::ukNumber:
                static_cast<dir::TContactNumberUpdates&>(*item).Contact_Unique_Ref = contactRef();
                break;
            case dir::ukInfo:
                static_cast<dir::TContactInfoUpdates&>(*item).Contact_Unique_Ref = contactRef();
                break;
            default:
                break;
            }
        }
        r_.PendingActions.push_back(std::move(item));
    }

    const ext::TSourceRule* rule() const { return r_.SourceRecord ? r_.SourceRecord->Rule : nullptr; }
    const dir::TExtSourceRuleHeader* userRule() const {
        const ext::TSourceRule* ru = rule();
        return ru && ru->Kind == ext::TSourceRule::srtUser ? ru->RuleHeader : nullptr;
    }

    void compare() {
        const dir::TExtSourceHeader* h = r_.SourceHeader;
        if (!h || h->Mappings.Count() == 0)
            return;
        if (r_.Mode == srmUpdate && !r_.DestContact)
            return;
        if (r_.Mode == srmNew) {
            auto header = std::make_unique<dir::TContactHeaderUpdates>();
            header->Action = dir::uaAdd;
            header->Contact_Unique_Ref = "";
            if (const dir::TExtSourceRuleHeader* rh = userRule()) {
                std::string type;
                dir::ContactTypeFromFlag(rh->Contact_Type, type);
                header->Contact_Type = type;
                header->Rule_Unique_Ref = rh->Source_Rule_Unique_Ref;
            } else {
                header->Contact_Type = "INTNL";
                header->Rule_Unique_Ref = "DEFRULE??";
            }
            header->User_Unique_Ref = "";
            header->Contact_Category = "";
            header->Source_Unique_Ref = h->Source_Unique_Ref;
            header->Source_Unique_ID = r_.SourceRecord ? r_.SourceRecord->UniqueId : "";
            header_ = header.get();
            r_.PendingActions.push_back(std::move(header));
        }
        for (int i = 0; i < h->Mappings.Count(); ++i) {
            const dir::TExtSourceMapping* m = h->Mappings.GetObjectAt(i);
            if (!m || !takesPart(*m) || unstorable(m->Source_Property))
                continue;
            const std::string table = platform::upperCase(m->Destination_Table);
            if (table == "CONTACT_ITEMS") {
                guarded("CompSourceToDest", "GetContactItemUpdates", [&] { append(itemUpdates(*m)); });
                numberUpdates(*m);
                guarded("CompSourceToDest", "GetContactInfoUpdates", [&] { append(infoUpdates(*m)); });
            } else if (table == "CONTACT_NUMBERS") {
                numberUpdates(*m);
            } else if (table == "CONTACT_INFO") {
                guarded("CompSourceToDest", "GetContactInfoUpdates", [&] { append(infoUpdates(*m)); });
            }
        }
        if (r_.Mode == srmUpdate) {
            if (r_.DeleteObsoleteProperties)
                guarded("DetectObsoletePropertiesSTD", "", [&] { detectObsolete(); });
            guarded("VerifyRuleToDirectoryGroupAssociation", "", [&] { verifyGroups(); });
            guarded("DeleteDuplicateContactNotes", "", [&] { deleteDuplicateNotes(); });
        }
    }

    void numberUpdates(const dir::TExtSourceMapping& m) {
        dir::TContactNumberUpdates* number = nullptr;
        guarded("CompSourceToDest", "GetContactNumberUpdates", [&] {
            std::unique_ptr<dir::TContactNumberUpdates> n = numberUpdate(m);
            number = n.get();
            append(std::move(n));
        });
        if (number)
            guarded("CompSourceToDest", "ProcessDirGroupNumberUpdates", [&] { groupNumberUpdates(*number); });
    }

    // The new value differs in the way that makes an item, and the action it gets.
    bool action(bool existing, const std::string& oldValue, const std::string& newValue, uint8_t& out) const {
        if (r_.Mode == srmNew) {
            out = dir::uaAdd;
            return !newValue.empty();
        }
        if (newValue == oldValue)
            return false;
        if (existing) {
            out = newValue.empty() ? dir::uaDelete : dir::uaUpdate;
            return true;
        }
        out = dir::uaAdd;
        return !newValue.empty();
    }

    std::unique_ptr<dir::TContactItemUpdates> itemUpdates(const dir::TExtSourceMapping& m) {
        const dir::TContactProperty* p = destination(m);
        if (!p)
            return nullptr;
        const dir::TQDXContactItem* existing =
            r_.Mode == srmUpdate ? r_.DestContact->Items.FindByProperty(p->Contact_Property_Ref) : nullptr;
        const std::string oldValue = existing ? Trimmed(existing->Property_Data) : std::string();
        const std::string newValue = valueOf(m, *p);
        uint8_t act = dir::uaNone;
        if (!action(existing != nullptr, oldValue, newValue, act))
            return nullptr;
        auto item = std::make_unique<dir::TContactItemUpdates>();
        item->Contact_Item_Ref = existing ? existing->Contact_Item_Ref : "";
        if (!existing)
            item->Property_Seq = 1;
        item->Contact_Unique_Ref = "";
        item->Contact_Property_Ref = p->Contact_Property_Ref;
        item->Property_Data = newValue;
        item->Action = act;
        return item;
    }

    std::unique_ptr<dir::TContactNumberUpdates> numberUpdate(const dir::TExtSourceMapping& m) {
        const dir::TContactProperty* p = destination(m);
        if (!p || dir::DeviceTypeToIndex(p->Property_Name) == 0)
            return nullptr;
        const bool internal = dir::IsInternalDeviceType(p->Property_Name);
        const dir::TQDXContactNumber* existing = nullptr;
        if (r_.Mode == srmUpdate)
            existing = (internal ? r_.DestContact->InternalNumbers : r_.DestContact->ExternalNumbers)
                           .FindByDeviceType(p->Property_Name);
        const std::string oldValue = existing ? Trimmed(existing->Device_Number) : std::string();
        std::string newValue = valueOf(m, *p);
        if (internal) {
            if (r_.InternalNumberFormatA && !newValue.empty()) {
                const size_t x = platform::upperCase(newValue).find('X');
                if (x != std::string::npos)
                    newValue = newValue.substr(x + 1);
            }
            const int32_t max = r_.Configuration ? r_.Configuration->MaxIntDeviceDigitSize : -1;
            if (max >= 0 && newValue.size() > static_cast<size_t>(max))
                newValue.resize(static_cast<size_t>(max));
        }
        uint8_t act = dir::uaNone;
        if (!action(existing != nullptr, oldValue, newValue, act))
            return nullptr;
        auto n = std::make_unique<dir::TContactNumberUpdates>();
        n->Number_Unique_Ref = existing ? existing->Number_Unique_Ref : "";
        n->Contact_Unique_Ref = "";
        n->Device_Type = Cut(p->Property_Name, 5);
        n->Device_Number = Cut(newValue, 40);
        n->DataSourceType = "";
        n->Action = act;
        return n;
    }

    void groupNumberUpdates(dir::TContactNumberUpdates& number) {
        if (!dir::IsInternalDeviceType(Plain(number.Device_Type)))
            return;
        if (number.Action == dir::uaAdd) {
            if (const dir::TExtSourceRuleHeader* rh = userRule()) {
                for (int i = 0; i < rh->RuleGroups.Count(); ++i) {
                    const dir::TExtSourceRuleGroup* g = rh->RuleGroups.GetObjectAt(i);
                    if (!g)
                        continue;
                    r_.PendingActions.push_back(
                        groupNumber(number, g->Directory_Group_Unique_Ref, rh->BLF_Ind));
                }
            } else if (r_.Configuration) {
                if (const dir::TQDXDirectoryGroupDetails* g =
                        r_.Configuration->DirectoryGroups.FindByName("DEFAULT"))
                    r_.PendingActions.push_back(groupNumber(number, g->Directory_Group_Unique_Ref, "N"));
            }
        } else if (number.Action == dir::uaDelete) {
            auto d = std::make_unique<dir::TDirGroupNumberUpdates>();
            d->Action = dir::uaDelete;
            d->DeleteAll = true;
            d->Number_Unique_Ref = number.Number_Unique_Ref;
            r_.DBOnlyActions.push_back(std::move(d));
        }
    }

    static std::unique_ptr<dir::TDirGroupNumberUpdates>
    groupNumber(dir::TContactNumberUpdates& number, const std::string& group, const std::string& blf) {
        auto g = std::make_unique<dir::TDirGroupNumberUpdates>();
        g->Action = dir::uaAdd;
        g->Link = &number;
        g->Directory_Group_Number_Ref = "";
        g->Number_Unique_Ref = number.Number_Unique_Ref.empty() || dir::IsUnset(number.Number_Unique_Ref)
                                   ? std::string()
                                   : number.Number_Unique_Ref;
        g->Directory_Group_Unique_Ref = group;
        g->BLF = blf;
        return g;
    }

    // The information item of this record, when one is listed.
    dir::TContactInfoUpdates* listedInfo() const {
        for (auto& item : r_.PendingActions)
            if (item->Kind == dir::ukInfo)
                return static_cast<dir::TContactInfoUpdates*>(item.get());
        return nullptr;
    }

    const dir::TQDXContactInfo* lastInfo() const {
        const dir::TQDXContactInfoList& l = r_.DestContact->Information;
        return l.Count() > 0 ? l.Item(l.Count() - 1) : nullptr;
    }

    std::unique_ptr<dir::TContactInfoUpdates> infoUpdates(const dir::TExtSourceMapping& m) {
        const dir::TContactProperty* p = destination(m);
        if (!p)
            return nullptr;
        const bool notes = p->Property_Name == "NOTES";
        if (!notes && p->Property_Name != "ABSENT_MESSAGE")
            return nullptr;
        const std::string newValue = valueOf(m, *p);
        dir::TContactInfoUpdates* listed = listedInfo();
        std::unique_ptr<dir::TContactInfoUpdates> created;
        auto field = [&](dir::TContactInfoUpdates& i) -> std::string& {
            return notes ? i.Information : i.Absent_Message;
        };
        if (r_.Mode == srmNew) {
            if (newValue.empty())
                return nullptr;
            if (!listed) {
                created = std::make_unique<dir::TContactInfoUpdates>();
                created->Info_Unique_Ref = "";
                created->Contact_Unique_Ref = "";
                listed = created.get();
            }
            field(*listed) = newValue;
            listed->Action = dir::uaAdd;
            return created;
        }
        const dir::TQDXContactInfo* row = lastInfo();
        const std::string oldValue = row ? (notes ? row->Information : row->Absent_Message) : std::string();
        if (newValue == oldValue)
            return nullptr;
        if (!listed) {
            created = std::make_unique<dir::TContactInfoUpdates>();
            created->Contact_Unique_Ref = contactRef();
            if (row) {
                created->Info_Unique_Ref = row->Info_Unique_Ref;
                created->Information = row->Information;
                created->Absent_Message = row->Absent_Message;
            } else {
                created->Info_Unique_Ref = "";
            }
            listed = created.get();
        }
        field(*listed) = newValue;
        if (Plain(listed->Information).empty() && Plain(listed->Absent_Message).empty())
            listed->Action = dir::uaDelete;
        else
            listed->Action = Plain(listed->Info_Unique_Ref).empty() ? dir::uaAdd : dir::uaUpdate;
        return created;
    }

    bool fed(const std::string& propertyName) const {
        const dir::TExtSourceHeader* h = r_.SourceHeader;
        for (int i = 0; i < h->Mappings.Count(); ++i)
            if (const dir::TExtSourceMapping* m = h->Mappings.GetObjectAt(i);
                m && platform::equalsIgnoreCase(m->Destination_Property, propertyName))
                return true;
        return false;
    }

    std::string propertyName(const std::string& ref) const {
        if (!r_.Configuration)
            return {};
        const dir::TContactProperty* p = r_.Configuration->ContactProperties.ByKey(ref);
        return p ? p->Property_Name : std::string();
    }

    void detectObsolete() {
        const dir::TQDXContactHeader& c = *r_.DestContact;
        for (int i = 0; i < c.Items.Count(); ++i) {
            const dir::TQDXContactItem* it = c.Items.Item(i);
            const std::string name = propertyName(it->Contact_Property_Ref);
            if (name.empty() || fed(name))
                continue;
            auto d = std::make_unique<dir::TContactItemUpdates>();
            d->Action = dir::uaDelete;
            d->Contact_Item_Ref = it->Contact_Item_Ref;
            d->Contact_Unique_Ref = it->Contact_Unique_Ref;
            d->Contact_Property_Ref = it->Contact_Property_Ref;
            d->Property_Data = it->Property_Data;
            r_.PendingActions.push_back(std::move(d));
        }
        for (const dir::TQDXContactNumberList* list : {&c.InternalNumbers, &c.ExternalNumbers}) {
            for (int i = 0; i < list->Count(); ++i) {
                const dir::TQDXContactNumber* n = list->Item(i);
                if (fed(n->Device_Type))
                    continue;
                auto d = std::make_unique<dir::TContactNumberUpdates>();
                d->Action = dir::uaDelete;
                d->Number_Unique_Ref = n->Number_Unique_Ref;
                d->Contact_Unique_Ref = n->Contact_Unique_Ref;
                d->Device_Type = n->Device_Type;
                d->Device_Number = n->Device_Number;
                dir::TContactNumberUpdates& raw = *d;
                r_.PendingActions.push_back(std::move(d));
                if (list == &c.InternalNumbers)
                    groupNumberUpdates(raw);
            }
        }
        obsoleteInfo("NOTES", true);
        obsoleteInfo("ABSENT_MESSAGE", false);
    }

    // The information field of `name` that no mapping feeds any more is emptied.
    void obsoleteInfo(const char* name, bool notes) {
        const dir::TQDXContactInfo* row = lastInfo();
        if (fed(name) || !row)
            return;
        dir::TContactInfoUpdates* listed = listedInfo();
        std::unique_ptr<dir::TContactInfoUpdates> created;
        if (!listed) {
            created = std::make_unique<dir::TContactInfoUpdates>();
            created->Info_Unique_Ref = row->Info_Unique_Ref;
            created->Contact_Unique_Ref = row->Contact_Unique_Ref;
            created->Information = row->Information;
            created->Absent_Message = row->Absent_Message;
            listed = created.get();
        }
        std::string& cleared = notes ? listed->Information : listed->Absent_Message;
        const std::string& kept = notes ? listed->Absent_Message : listed->Information;
        if (Plain(kept).empty()) {
            listed->Action = dir::uaDelete;
        } else if (!Plain(cleared).empty()) {
            cleared = "";
            listed->Action = dir::uaUpdate;
        } else {
            return; // a new item is dropped; a listed one stays as it was
        }
        if (created)
            r_.PendingActions.push_back(std::move(created));
    }

    void verifyGroups() {
        const dir::TExtSourceRuleHeader* rh = userRule();
        if (!rh)
            return;
        const dir::TQDXContactNumberList& numbers = r_.DestContact->InternalNumbers;
        for (int i = 0; i < numbers.Count(); ++i) {
            const dir::TQDXContactNumber* n = numbers.Item(i);
            for (int g = 0; g < n->GroupNumbers.Count(); ++g) {
                const dir::TQDXDirectoryGroupNumber* gn = n->GroupNumbers.Item(g);
                const dir::TExtSourceRuleGroup* rg = rh->RuleGroups.FindObject(
                    dir::PaddedRef(rh->Source_Unique_Ref) + dir::PaddedRef(rh->Source_Rule_Unique_Ref) +
                    dir::PaddedRef(gn->Directory_Group_Unique_Ref));
                if (rg && gn->BLF == rh->BLF_Ind)
                    continue;
                auto u = std::make_unique<dir::TDirGroupNumberUpdates>();
                u->Action = rg ? dir::uaUpdate : dir::uaDelete;
                u->Directory_Group_Number_Ref = gn->Directory_Group_Number_Ref;
                u->Number_Unique_Ref = gn->Number_Unique_Ref;
                u->Directory_Group_Unique_Ref = gn->Directory_Group_Unique_Ref;
                if (rg)
                    u->BLF = rh->BLF_Ind;
                r_.PendingActions.push_back(std::move(u));
            }
            for (int g = 0; g < rh->RuleGroups.Count(); ++g) {
                const dir::TExtSourceRuleGroup* rg = rh->RuleGroups.GetObjectAt(g);
                if (!rg || n->GroupNumbers.FindByGroup(rg->Directory_Group_Unique_Ref))
                    continue;
                auto u = std::make_unique<dir::TDirGroupNumberUpdates>();
                u->Action = dir::uaAdd;
                u->Directory_Group_Number_Ref = "";
                u->Number_Unique_Ref = n->Number_Unique_Ref;
                u->Directory_Group_Unique_Ref = rg->Directory_Group_Unique_Ref;
                u->BLF = rh->BLF_Ind;
                r_.PendingActions.push_back(std::move(u));
            }
        }
    }

    void deleteDuplicateNotes() {
        const dir::TQDXContactInfoList& l = r_.DestContact->Information;
        for (int i = 0; i + 1 < l.Count(); ++i) {
            const dir::TQDXContactInfo* row = l.Item(i);
            auto d = std::make_unique<dir::TContactInfoUpdates>();
            d->Action = dir::uaDelete;
            d->Info_Unique_Ref = row->Info_Unique_Ref;
            d->Contact_Unique_Ref = row->Contact_Unique_Ref;
            d->Absent_Message = row->Absent_Message;
            d->Information = row->Information;
            r_.PendingActions.push_back(std::move(d));
        }
    }

    void deleteContact() {
        const dir::TQDXContactHeader& c = *r_.DestContact;
        auto header = std::make_unique<dir::TContactHeaderUpdates>();
        header->Action = dir::uaDelete;
        header->Contact_Unique_Ref = c.Contact_Unique_Ref;
        header->Source_Unique_Ref = c.Source_Unique_Ref;
        header->Source_Unique_ID = c.Source_Unique_ID;
        r_.PendingActions.push_back(std::move(header));
        auto items = std::make_unique<dir::TContactItemUpdates>();
        items->Action = dir::uaDelete;
        items->DeleteAll = true;
        items->Contact_Unique_Ref = c.Contact_Unique_Ref;
        r_.DBOnlyActions.push_back(std::move(items));
        auto numbers = std::make_unique<dir::TContactNumberUpdates>();
        numbers->Action = dir::uaDelete;
        numbers->DeleteAll = true;
        numbers->Contact_Unique_Ref = c.Contact_Unique_Ref;
        r_.DBOnlyActions.push_back(std::move(numbers));
        for (int i = 0; i < c.InternalNumbers.Count(); ++i) {
            const dir::TQDXContactNumber* n = c.InternalNumbers.Item(i);
            if (n->GroupNumbers.Count() == 0)
                continue;
            auto g = std::make_unique<dir::TDirGroupNumberUpdates>();
            g->Action = dir::uaDelete;
            g->DeleteAll = true;
            g->Number_Unique_Ref = n->Number_Unique_Ref;
            r_.DBOnlyActions.push_back(std::move(g));
        }
        auto info = std::make_unique<dir::TContactInfoUpdates>();
        info->Action = dir::uaDelete;
        info->DeleteAll = true;
        info->Contact_Unique_Ref = c.Contact_Unique_Ref;
        r_.DBOnlyActions.push_back(std::move(info));
    }

    TSynchRecord& r_;
    dir::TContactHeaderUpdates* header_ = nullptr;
};

} // namespace

void TSynchRecord::Process() {
    if (Type != srtSourceToDest)
        return;
    TComparison(*this).Run();
    if (Mode == srmNew && PendingActions.size() == 1 && DBOnlyActions.empty())
        PendingActions.clear();
}

void TSynchRecord::ClearActions() {
    for (directory::TUpdateItems* l :
         {&PendingActions, &DBOnlyActions, &ProcessActions, &FailureActions, &CommitActions})
        l->clear();
    ExceptionNotes.clear();
}

std::string TSynchRecord::ExceptionNotesText() const {
    std::string text = "[";
    for (size_t i = 0; i < ExceptionNotes.size(); ++i)
        text += "Exp" + std::to_string(i) + ":" + ExceptionNotes[i] + ",";
    return text + "]";
}

} // namespace dirsync
