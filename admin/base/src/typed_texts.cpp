/*
 * Warns about typed characters that change when stored. Note collects pairs of field and stored
 * text; Tell names the fields in one message and remembers the pairs, so the same text in the same
 * field is not told twice, while a new text is.
 */
#include "admin/base/typed_texts.h"

#include <algorithm>

#include "admin/base/admin_messages.h"

namespace admin {

void TTypedTextNotes::Note(std::string_view field, std::string_view stored) {
    std::pair<std::string, std::string> key{std::string(field), std::string(stored)};
    if (told_.count(key) == 0 && std::find(pending_.begin(), pending_.end(), key) == pending_.end())
        pending_.push_back(std::move(key));
}

bool TTypedTextNotes::Tell() {
    if (pending_.empty())
        return false;
    std::vector<std::string> fields;
    for (auto& key : pending_) {
        if (std::find(fields.begin(), fields.end(), key.first) == fields.end())
            fields.push_back(key.first);
        // The move empties the key, so the field name has to be copied before it.
        told_.insert(std::move(key));
    }
    pending_.clear();
    if (AdminMessages* m = adminMessages())
        m->Information(Message(fields));
    return true;
}

std::string TTypedTextNotes::Message(const std::vector<std::string>& fields) {
    std::string names;
    for (const std::string& f : fields)
        names += (names.empty() ? "" : ", ") + f;
    return "Some characters typed cannot be stored and are saved as their nearest letters, or \"?\" "
           "where there is none: " +
           names + ".";
}

} // namespace admin
