#include "admin/tables/environment_records.h"

#include "admin/base/gen_proc.h"
#include "admin/tables/config_graphs.h"

namespace admin {

std::string TEnvironmentPropertyList::KeyOf(std::string_view nameAndUnique) {
    return PadString(TrimText(nameAndUnique), "#", 50, false);
}

TEnvironmentProperty* TEnvironmentPropertyList::Add(std::unique_ptr<TEnvironmentProperty> property) {
    const std::string key = KeyOf(property->PropertyName + property->PropertyUnique);
    return TOwningKeyedList::Add(key, std::move(property));
}

std::string TEnvironmentPropertyList::GetValue(std::string_view nameAndUnique) const {
    const TEnvironmentProperty* property = ByKey(KeyOf(nameAndUnique));
    return property ? property->PropertyData : std::string();
}

void TEnvironmentPropertyList::SetValue(std::string_view nameAndUnique, std::string_view value) {
    if (TEnvironmentProperty* property = ByKey(KeyOf(nameAndUnique)))
        property->PropertyData = std::string(TrimText(value).substr(0, 255));
}

void TEnvironmentPropertyList::ClearList() {
    while (Count() > 0)
        Free(0);
}

} // namespace admin
