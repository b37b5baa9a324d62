// Feeds arbitrary bytes as an .xlsx file to the directory import: the package read with minizip,
// its parts with pugixml, then the row checks. A refused file leaves the sheet empty.
#include "fuzz_import_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = admin::fuzzing::scratchPath(".xlsx");
    if (!admin::fuzzing::writeFile(path, data, size))
        return 0;
    admin::TImportSheet sheet;
    const bool ok = admin::ReadXlsxSheet(path, "Sheet1", sheet);
    std::remove(path.c_str());
    if (!ok && (!sheet.Rows.empty() || !sheet.Captions.empty()))
        std::abort();
    if (ok)
        admin::fuzzing::checkRows(sheet);
    return 0;
}
