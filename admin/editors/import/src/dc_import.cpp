// The directory-server import's exchange files, read and checked.
#include "admin/import/dc_import.h"

#include "platform/text.h"

namespace admin {

// Cuts at the first five commas and leaves the rest as Extension: "Smith,Ann,Sales,Acme,,204"
// gives an empty Email and extension 204. With fewer commas the fields fill from the left and the
// last piece is still the Extension, so "Smith,204" is a last name and an extension. Nothing is
// trimmed and quotes have no meaning.
bool ParseDcImportLine(std::string_view line, TDcRecord& record) {
    record = {};
    if (line.empty() || line.find(',') == std::string_view::npos)
        return false;
    std::string* fields[] = {&record.LastName, &record.FirstName, &record.Department, &record.Company,
                             &record.Email};
    for (std::string* field : fields) {
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        *field = std::string(line.substr(0, comma));
        line.remove_prefix(comma + 1);
    }
    record.Extension = std::string(line);
    return true;
}

// Only the first line counts, trimmed, and it must be all digits: "-5" and an empty text are
// refused. On false, count may hold the digits read so far.
bool ParseDcFinishCount(std::string_view text, long& count) {
    count = 0;
    const size_t end = text.find('\n');
    std::string_view first = platform::trim(text.substr(0, end));
    if (first.empty())
        return false;
    for (char c : first) {
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused as soon as it passes the
        // limit.
        if (count > kDcMaxRecords)
            return false;
    }
    return true;
}

bool ReadDcExchange(std::string_view importText, std::string_view finishText, std::vector<TDcRecord>& records,
                    std::vector<long>& skipped, std::string* error) {
    records.clear();
    skipped.clear();
    long count = 0;
    if (!ParseDcFinishCount(finishText, count)) {
        if (error != nullptr)
            *error = kDcFinishNotANumber;
        return false;
    }
    // Collected aside and moved out at the end, so a failure leaves both results empty, not half
    // filled.
    std::vector<TDcRecord> read;
    std::vector<long> left;
    for (long n = 1; n <= count; ++n) {
        // A count of 3 over two lines fails here at n = 3; lines beyond the count are not looked
        // at.
        if (importText.empty()) {
            if (error != nullptr)
                *error = kDcImportTooShort;
            return false;
        }
        const size_t end = importText.find('\n');
        std::string_view line = importText.substr(0, end);
        importText.remove_prefix(end == std::string_view::npos ? importText.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        TDcRecord record;
        if (ParseDcImportLine(line, record))
            read.push_back(std::move(record));
        else
            left.push_back(n);
    }
    records = std::move(read);
    skipped = std::move(left);
    return true;
}

} // namespace admin
