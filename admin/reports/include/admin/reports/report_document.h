// The printable form of a report: the page header every page repeats and the lines of the
// detail area, each made of texts at fixed positions. The report modules build it (Qt-free);
// admin/report_render.h lays it out on pages. See docs/admin.md, "Reports".
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace admin {

// A text at a position of its line, in millimetres from the left margin.
struct ReportText {
    std::string text;
    double x = 0;
    bool bold = false;
    bool underline = false;
};

struct ReportLine {
    std::vector<ReportText> texts;
    double points = 9;
    bool bold = false;
    bool underline = false;
    bool centred = false;
    // A page break before the line (none when it would open an empty page).
    bool newPage = false;
};

struct ReportDocument {
    // The page header: site, print time, code, title, configuration file lines.
    std::string ProductName, CompanyName, Printed, ReportCode, Title, ConfigDescription, ConfigFile;
    // Column headings repeated under the header of every page (the warnings report's).
    std::vector<ReportLine> PageHeadings;
    std::vector<ReportLine> Lines;
    // The plain text of the detail lines, one line each, texts separated by a blank.
    std::string text() const;
};

// The print time of the page headers: "D/M/YYYY H:NN:SS AM/PM".
std::string ReportDateTime(std::time_t when);

// Adds the lines of a report to a document, in the layout the reports share.
class ReportWriter {
public:
    explicit ReportWriter(ReportDocument& document) : doc_(document) {}

    // A section title; a main one is underlined at 12 pt.
    void Title(const std::string& text, bool main = false);
    // A bold heading at 12 pt (the host PBX reports' titles).
    void Heading(const std::string& text);
    // A bold group heading at the left of its first line.
    void Group(const std::string& text);
    // "caption : value"; `group` stands at the left of the line.
    void Field(const std::string& caption, const std::string& value, const std::string& group = {});
    // One line of texts at their positions.
    void Row(std::vector<ReportText> texts, bool bold = false);
    // Underlined column headings.
    void Headings(std::vector<ReportText> texts);
    void Text(const std::string& text, bool bold = false);
    void NoneSet() { Text("None Set"); }
    void PageBreak() { pageBreak_ = true; }
    void Blank() { Row({}); }
    void EndOfReport();

private:
    void add(ReportLine line);
    ReportDocument& doc_;
    bool pageBreak_ = false;
};

// ---- Formatting rules of the report fields; a field's text, std::nullopt when null ----
using Field = std::optional<std::string>;

std::string YesNo(const Field& value);
std::string OnOff(const Field& value);
// Milliseconds as hh:mm:ss; the hours print with as many digits as they need.
std::string MsTime(const Field& value);
// Seconds as hh:mm:ss; "0" prints blank.
std::string OverflowData(const Field& value);
std::string SkillLevel(const Field& value);
std::string DeviceOption(const Field& value);
// A value blank after trimming prints "None set".
std::string BlankAsNoneSet(const Field& value);
// "Overflow - No Agents" prints as `replacement`; other reasons as they stand.
std::string OverflowReason(const std::string& reason, const std::string& replacement);
// The call delivery type of a queue from its Priority_Routing and Distribution_Type.
std::string DistributionString(const std::string& priorityRouting, const std::string& distributionType);
// A contact permission of an operator: "Y" "Yes", "N" or blank "No", no row "Not Set".
std::string ContactPermission(const Field& value);

} // namespace admin
