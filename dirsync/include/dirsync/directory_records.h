// The records of the sync service's databases: the synchronisation sources with their
// properties, mappings and rules, the contact properties and directory groups, the directory
// contacts with their items, numbers, information and group numbers; the update items that
// change one directory row each, with their statements; and the conversions of type codes.
//
// The record builders read one row of a result as the readers get it (TFieldSource) and keep
// each text to its column's width. The update items' statements are fixed text with every value
// a bound parameter. See docs/dirsync.md.
//
// Thread rules: records and lists are plain data, used by one thread at a time (the database
// layer fills them, then hands them on).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/general_procedures.h"
#include "platform/db.h"
#include "voiceserver/common/search_list.h"

namespace dirsync {
class TExternalSource;
}

namespace dirsync::directory {

// One row of a result, by column name. A missing column or a value that is not of the asked kind
// throws platform::db::DbError.
class TFieldSource {
public:
    virtual ~TFieldSource() = default;
    virtual const platform::db::Value& Field(std::string_view column) const = 0;

    // The text cut to `width` bytes (0: no limit), trimmed and upper-cased when asked.
    std::string Text(std::string_view column, size_t width, bool trimmed = false, bool upper = false) const;
    // A 32-bit number (NULL is 0).
    int32_t Integer(std::string_view column) const;
};

// The current row of a statement.
class TRowFields : public TFieldSource {
public:
    explicit TRowFields(const platform::db::Row& row) : row_(row) {}
    const platform::db::Value& Field(std::string_view column) const override { return row_[column]; }

private:
    const platform::db::Row& row_;
};

// A source reference padded with blanks to 9 characters, as the composite keys hold it.
std::string PaddedRef(std::string_view ref);

// --- configuration ---

class TExtSourceProperty : public console::TObject {
public:
    std::string Source_Unique_Ref, Property_Name, Property_Data;
    std::string Key() const { return PaddedRef(Source_Unique_Ref) + Property_Name; }
};

class TExtSourceMapping : public console::TObject {
public:
    std::string Source_Mapping_Unique_Ref, Source_Unique_Ref, Source_Mapping_Description, Source_Table,
        Source_Property, Destination_Table, Destination_Property, Default_Value, Direction_Type;
};

class TExtSourceRuleItem : public console::TObject {
public:
    std::string Source_Unique_Ref, Source_Rule_Unique_Ref;
    int32_t Rule_Seq = 0;
    std::string Property_Name, Property_Value, Rule_Operator;
    std::string Key() const {
        return PaddedRef(Source_Unique_Ref) + PaddedRef(Source_Rule_Unique_Ref) + std::to_string(Rule_Seq);
    }
};

class TExtSourceRuleGroup : public console::TObject {
public:
    std::string Source_Unique_Ref, Source_Rule_Unique_Ref, Directory_Group_Unique_Ref;
    std::string Key() const {
        return PaddedRef(Source_Unique_Ref) + PaddedRef(Source_Rule_Unique_Ref) +
               PaddedRef(Directory_Group_Unique_Ref);
    }
};

class TExtSourceRuleHeader : public console::TObject {
public:
    std::string Source_Rule_Unique_Ref, Source_Unique_Ref, Rule_Name, Contact_Type, BLF_Ind;
    TGenericObjectList<TExtSourceRuleItem> RuleItems;
    TGenericObjectList<TExtSourceRuleGroup> RuleGroups;
};

using TExtSourcePropertyList = TGenericObjectList<TExtSourceProperty>;

class TExtSourceMappingList : public TGenericObjectList<TExtSourceMapping> {
public:
    // The mapping whose Destination_Property equals `name` upper-cased; nullptr when none.
    TExtSourceMapping* FindByDestinationProperty(std::string_view name) const;
};

class TExtSourceHeader : public console::TObject {
public:
    std::string Source_Unique_Ref, Source_Description, Source_Data_Access, Source_Active;
    TExtSourcePropertyList Properties;
    TExtSourceMappingList Mappings;
    TGenericObjectList<TExtSourceRuleHeader> Rules;
    TExternalSource* Source = nullptr; // the source object that serves it (not owned)
};

class TContactProperty : public console::TObject {
public:
    std::string Contact_Property_Ref, Property_Name;
    int32_t Property_Size = 0;
    std::string Keyword_Search_Ind, Permanent_Ind;
};

class TContactPropertyList : public voiceserver::TOwningSearchList<TContactProperty> {
public:
    // Exact comparison; nullptr when none.
    TContactProperty* FindContactPropertyByName(std::string_view name) const;
};

class TQDXDirectoryGroupDetails : public console::TObject {
public:
    std::string Directory_Group_Unique_Ref, Directory_Group_Name, Directory_Group_Description;
};

class TQDXDirectoryGroupList : public voiceserver::TOwningSearchList<TQDXDirectoryGroupDetails> {
public:
    // The group whose name, upper-cased, equals `upperName`; nullptr when none.
    TQDXDirectoryGroupDetails* FindByName(std::string_view upperName) const;
};

class TStaticConfigDetails {
public:
    int32_t MinIntDeviceDigitSize = -1, MaxIntDeviceDigitSize = -1;
    TGenericObjectList<TExtSourceHeader> Sources;
    TContactPropertyList ContactProperties;
    TQDXDirectoryGroupList DirectoryGroups;

    // The source whose description, upper-cased, equals `text`; nullptr when none.
    TExtSourceHeader* FindSourceByDescription(std::string_view text) const;
};

// --- directory ---

class TQDXDirectoryGroupNumber : public console::TObject {
public:
    std::string Directory_Group_Number_Ref, Number_Unique_Ref, Directory_Group_Unique_Ref, BLF;
};

class TQDXDirectoryGroupNumberList : public voiceserver::TOwningSearchList<TQDXDirectoryGroupNumber> {
public:
    TQDXDirectoryGroupNumber* FindByGroup(std::string_view groupRef) const;
};

class TQDXContactItem : public console::TObject {
public:
    std::string Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, Property_Data;
    int32_t Property_Seq = 0;
};

class TQDXContactItemsList : public voiceserver::TOwningSearchList<TQDXContactItem> {
public:
    TQDXContactItem* FindByProperty(std::string_view propertyRef) const;
};

class TQDXContactNumber : public console::TObject {
public:
    std::string Contact_Unique_Ref, Number_Unique_Ref, Device_Type, Device_Number;
    TQDXDirectoryGroupNumberList GroupNumbers;
};

class TQDXContactNumberList : public voiceserver::TOwningSearchList<TQDXContactNumber> {
public:
    TQDXContactNumber* FindByDeviceType(std::string_view deviceType) const;
};

class TQDXContactInfo : public console::TObject {
public:
    std::string Info_Unique_Ref, Contact_Unique_Ref, Absent_Message, Information;
};

using TQDXContactInfoList = voiceserver::TOwningSearchList<TQDXContactInfo>;

class TQDXContactHeader : public console::TObject {
public:
    std::string Contact_Unique_Ref;
    bool Internal = false; // Contact_Type is "INTNL"
    std::string User_Unique_Ref, Contact_Category, Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref;
    TQDXContactItemsList Items;
    TQDXContactNumberList InternalNumbers, ExternalNumbers;
    TQDXContactInfoList Information;
};

using TQDXContactHeaderList = voiceserver::TOwningSearchList<TQDXContactHeader>;

// --- record builders: one row each, texts cut to their widths, trimmed and upper-cased where
// the loaders keep them so ---

std::unique_ptr<TExtSourceHeader> BuildExtSourceHeader(const TFieldSource& f);
std::unique_ptr<TExtSourceProperty> BuildExtSourceProperty(const TFieldSource& f);
std::unique_ptr<TExtSourceMapping> BuildExtSourceMapping(const TFieldSource& f);
std::unique_ptr<TExtSourceRuleHeader> BuildExtSourceRuleHeader(const TFieldSource& f);
std::unique_ptr<TExtSourceRuleItem> BuildExtSourceRuleItem(const TFieldSource& f);
std::unique_ptr<TExtSourceRuleGroup> BuildExtSourceRuleGroup(const TFieldSource& f);
std::unique_ptr<TContactProperty> BuildContactProperty(const TFieldSource& f);
std::unique_ptr<TQDXDirectoryGroupDetails> BuildDirectoryGroup(const TFieldSource& f);
// `trimUniqueId`: the readers by source trim Source_Unique_ID, the reader by reference does not.
std::unique_ptr<TQDXContactHeader> BuildContactHeader(const TFieldSource& f, bool trimUniqueId,
                                                      bool withRule = true);
std::unique_ptr<TQDXContactItem> BuildContactItem(const TFieldSource& f);
std::unique_ptr<TQDXContactNumber> BuildContactNumber(const TFieldSource& f);
std::unique_ptr<TQDXContactInfo> BuildContactInfo(const TFieldSource& f);
std::unique_ptr<TQDXDirectoryGroupNumber> BuildDirGroupNumber(const TFieldSource& f);

// --- conversions ---

int DeviceTypeToIndex(std::string_view deviceType);
int ContactTypeToIndex(std::string_view contactType);
// "I" gives "INTNL", "E" "EXTNL"; anything else leaves `result` as it was.
void ContactTypeFromFlag(std::string_view flag, std::string& result);
bool IsInternalDeviceType(std::string_view deviceType);

// --- update items ---

// The text of a field that was never set.
inline const std::string kUnset = "\t";
inline bool IsUnset(std::string_view s) {
    return s == kUnset;
}
// The value a text takes in a statement where the unset marker stands for the empty text.
std::string QuoteSQLText(std::string_view text);
// -1 (unset) gives 0.
int64_t SQLIntValue(int32_t n);

// A statement with its parameters in order.
struct TSQLStatement {
    std::string Text;
    std::vector<platform::db::Value> Params;
};

enum TUpdateKind : uint8_t { ukHeader = 0, ukItem = 1, ukNumber = 2, ukInfo = 3, ukDirGroupNumber = 4 };
enum TUpdateAction : uint8_t { uaAdd = 0, uaUpdate = 1, uaDelete = 2, uaNone = 3 };

class TSynchUpdateItem {
public:
    explicit TSynchUpdateItem(TUpdateKind kind) : Kind(kind) {}
    virtual ~TSynchUpdateItem() = default;

    // The statement of the item's action; none for uaNone, and none for an update that sets no
    // field (there is nothing to change).
    std::optional<TSQLStatement> BuildSQL() const;
    // "INSERT INTO <table> (<columns>)" of an add, and the row it inserts, for the batch path.
    virtual std::string InsertInto() const = 0;
    virtual std::vector<platform::db::Value> InsertRow() const = 0;
    virtual size_t InsertColumns() const = 0;

    // The item's own reference, which an add receives from the reference allocation.
    virtual std::string& OwnRef() = 0;

    TSynchUpdateItem* Link = nullptr; // not owned
    const TUpdateKind Kind;
    uint8_t Action = uaNone;
    // The add already has its reference (a retry keeps it, so no second row is made).
    bool RefAllocated = false;

    // One statement of several updates of this kind, each setting the same columns from values
    // of the same kinds and each of its own key: UPDATE ... FROM (VALUES ...), one round trip on
    // PostgreSQL for all of them. None when they are not alike so.
    static std::optional<TSQLStatement> BuildUpdatesSQL(const std::vector<const TSynchUpdateItem*>& items);

protected:
    struct Field {
        const char* column;
        const std::string* value; // nullptr: the integer below
        bool quoted;              // the unset marker stands for the empty text
        int32_t number = -1;
    };
    // The item's fields in the update's order, and the table and key of its statements.
    virtual std::vector<Field> UpdateFields() const = 0;
    virtual const char* Table() const = 0;
    virtual const char* KeyColumn() const = 0;
    virtual const std::string& KeyValue() const = 0;
    virtual TSQLStatement DeleteSQL() const;

private:
    // The columns an update sets and their values, the unset ones left out.
    std::vector<std::pair<const char*, platform::db::Value>> setValues() const;
};

class TContactHeaderUpdates : public TSynchUpdateItem {
public:
    TContactHeaderUpdates() : TSynchUpdateItem(ukHeader) {}
    std::string Contact_Unique_Ref = kUnset, Contact_Type = kUnset, User_Unique_Ref = kUnset,
                Contact_Category = kUnset, Source_Unique_Ref = kUnset, Source_Unique_ID = kUnset,
                Rule_Unique_Ref = kUnset;

    std::string InsertInto() const override;
    std::vector<platform::db::Value> InsertRow() const override;
    size_t InsertColumns() const override { return 7; }
    std::string& OwnRef() override { return Contact_Unique_Ref; }

protected:
    std::vector<Field> UpdateFields() const override;
    const char* Table() const override { return "CONTACT_HEADER"; }
    const char* KeyColumn() const override { return "Contact_Unique_Ref"; }
    const std::string& KeyValue() const override { return Contact_Unique_Ref; }
};

class TContactItemUpdates : public TSynchUpdateItem {
public:
    TContactItemUpdates() : TSynchUpdateItem(ukItem) {}
    bool DeleteAll = false;
    std::string Contact_Item_Ref, Contact_Unique_Ref = kUnset, Contact_Property_Ref = kUnset,
                                  Property_Data = kUnset;
    int32_t Property_Seq = -1;

    std::string InsertInto() const override;
    std::vector<platform::db::Value> InsertRow() const override;
    size_t InsertColumns() const override { return 5; }
    std::string& OwnRef() override { return Contact_Item_Ref; }

protected:
    std::vector<Field> UpdateFields() const override;
    const char* Table() const override { return "CONTACT_ITEMS"; }
    const char* KeyColumn() const override { return "Contact_Item_Ref"; }
    const std::string& KeyValue() const override { return Contact_Item_Ref; }
    TSQLStatement DeleteSQL() const override;
};

class TContactNumberUpdates : public TSynchUpdateItem {
public:
    TContactNumberUpdates() : TSynchUpdateItem(ukNumber) {}
    bool DeleteAll = false;
    std::string Number_Unique_Ref = kUnset, Contact_Unique_Ref = kUnset, Device_Type = kUnset,
                Device_Number = kUnset, DataSourceType = kUnset;

    std::string InsertInto() const override;
    std::vector<platform::db::Value> InsertRow() const override;
    size_t InsertColumns() const override { return 5; }
    std::string& OwnRef() override { return Number_Unique_Ref; }

protected:
    std::vector<Field> UpdateFields() const override;
    const char* Table() const override { return "CONTACT_NUMBERS"; }
    const char* KeyColumn() const override { return "Number_Unique_Ref"; }
    const std::string& KeyValue() const override { return Number_Unique_Ref; }
    TSQLStatement DeleteSQL() const override;
};

class TContactInfoUpdates : public TSynchUpdateItem {
public:
    TContactInfoUpdates() : TSynchUpdateItem(ukInfo) {}
    bool DeleteAll = false;
    std::string Info_Unique_Ref = kUnset, Contact_Unique_Ref = kUnset, Absent_Message = kUnset,
                Information = kUnset;

    std::string InsertInto() const override;
    std::vector<platform::db::Value> InsertRow() const override;
    size_t InsertColumns() const override { return 4; }
    std::string& OwnRef() override { return Info_Unique_Ref; }

protected:
    std::vector<Field> UpdateFields() const override;
    const char* Table() const override { return "CONTACT_INFO"; }
    const char* KeyColumn() const override { return "Info_Unique_Ref"; }
    const std::string& KeyValue() const override { return Info_Unique_Ref; }
    TSQLStatement DeleteSQL() const override;
};

class TDirGroupNumberUpdates : public TSynchUpdateItem {
public:
    TDirGroupNumberUpdates() : TSynchUpdateItem(ukDirGroupNumber) {}
    bool DeleteAll = false;
    std::string Directory_Group_Number_Ref = kUnset, Number_Unique_Ref = kUnset,
                Directory_Group_Unique_Ref = kUnset, BLF = kUnset;

    std::string InsertInto() const override;
    std::vector<platform::db::Value> InsertRow() const override;
    size_t InsertColumns() const override { return 4; }
    std::string& OwnRef() override { return Directory_Group_Number_Ref; }

protected:
    std::vector<Field> UpdateFields() const override;
    const char* Table() const override { return "DIRECTORY_GROUP_NUMBERS"; }
    const char* KeyColumn() const override { return "Directory_Group_Number_Ref"; }
    const std::string& KeyValue() const override { return Directory_Group_Number_Ref; }
    TSQLStatement DeleteSQL() const override;
};

using TUpdateItems = std::vector<std::unique_ptr<TSynchUpdateItem>>;

} // namespace dirsync::directory
