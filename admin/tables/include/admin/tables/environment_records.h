// The rows of Environment_Properties as the graph keeps them: one entry a row, keyed by its name
// and its owner ("unique") run together and padded with "#" to 50 characters, compared without
// letter case. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "admin/tables/owning_lists.h"

namespace admin {

class TEnvironmentProperty : public TObject {
public:
    std::string PropertyName;   // text[40]
    std::string PropertyUnique; // text[9]
    std::string PropertyData;   // text[255]
    int32_t PropertyValue = 0;
    std::string PropertyDescription; // text[40]
    std::string PropertyType;        // text[5]
};

class TEnvironmentPropertyList : public TOwningKeyedList<TEnvironmentProperty> {
public:
    // The key of a name and unique run together ("DATE_FORMATPSTATUSRV"): trimmed and padded.
    static std::string KeyOf(std::string_view nameAndUnique);
    // Adds the entry under the key of its PropertyName and PropertyUnique.
    TEnvironmentProperty* Add(std::unique_ptr<TEnvironmentProperty> property);
    // The PropertyData of the entry of the key; empty when none.
    std::string GetValue(std::string_view nameAndUnique) const;
    // Sets the entry's PropertyData to the trimmed value cut to 255; no entry, no change.
    void SetValue(std::string_view nameAndUnique, std::string_view value);
    // Frees every entry from the front.
    void ClearList();
};

} // namespace admin
