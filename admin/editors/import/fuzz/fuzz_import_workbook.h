// What the two workbook fuzz targets share: the bytes written to a file of this process (the
// readers take a path), the sheet read, and each row through the row checks against a small
// graph. A row is refused or accepted, never both; its lines name its contact number.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "admin/import/dir_import.h"
#include "admin/import/import_workbook.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/directory_structure.h"

namespace admin::fuzzing {

inline const TQDXStaticDetails& smallGraph() {
    static const std::unique_ptr<TQDXStaticDetails> graph = [] {
        auto g = std::make_unique<TQDXStaticDetails>();
        for (const char* name :
             {"FIRST_NAME", "LAST_NAME", "INTNL", "BUSN1", "LOCATION", "DEPARTMENT", "NOTES"}) {
            auto p = std::make_unique<TQDXContactProperties>();
            p->PropertyRef = std::string("P_") + name;
            p->PropertyName = name;
            p->PropertySize = 20;
            g->ContactProperties.Add(std::move(p));
        }
        auto region = std::make_unique<TDirectoryRegion>();
        region->RegionRef = "REG000001";
        region->RegionName = "North";
        const std::string key = region->RegionRef;
        g->DirectoryDetails.Regions.Add(key, std::move(region));
        return g;
    }();
    return *graph;
}

// Every row of a sheet read through the row checks.
inline void checkRows(const TImportSheet& sheet) {
    if (sheet.Captions.size() > kImportMaxColumns)
        std::abort();
    TImportColumns columns;
    // The rows go through the checks even without the template's captions: a missing column
    // reads as empty.
    const bool all = TImportColumns::Map(sheet.Captions, columns, nullptr);
    for (int c = 0; c < 54 && !all; ++c)
        columns.At[c] = c < static_cast<int>(sheet.Captions.size()) ? c : -1;
    int last = 0;
    for (const TImportSheet::Row& row : sheet.Rows) {
        if (row.SheetRow <= last || row.Cells.size() != sheet.Captions.size())
            std::abort();
        for (size_t i = 0; i < row.Substituted.size(); ++i) // cells of the row, in order
            if (row.Substituted[i] >= row.Cells.size() ||
                (i > 0 && row.Substituted[i] <= row.Substituted[i - 1]))
                std::abort();
        last = row.SheetRow;
        TDirectoryItem item;
        std::vector<TImportLine> lines;
        int warnings = 0;
        const bool accepted =
            CheckImportRow(row.Cells, columns, smallGraph(), row.SheetRow - 1, item, lines, warnings);
        int refusals = 0;
        for (const TImportLine& line : lines)
            refusals += line.Image == 0;
        if (refusals != (accepted ? 0 : 1) || (accepted && item.Device.empty()))
            std::abort();
    }
}

// The bytes as a file of this process (the readers take a path); false when it cannot be made.
inline bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline std::string scratchPath(const char* suffix) {
    return "/tmp/fuzz-import-" + std::to_string(::getpid()) + suffix;
}

} // namespace admin::fuzzing
