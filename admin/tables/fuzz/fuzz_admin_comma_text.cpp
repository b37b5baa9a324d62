// Feeds arbitrary bytes to the comma-text reader of the import's keyword values. Its items
// together are never longer than the text, and an item outside quotes holds no comma or blank.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/tables/contact_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> items = admin::CommaTextItems(text);
    size_t total = 0;
    for (const std::string& item : items)
        total += item.size();
    if (total > size || items.size() > size + 1)
        std::abort();
    if (text.find('"') == std::string::npos)
        for (const std::string& item : items)
            for (char c : item)
                if (c == ',' || static_cast<unsigned char>(c) <= ' ')
                    std::abort();
    return 0;
}
