// Feeds arbitrary bytes as the stream of the .xls reader's child: what decodes encodes back to
// the same bytes and goes through the row checks; what does not leaves the sheet empty.
#include <string_view>

#include "fuzz_import_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    admin::TImportSheet sheet;
    if (!admin::DecodeImportSheet(bytes, sheet)) {
        if (!sheet.Rows.empty() || !sheet.Captions.empty())
            std::abort();
        return 0;
    }
    if (admin::EncodeImportSheet(sheet) != bytes)
        std::abort();
    admin::fuzzing::checkRows(sheet);
    return 0;
}
