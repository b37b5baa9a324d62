#include "admin/reports/report_render.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <string_view>

#include "platform/paths.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kHeaderLines = 6.5; // header lines of 10 pt or so, and a gap

double lineHeight(const ReportLine& line) {
    return line.points * kMmPerPoint * 1.45;
}

double headerHeight(const ReportDocument& doc) {
    double h = kHeaderLines * 10 * kMmPerPoint * 1.45;
    for (const ReportLine& line : doc.PageHeadings)
        h += lineHeight(line);
    return h;
}

QFont fontOf(double points, bool bold, bool underline, double dotsPerMm) {
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kMmPerPoint * dotsPerMm))));
    font.setBold(bold);
    font.setUnderline(underline);
    // Letters stay letters (no "fi" ligatures), so the text read back from a page is the text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

TReportPages::TReportPages(ReportDocument document) : document_(std::move(document)) {
    const double top = kPageMarginMm + headerHeight(document_);
    const double bottom = kPageHeightMm - kPageMarginMm;
    double y = top;
    if (document_.Lines.empty() && !document_.Title.empty())
        pages_.emplace_back();
    for (size_t i = 0; i < document_.Lines.size(); ++i) {
        const ReportLine& line = document_.Lines[i];
        const double h = lineHeight(line);
        if (pages_.empty() || y + h > bottom || (line.newPage && !pages_.back().empty())) {
            pages_.emplace_back();
            y = top;
        }
        pages_.back().push_back(i);
        y += h;
    }
}

void TReportPages::PaintPage(QPainter& p, int page, double mm) const {
    if (page < 0 || page >= PageCount())
        return;
    const ReportDocument& doc = document_;
    const double left = kPageMarginMm * mm, right = (kPageWidthMm - kPageMarginMm) * mm;
    double y = kPageMarginMm * mm;
    auto write = [&](const ReportLine& line) {
        const double h = lineHeight(line) * mm;
        const double baseline = y + h * 0.75;
        for (const ReportText& t : line.texts) {
            if (t.text.empty())
                continue;
            p.setFont(fontOf(line.points, line.bold || t.bold, line.underline || t.underline, mm));
            const QString text = platform::ui::toQt(t.text);
            double x = left + t.x * mm;
            if (line.centred)
                x = (left + right - p.fontMetrics().horizontalAdvance(text)) / 2;
            p.drawText(QPointF(x, baseline), text);
        }
        y += h;
    };
    auto headerLine = [&](std::vector<ReportText> texts, double points = 9, bool centred = false) {
        ReportLine line;
        line.texts = std::move(texts);
        line.points = points;
        line.centred = centred;
        write(line);
    };
    p.setPen(Qt::black);
    {
        // The site at the left and the company at the right, bold.
        ReportLine line;
        line.points = 10;
        const double h = lineHeight(line) * mm;
        p.setFont(fontOf(10, true, false, mm));
        p.drawText(QPointF(left, y + h * 0.75), platform::ui::toQt(doc.ProductName));
        const QString company = platform::ui::toQt(doc.CompanyName);
        p.drawText(QPointF(right - p.fontMetrics().horizontalAdvance(company), y + h * 0.75), company);
        y += h;
    }
    headerLine({{doc.Printed, 0}, {doc.ReportCode, 80}, {"Page No. " + std::to_string(page + 1), 170}});
    {
        ReportLine title;
        title.texts = {{doc.Title, 0, true, true}};
        title.points = 12;
        title.centred = true;
        write(title);
    }
    headerLine({{"Configuration File Desc.", 0}, {":", 45}, {doc.ConfigDescription, 48}});
    headerLine({{"Configuration File", 0}, {":", 45}, {doc.ConfigFile, 48}});
    y = (kPageMarginMm + kHeaderLines * 10 * kMmPerPoint * 1.45) * mm;
    for (const ReportLine& line : doc.PageHeadings)
        write(line);
    for (size_t index : pages_[static_cast<size_t>(page)])
        write(doc.Lines[index]);
}

QImage TReportPages::PageImage(int page, double mm) const {
    QImage image(static_cast<int>(kPageWidthMm * mm), static_cast<int>(kPageHeightMm * mm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(mm * 1000));
    image.setDotsPerMeterY(static_cast<int>(mm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, page, mm);
    return image;
}

bool TReportPages::WritePdf(const std::filesystem::path& file) const {
    // Made in memory, then written whole (platform::replaceFile).
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(platform::ui::toQt(document_.Title));
    const double mm = 300 / 25.4;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        PaintPage(painter, page, mm);
    }
    return painter.end() && platform::replaceFile(file, std::string_view(pdf.data().constData(),
                                                                         static_cast<size_t>(pdf.size())));
}

bool TReportPages::Print(QPrinter& printer, const std::function<bool()>& goOn) const {
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setDocName("QDXReportReport1");
    const double mm = printer.resolution() / 25.4;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        if (page > 0) {
            if (goOn && !goOn()) {
                printer.abort();
                painter.end();
                return false;
            }
            printer.newPage();
        }
        PaintPage(painter, page, mm);
    }
    return painter.end();
}

} // namespace admin
