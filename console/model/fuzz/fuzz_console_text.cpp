// Directory texts and log fields come from the server: the two comparisons must stay a total
// order on any bytes (or the keyed lists lose entries), and an escaped log field must never
// hold a control byte or a lone double quote.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/console_log.h"

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

void checkOrder(console::TCompareFunction cmp, std::string_view a, std::string_view b, std::string_view c) {
    check(cmp(a, a) == 0);
    const int ab = cmp(a, b), bc = cmp(b, c), ac = cmp(a, c);
    // The bulk sort, which compares byte forms of the texts, orders them as the function does.
    std::vector<uint32_t> expected = {0, 1, 2};
    const std::vector<std::string_view> texts = {a, b, c};
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t x, uint32_t y) { return cmp(texts[x], texts[y]) < 0; });
    check(console::StableSortOrder(texts, cmp) == expected);
    check(ab >= -1 && ab <= 1);
    check(sign(cmp(b, a)) == -ab);
    if (ab <= 0 && bc <= 0)
        check(ac <= 0);
    if (ab == 0 && bc == 0)
        check(ac == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Three texts separated by the byte 0x01 (missing parts are empty).
    std::string_view parts[3];
    std::string_view rest = input;
    for (int i = 0; i < 3; ++i) {
        const size_t cut = i < 2 ? rest.find('\x01') : std::string_view::npos;
        parts[i] = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    checkOrder(&console::AnsiCompareText, parts[0], parts[1], parts[2]);
    checkOrder(&console::GP_String_AnsiCompareText, parts[0], parts[1], parts[2]);

    const std::string stripped = console::GP_RemoveChars(parts[0], parts[1]);
    for (char c : parts[1])
        check(stripped.find(c) == std::string::npos);

    const std::string field = console::LogEscape(input);
    size_t quotes = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        check(c >= 0x20 && c != 0x7F);
        if (c == '"')
            ++quotes;
        else if (quotes % 2 != 0)
            std::abort(); // a quote that is not doubled
    }
    check(quotes % 2 == 0);
    return 0;
}
