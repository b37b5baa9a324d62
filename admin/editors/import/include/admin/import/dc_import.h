// The directory-server import's exchange files: the finish file's record count and the import
// file's records (last name, first name, department, company, e-mail address, extension,
// separated by commas, no quoting). Both are checked before anything is imported. Qt-free; see
// docs/admin.md "The directory import".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace admin {

struct TDcRecord {
    std::string LastName, FirstName, Department, Company, Email, Extension;
};

// Five times the text before the first comma is the next field; when no comma is left the field
// is empty; what remains is the extension. False for a line that cannot be a record: an empty
// one, or one without a comma.
bool ParseDcImportLine(std::string_view line, TDcRecord& record);

// The first line of the finish file as a decimal whole number (blanks around it allowed, at
// most kDcMaxRecords); false for anything else.
inline constexpr long kDcMaxRecords = 10'000'000;
bool ParseDcFinishCount(std::string_view text, long& count);

// The records the finish file counts, from the first lines of the import file. False with
// `error` set when the count is not a whole number or the import file has fewer lines; the
// malformed lines among them are left out and their numbers (from 1) listed in `skipped`.
bool ReadDcExchange(std::string_view importText, std::string_view finishText, std::vector<TDcRecord>& records,
                    std::vector<long>& skipped, std::string* error);

inline constexpr const char* kDcFinishNotANumber =
    "The record count of the DC Directory server is not a whole number. Nothing was imported.";
inline constexpr const char* kDcImportTooShort =
    "The DC Directory server sent fewer records than it counted. Nothing was imported.";

} // namespace admin
