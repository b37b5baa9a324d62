/*
 * Builds the starting field lists by copying every caption, then moving the required ones from
 * available to selected.
 */
#include "admin/base/caption_lists.h"

#include <algorithm>

namespace admin {

ImportFieldLists InitialImportFields() {
    ImportFieldLists lists;
    lists.available.assign(ContactFieldCaptions.begin(), ContactFieldCaptions.end());
    for (std::string_view required : RequiredContactFields) {
        const auto at = std::find(lists.available.begin(), lists.available.end(), required);
        if (at != lists.available.end())
            lists.available.erase(at);
        // Keeps a caption listed twice among the required ones from being selected twice.
        if (std::find(lists.selected.begin(), lists.selected.end(), required) == lists.selected.end())
            lists.selected.emplace_back(required);
    }
    return lists;
}

} // namespace admin
