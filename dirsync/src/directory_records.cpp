#include "dirsync/directory_records.h"

#include <limits>
#include <set>
#include <string_view>

#include "platform/text.h"

namespace dirsync::directory {

namespace db = platform::db;

std::string TFieldSource::Text(std::string_view column, size_t width, bool trimmed, bool upper) const {
    std::string s = Field(column).asText();
    if (width != 0 && s.size() > width)
        s.resize(width);
    if (trimmed)
        s = std::string(platform::trim(s));
    if (upper)
        s = platform::upperCase(s);
    return s;
}

int32_t TFieldSource::Integer(std::string_view column) const {
    const int64_t n = Field(column).asInteger();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw db::DbError("22003", "the value of " + std::string(column) + " is out of range");
    return static_cast<int32_t>(n);
}

std::string PaddedRef(std::string_view ref) {
    std::string s(ref);
    if (s.size() < 9)
        s.append(9 - s.size(), ' ');
    return s;
}

// --- look-ups ---

TExtSourceMapping* TExtSourceMappingList::FindByDestinationProperty(std::string_view name) const {
    const std::string upper = platform::upperCase(name);
    for (int i = 0; i < Count(); ++i)
        if (TExtSourceMapping* m = GetObjectAt(i); m && m->Destination_Property == upper)
            return m;
    return nullptr;
}

TContactProperty* TContactPropertyList::FindContactPropertyByName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Property_Name == name)
            return Item(i);
    return nullptr;
}

TQDXDirectoryGroupDetails* TQDXDirectoryGroupList::FindByName(std::string_view upperName) const {
    for (int i = 0; i < Count(); ++i)
        if (platform::upperCase(Item(i)->Directory_Group_Name) == upperName)
            return Item(i);
    return nullptr;
}

TExtSourceHeader* TStaticConfigDetails::FindSourceByDescription(std::string_view text) const {
    for (int i = 0; i < Sources.Count(); ++i)
        if (TExtSourceHeader* h = Sources.GetObjectAt(i);
            h && platform::upperCase(h->Source_Description) == text)
            return h;
    return nullptr;
}

TQDXDirectoryGroupNumber* TQDXDirectoryGroupNumberList::FindByGroup(std::string_view groupRef) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Directory_Group_Unique_Ref == groupRef)
            return Item(i);
    return nullptr;
}

TQDXContactItem* TQDXContactItemsList::FindByProperty(std::string_view propertyRef) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Contact_Property_Ref == propertyRef)
            return Item(i);
    return nullptr;
}

TQDXContactNumber* TQDXContactNumberList::FindByDeviceType(std::string_view deviceType) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Device_Type == deviceType)
            return Item(i);
    return nullptr;
}

// --- builders ---

std::unique_ptr<TExtSourceHeader> BuildExtSourceHeader(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceHeader>();
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Source_Description = f.Text("Source_Description", 50);
    r->Source_Data_Access = f.Text("Source_Data_Access", 1);
    r->Source_Active = f.Text("Source_Active", 1);
    return r;
}

std::unique_ptr<TExtSourceProperty> BuildExtSourceProperty(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceProperty>();
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Property_Name = f.Text("Property_Name", 50, true, true);
    r->Property_Data = f.Text("Property_Data", 255, true);
    return r;
}

std::unique_ptr<TExtSourceMapping> BuildExtSourceMapping(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceMapping>();
    r->Source_Mapping_Unique_Ref = f.Text("Source_Mapping_Unique_Ref", 9);
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Source_Mapping_Description = f.Text("Source_Mapping_Description", 50, true);
    r->Source_Table = f.Text("Source_Table", 50, true, true);
    r->Source_Property = f.Text("Source_Property", 50, true, true);
    r->Destination_Table = f.Text("Destination_Table", 50, true, true);
    r->Destination_Property = f.Text("Destination_Property", 50, true, true);
    r->Default_Value = f.Text("Default_Value", 255, true);
    r->Direction_Type = f.Text("Direction_Type", 1);
    return r;
}

std::unique_ptr<TExtSourceRuleHeader> BuildExtSourceRuleHeader(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceRuleHeader>();
    r->Source_Rule_Unique_Ref = f.Text("Source_Rule_Unique_Ref", 9);
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Rule_Name = f.Text("Rule_Name", 50, true);
    r->Contact_Type = f.Text("Contact_Type", 1);
    r->BLF_Ind = f.Text("BLF_Ind", 1);
    return r;
}

std::unique_ptr<TExtSourceRuleItem> BuildExtSourceRuleItem(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceRuleItem>();
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Source_Rule_Unique_Ref = f.Text("Source_Rule_Unique_Ref", 9);
    r->Rule_Seq = f.Integer("Rule_Seq");
    r->Property_Name = f.Text("Property_Name", 50, true);
    r->Property_Value = f.Text("Property_Value", 255, true);
    r->Rule_Operator = f.Text("Rule_Operator", 5, true);
    return r;
}

std::unique_ptr<TExtSourceRuleGroup> BuildExtSourceRuleGroup(const TFieldSource& f) {
    auto r = std::make_unique<TExtSourceRuleGroup>();
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Source_Rule_Unique_Ref = f.Text("Source_Rule_Unique_Ref", 9);
    r->Directory_Group_Unique_Ref = f.Text("Directory_Group_Unique_Ref", 9);
    return r;
}

std::unique_ptr<TContactProperty> BuildContactProperty(const TFieldSource& f) {
    auto r = std::make_unique<TContactProperty>();
    r->Contact_Property_Ref = f.Text("Contact_Property_Ref", 9);
    r->Property_Name = f.Text("Property_Name", 40, true, true);
    r->Property_Size = f.Integer("Property_Size");
    r->Keyword_Search_Ind = f.Text("Keyword_Search_Ind", 1);
    r->Permanent_Ind = f.Text("Permanent_Ind", 1);
    return r;
}

std::unique_ptr<TQDXDirectoryGroupDetails> BuildDirectoryGroup(const TFieldSource& f) {
    auto r = std::make_unique<TQDXDirectoryGroupDetails>();
    r->Directory_Group_Unique_Ref = f.Text("Directory_Group_Unique_Ref", 9, true);
    r->Directory_Group_Name = f.Text("Directory_Group_Name", 30, true);
    r->Directory_Group_Description = f.Text("Directory_Group_Description", 50, true);
    return r;
}

std::unique_ptr<TQDXContactHeader> BuildContactHeader(const TFieldSource& f, bool trimUniqueId,
                                                      bool withRule) {
    auto r = std::make_unique<TQDXContactHeader>();
    r->Contact_Unique_Ref = f.Text("Contact_Unique_Ref", 9);
    r->Internal = f.Field("Contact_Type").asText() == "INTNL";
    r->User_Unique_Ref = f.Text("User_Unique_Ref", 9);
    r->Contact_Category = f.Text("Contact_Category", 5);
    r->Source_Unique_Ref = f.Text("Source_Unique_Ref", 9);
    r->Source_Unique_ID = f.Text("Source_Unique_ID", 255, trimUniqueId);
    if (withRule)
        r->Rule_Unique_Ref = f.Text("Rule_Unique_Ref", 9);
    return r;
}

std::unique_ptr<TQDXContactItem> BuildContactItem(const TFieldSource& f) {
    auto r = std::make_unique<TQDXContactItem>();
    r->Contact_Item_Ref = f.Text("Contact_Item_Ref", 9);
    r->Contact_Unique_Ref = f.Text("Contact_Unique_Ref", 9);
    r->Contact_Property_Ref = f.Text("Contact_Property_Ref", 9);
    r->Property_Data = f.Text("Property_Data", 50, true);
    r->Property_Seq = f.Integer("Property_Seq");
    return r;
}

std::unique_ptr<TQDXContactNumber> BuildContactNumber(const TFieldSource& f) {
    auto r = std::make_unique<TQDXContactNumber>();
    r->Contact_Unique_Ref = f.Text("Contact_Unique_Ref", 9);
    r->Number_Unique_Ref = f.Text("Number_Unique_Ref", 9);
    r->Device_Type = f.Text("Device_Type", 5);
    r->Device_Number = f.Text("Device_Number", 40, true);
    return r;
}

std::unique_ptr<TQDXContactInfo> BuildContactInfo(const TFieldSource& f) {
    auto r = std::make_unique<TQDXContactInfo>();
    r->Info_Unique_Ref = f.Text("Info_Unique_Ref", 9);
    r->Contact_Unique_Ref = f.Text("Contact_Unique_Ref", 9);
    r->Absent_Message = f.Text("Absent_Message", 255, true);
    r->Information = f.Text("Information", 255, true);
    return r;
}

std::unique_ptr<TQDXDirectoryGroupNumber> BuildDirGroupNumber(const TFieldSource& f) {
    auto r = std::make_unique<TQDXDirectoryGroupNumber>();
    r->Directory_Group_Number_Ref = f.Text("Directory_Group_Number_Ref", 9);
    r->Number_Unique_Ref = f.Text("Number_Unique_Ref", 9);
    r->Directory_Group_Unique_Ref = f.Text("Directory_Group_Unique_Ref", 9);
    r->BLF = f.Text("BLF", 1);
    return r;
}

// --- conversions ---

int DeviceTypeToIndex(std::string_view t) {
    static constexpr std::string_view kTypes[] = {"INTNL", "HOME",  "MOBLE", "BUSN1", "BUSN2", "FAX",
                                                  "PAGER", "INTN2", "INTN3", "INTN4", "INTNA"};
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (t == kTypes[i])
            return static_cast<int>(i) + 1;
    return 0;
}

int ContactTypeToIndex(std::string_view t) {
    return t == "INTNL" ? 1 : t == "EXTNL" ? 2 : t == "CMNGR" ? 3 : 0;
}

void ContactTypeFromFlag(std::string_view flag, std::string& result) {
    if (flag == "I")
        result = "INTNL";
    else if (flag == "E")
        result = "EXTNL";
}

bool IsInternalDeviceType(std::string_view t) {
    return t == "INTNL" || t == "INTN2" || t == "INTN3" || t == "INTN4" || t == "INTNA";
}

std::string QuoteSQLText(std::string_view text) {
    return IsUnset(text) ? std::string() : std::string(text);
}

int64_t SQLIntValue(int32_t n) {
    return n == -1 ? 0 : n;
}

// --- update items ---

std::vector<std::pair<const char*, db::Value>> TSynchUpdateItem::setValues() const {
    std::vector<std::pair<const char*, db::Value>> out;
    for (const Field& f : UpdateFields()) {
        if (f.value ? IsUnset(*f.value) : f.number == -1)
            continue;
        out.emplace_back(f.column, f.value ? db::Value(f.quoted ? QuoteSQLText(*f.value) : *f.value)
                                           : db::Value(f.number));
    }
    return out;
}

std::optional<TSQLStatement>
TSynchUpdateItem::BuildUpdatesSQL(const std::vector<const TSynchUpdateItem*>& items) {
    if (items.empty())
        return std::nullopt;
    const TSynchUpdateItem& first = *items.front();
    std::vector<std::pair<const char*, db::Value>> model = first.setValues();
    if (model.empty())
        return std::nullopt;
    TSQLStatement s;
    std::set<std::string> keys;
    std::string rows;
    for (const TSynchUpdateItem* item : items) {
        if (item->Action != uaUpdate || item->Kind != first.Kind || !keys.insert(item->KeyValue()).second)
            return std::nullopt;
        std::vector<std::pair<const char*, db::Value>> values = item->setValues();
        if (values.size() != model.size())
            return std::nullopt;
        rows += rows.empty() ? "(" : ", (";
        for (size_t i = 0; i < values.size(); ++i) {
            if (std::string_view(values[i].first) != model[i].first ||
                values[i].second.kind() != model[i].second.kind())
                return std::nullopt;
            rows += "?, ";
            s.Params.push_back(std::move(values[i].second));
        }
        rows += "?)";
        s.Params.emplace_back(item->KeyValue());
    }
    std::string set, names;
    for (const auto& [column, value] : model) {
        set += std::string(set.empty() ? "" : ", ") + column + " = v." + column;
        names += std::string(column) + ", ";
    }
    s.Text = std::string("UPDATE ") + first.Table() + " SET " + set + " FROM (VALUES " + rows + ") AS v (" +
             names + "Row_Key) WHERE " + first.Table() + "." + first.KeyColumn() + " = v.Row_Key";
    return s;
}

std::optional<TSQLStatement> TSynchUpdateItem::BuildSQL() const {
    switch (Action) {
    case uaAdd: {
        TSQLStatement s;
        s.Text = InsertInto() + " VALUES (";
        for (size_t i = 0; i < InsertColumns(); ++i)
            s.Text += i == 0 ? "?" : ", ?";
        s.Text += ")";
        s.Params = InsertRow();
        return s;
    }
    case uaUpdate: {
        TSQLStatement s;
        std::string list;
        for (auto& [column, value] : setValues()) {
            list += std::string(list.empty() ? "" : ", ") + column + " = ?";
            s.Params.push_back(std::move(value));
        }
        if (list.empty())
            return std::nullopt;
        s.Text = std::string("UPDATE ") + Table() + " SET " + list + " WHERE " + KeyColumn() + " = ?";
        s.Params.emplace_back(KeyValue());
        return s;
    }
    case uaDelete:
        return DeleteSQL();
    default:
        return std::nullopt;
    }
}

TSQLStatement TSynchUpdateItem::DeleteSQL() const {
    return {std::string("DELETE FROM ") + Table() + " WHERE " + KeyColumn() + " = ?", {KeyValue()}};
}

namespace {
// The delete of one row by its own reference, or of all rows of the contact.
TSQLStatement ContactDelete(const char* table, bool all, const char* keyColumn, const std::string& key,
                            const std::string& contact) {
    return all ? TSQLStatement{std::string("DELETE FROM ") + table + " WHERE Contact_Unique_Ref = ?",
                               {contact}}
               : TSQLStatement{std::string("DELETE FROM ") + table + " WHERE " + keyColumn + " = ?", {key}};
}
} // namespace

std::string TContactHeaderUpdates::InsertInto() const {
    return "INSERT INTO CONTACT_HEADER (Contact_Unique_Ref, Contact_Type, User_Unique_Ref, Contact_Category, "
           "Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref)";
}

std::vector<db::Value> TContactHeaderUpdates::InsertRow() const {
    return {Contact_Unique_Ref, Contact_Type,      User_Unique_Ref,
            Contact_Category,   Source_Unique_Ref, QuoteSQLText(Source_Unique_ID),
            Rule_Unique_Ref};
}

std::vector<TSynchUpdateItem::Field> TContactHeaderUpdates::UpdateFields() const {
    return {
        {"Contact_Unique_Ref", &Contact_Unique_Ref, false}, {"Contact_Type", &Contact_Type, false},
        {"User_Unique_Ref", &User_Unique_Ref, false},       {"Contact_Category", &Contact_Category, false},
        {"Source_Unique_Ref", &Source_Unique_Ref, false},   {"Source_Unique_ID", &Source_Unique_ID, true},
        {"Rule_Unique_Ref", &Rule_Unique_Ref, false}};
}

std::string TContactItemUpdates::InsertInto() const {
    return "INSERT INTO CONTACT_ITEMS (Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, "
           "Property_Data, Property_Seq)";
}

std::vector<db::Value> TContactItemUpdates::InsertRow() const {
    return {Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, QuoteSQLText(Property_Data),
            SQLIntValue(Property_Seq)};
}

std::vector<TSynchUpdateItem::Field> TContactItemUpdates::UpdateFields() const {
    return {{"Contact_Unique_Ref", &Contact_Unique_Ref, false},
            {"Contact_Property_Ref", &Contact_Property_Ref, false},
            {"Property_Data", &Property_Data, true},
            {"Property_Seq", nullptr, false, Property_Seq}};
}

TSQLStatement TContactItemUpdates::DeleteSQL() const {
    return ContactDelete(Table(), DeleteAll, KeyColumn(), Contact_Item_Ref, Contact_Unique_Ref);
}

std::string TContactNumberUpdates::InsertInto() const {
    return "INSERT INTO CONTACT_NUMBERS (Number_Unique_Ref, Contact_Unique_Ref, Device_Type, Device_Number, "
           "DataSourceType)";
}

std::vector<db::Value> TContactNumberUpdates::InsertRow() const {
    return {Number_Unique_Ref, Contact_Unique_Ref, Device_Type, Device_Number, DataSourceType};
}

std::vector<TSynchUpdateItem::Field> TContactNumberUpdates::UpdateFields() const {
    return {{"Number_Unique_Ref", &Number_Unique_Ref, false},
            {"Contact_Unique_Ref", &Contact_Unique_Ref, false},
            {"Device_Type", &Device_Type, false},
            {"Device_Number", &Device_Number, false},
            {"DataSourceType", &DataSourceType, false}};
}

TSQLStatement TContactNumberUpdates::DeleteSQL() const {
    return ContactDelete(Table(), DeleteAll, KeyColumn(), Number_Unique_Ref, Contact_Unique_Ref);
}

std::string TContactInfoUpdates::InsertInto() const {
    return "INSERT INTO CONTACT_INFO (Info_Unique_Ref, Contact_Unique_Ref, Absent_Message, Information)";
}

std::vector<db::Value> TContactInfoUpdates::InsertRow() const {
    return {Info_Unique_Ref, Contact_Unique_Ref, QuoteSQLText(Absent_Message), QuoteSQLText(Information)};
}

std::vector<TSynchUpdateItem::Field> TContactInfoUpdates::UpdateFields() const {
    return {{"Info_Unique_Ref", &Info_Unique_Ref, false},
            {"Contact_Unique_Ref", &Contact_Unique_Ref, false},
            {"Absent_Message", &Absent_Message, true},
            {"Information", &Information, true}};
}

TSQLStatement TContactInfoUpdates::DeleteSQL() const {
    return ContactDelete(Table(), DeleteAll, KeyColumn(), Info_Unique_Ref, Contact_Unique_Ref);
}

std::string TDirGroupNumberUpdates::InsertInto() const {
    return "INSERT INTO DIRECTORY_GROUP_NUMBERS (Directory_Group_Number_Ref, Directory_Group_Unique_Ref, "
           "Number_Unique_Ref, BLF)";
}

std::vector<db::Value> TDirGroupNumberUpdates::InsertRow() const {
    return {Directory_Group_Number_Ref, Directory_Group_Unique_Ref, Number_Unique_Ref, BLF};
}

std::vector<TSynchUpdateItem::Field> TDirGroupNumberUpdates::UpdateFields() const {
    return {{"Directory_Group_Number_Ref", &Directory_Group_Number_Ref, false},
            {"Directory_Group_Unique_Ref", &Directory_Group_Unique_Ref, false},
            {"Number_Unique_Ref", &Number_Unique_Ref, false},
            {"BLF", &BLF, false}};
}

TSQLStatement TDirGroupNumberUpdates::DeleteSQL() const {
    const std::string prefix = "DELETE FROM DIRECTORY_GROUP_NUMBERS WHERE ";
    if (DeleteAll && !IsUnset(Directory_Group_Unique_Ref) && IsUnset(Number_Unique_Ref))
        return {prefix + "Directory_Group_Unique_Ref = ?", {Directory_Group_Unique_Ref}};
    if (DeleteAll)
        return {prefix + "Number_Unique_Ref = ?", {Number_Unique_Ref}};
    return {prefix + "Directory_Group_Number_Ref = ?", {Directory_Group_Number_Ref}};
}

} // namespace dirsync::directory
