// Feeds the directory record builders rows of arbitrary column values, as the readers get them
// from a result set: NULLs, texts of any bytes, numbers of any size. A builder either refuses the
// row with a database error or makes a record whose texts keep their widths, trims and cases; an
// update item made of the same values has one parameter per placeholder of its statement.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/directory_records.h"

namespace {

namespace db = platform::db;
namespace dir = dirsync::directory;

// Values separated by 0xFF; the first byte of each says its kind.
class FuzzRow : public dir::TFieldSource {
public:
    FuzzRow(const uint8_t* data, size_t size) {
        std::string_view rest(reinterpret_cast<const char*>(data), size);
        while (!rest.empty() && values_.size() < 64) {
            const size_t end = std::min(rest.find('\xFF'), rest.size());
            std::string_view v = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            const unsigned kind = v.empty() ? 0 : static_cast<unsigned char>(v[0]) % 4;
            if (!v.empty())
                v.remove_prefix(1);
            if (kind == 0) {
                values_.emplace_back();
            } else if (kind == 1) {
                values_.emplace_back(std::string(v));
            } else if (kind == 2) {
                int64_t n = 0;
                std::memcpy(&n, v.data(), std::min(v.size(), sizeof n));
                values_.emplace_back(n);
            } else {
                double x = 0;
                std::memcpy(&x, v.data(), std::min(v.size(), sizeof x));
                values_.emplace_back(x);
            }
        }
        if (values_.empty())
            values_.emplace_back();
    }
    // Each column name picks one of the values.
    const db::Value& Field(std::string_view column) const override {
        size_t h = 0;
        for (char c : column)
            h = h * 31 + static_cast<unsigned char>(c);
        return values_[h % values_.size()];
    }

private:
    std::vector<db::Value> values_;
};

void Check(bool ok) {
    if (!ok)
        std::abort();
}
void Width(const std::string& s, size_t n) {
    Check(s.size() <= n);
}
void Trimmed(const std::string& s) {
    Check(s.empty() ||
          (static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' '));
}
void Upper(const std::string& s) {
    Check(std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

template <class Build> void Try(Build build) {
    try {
        build();
    } catch (const db::DbError&) {
        // a value of the wrong kind: the loader reports the table
    }
}

size_t Placeholders(const std::string& sql) {
    return static_cast<size_t>(std::count(sql.begin(), sql.end(), '?'));
}

void Statements(const dir::TSynchUpdateItem& item) {
    const std::optional<dir::TSQLStatement> s = item.BuildSQL();
    if (s)
        Check(Placeholders(s->Text) == s->Params.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzRow row(data, size);
    Try([&] {
        auto r = dir::BuildExtSourceHeader(row);
        Width(r->Source_Unique_Ref, 9);
        Width(r->Source_Description, 50);
    });
    Try([&] {
        auto r = dir::BuildExtSourceProperty(row);
        Width(r->Property_Name, 50);
        Trimmed(r->Property_Name);
        Upper(r->Property_Name);
        Trimmed(r->Property_Data);
        Check(r->Key().size() >= 9);
    });
    Try([&] {
        auto r = dir::BuildExtSourceMapping(row);
        Upper(r->Destination_Property);
        Trimmed(r->Source_Table);
        Width(r->Default_Value, 255);
    });
    Try([&] { Trimmed(dir::BuildExtSourceRuleHeader(row)->Rule_Name); });
    Try([&] { Check(!dir::BuildExtSourceRuleItem(row)->Key().empty()); });
    Try([&] { Check(dir::BuildExtSourceRuleGroup(row)->Key().size() >= 27); });
    Try([&] {
        auto r = dir::BuildContactProperty(row);
        Width(r->Property_Name, 40);
        Upper(r->Property_Name);
    });
    Try([&] { Trimmed(dir::BuildDirectoryGroup(row)->Directory_Group_Name); });
    Try([&] {
        auto r = dir::BuildContactHeader(row, true);
        Width(r->Source_Unique_ID, 255);
        Trimmed(r->Source_Unique_ID);
    });
    Try([&] { Trimmed(dir::BuildContactItem(row)->Property_Data); });
    Try([&] { Trimmed(dir::BuildContactNumber(row)->Device_Number); });
    Try([&] { Trimmed(dir::BuildContactInfo(row)->Absent_Message); });
    Try([&] { Width(dir::BuildDirGroupNumber(row)->BLF, 1); });

    // The same values as the fields of update items, in every action.
    const std::string a = row.Field("A").isNull() ? dir::kUnset : row.Field("A").asText();
    const std::string b = row.Field("B").isNull() ? dir::kUnset : row.Field("B").asText();
    for (uint8_t action = 0; action <= 3; ++action) {
        dir::TContactHeaderUpdates h;
        h.Action = action;
        h.Contact_Unique_Ref = a;
        h.Source_Unique_ID = b;
        Statements(h);
        dir::TContactItemUpdates i;
        i.Action = action;
        i.Property_Data = a;
        i.Property_Seq = static_cast<int32_t>(size) - 2;
        i.DeleteAll = size % 2 == 0;
        Statements(i);
        dir::TDirGroupNumberUpdates g;
        g.Action = action;
        g.DeleteAll = size % 3 == 0;
        g.Directory_Group_Unique_Ref = a;
        g.Number_Unique_Ref = b;
        Statements(g);
    }
    return 0;
}
