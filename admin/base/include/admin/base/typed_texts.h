// The fields whose typed text held characters the suite's texts cannot (Windows-1252; see
// docs/design.md, "Texts"): the program stores their nearest letters, or '?', and says so once per
// field and value, before the save. Main thread only.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace admin {

class TTypedTextNotes {
public:
    // A field's text was read with substitutions; `stored` is what it became.
    void Note(std::string_view field, std::string_view stored);
    // Says the fields noted since the last time that were not yet told with the same text, in one
    // information box; false when there was nothing to say.
    bool Tell();
    // The box's text for the fields.
    static std::string Message(const std::vector<std::string>& fields);

private:
    std::vector<std::pair<std::string, std::string>> pending_;
    std::set<std::pair<std::string, std::string>> told_;
};

} // namespace admin
