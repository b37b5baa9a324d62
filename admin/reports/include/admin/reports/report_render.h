// The pages of a report: the document laid out on US Letter pages (6.35 mm margins), each page
// with its header, painted on any device (the preview's pictures, a PDF file, the printer).
// Main thread only (Qt painting).
#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <vector>

#include "admin/reports/report_document.h"

class QPainter;
class QPrinter;

namespace admin {

inline constexpr double kPageWidthMm = 215.9, kPageHeightMm = 279.4, kPageMarginMm = 6.35;

class TReportPages {
public:
    explicit TReportPages(ReportDocument document);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Paints page `page` (from 0) with the paper's top left corner at the painter's origin.
    void PaintPage(QPainter& painter, int page, double dotsPerMm) const;
    QImage PageImage(int page, double dotsPerMm) const;
    bool WritePdf(const std::filesystem::path& file) const;
    // Prints every page; `goOn` is asked before each page after the first, and a false answer
    // stops the printing (the job is aborted). False when the printing did not complete.
    bool Print(QPrinter& printer, const std::function<bool()>& goOn) const;
    const ReportDocument& Document() const { return document_; }

private:
    ReportDocument document_;
    // The detail lines of each page.
    std::vector<std::vector<size_t>> pages_;
};

} // namespace admin
