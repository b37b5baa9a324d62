// Feeds arbitrary bytes to the directory-server import's exchange files: the text up to the
// first NUL is the finish file, the rest the import file. Either both are refused and nothing is
// read, or the records and the skipped lines together are the count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "admin/import/dc_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\0');
    const std::string_view finish = all.substr(0, split);
    const std::string_view import =
        split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
    std::vector<admin::TDcRecord> records;
    std::vector<long> skipped;
    std::string error;
    long count = 0;
    const bool counted = admin::ParseDcFinishCount(finish, count);
    if (admin::ReadDcExchange(import, finish, records, skipped, &error)) {
        if (!counted || static_cast<long>(records.size() + skipped.size()) != count || !error.empty())
            std::abort();
        for (const admin::TDcRecord& r : records)
            if (r.LastName.find(',') != std::string::npos || r.Email.find(',') != std::string::npos)
                std::abort();
    } else if (!records.empty() || !skipped.empty() || error.empty()) {
        std::abort();
    }
    return 0;
}
