#include "admin/reports/report_document.h"

#include <charconv>
#include <cstdio>

#include "admin/base/gen_proc.h"
#include "platform/text.h"

namespace admin {

std::string ReportDocument::text() const {
    std::string out;
    for (const ReportLine& line : Lines) {
        std::string joined;
        for (const ReportText& t : line.texts) {
            if (t.text.empty())
                continue;
            joined += (joined.empty() ? "" : " ") + t.text;
        }
        out += joined + "\n";
    }
    return out;
}

std::string ReportDateTime(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  hour, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

void ReportWriter::add(ReportLine line) {
    line.newPage = line.newPage || pageBreak_;
    pageBreak_ = false;
    doc_.Lines.push_back(std::move(line));
}

void ReportWriter::Title(const std::string& text, bool main) {
    ReportLine line;
    line.texts = {{text, 0, true, main}};
    line.points = main ? 12 : 10;
    add(std::move(line));
}

void ReportWriter::Heading(const std::string& text) {
    ReportLine line;
    line.texts = {{text, 0, true}};
    line.points = 12;
    add(std::move(line));
}

void ReportWriter::Group(const std::string& text) {
    Row({{text, 0, true}});
}

void ReportWriter::Field(const std::string& caption, const std::string& value, const std::string& group) {
    std::vector<ReportText> texts;
    if (!group.empty())
        texts.push_back({group, 0, true});
    texts.push_back({caption, 52});
    texts.push_back({":", 122});
    texts.push_back({value, 125});
    Row(std::move(texts));
}

void ReportWriter::Row(std::vector<ReportText> texts, bool bold) {
    ReportLine line;
    line.texts = std::move(texts);
    line.bold = bold;
    add(std::move(line));
}

void ReportWriter::Headings(std::vector<ReportText> texts) {
    for (ReportText& t : texts)
        t.underline = true;
    Row(std::move(texts));
}

void ReportWriter::Text(const std::string& text, bool bold) {
    Row({{text, 0, bold}});
}

void ReportWriter::EndOfReport() {
    ReportLine line;
    line.texts = {{"***End of Report***", 0, true}};
    line.points = 12;
    line.centred = true;
    add(std::move(line));
}

namespace {

bool readInteger(const std::string& text, long long& value) {
    const std::string_view t = platform::trim(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

// A part of a time, at least two digits.
std::string part(long long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", value);
    return buf;
}

std::string clock(long long hours, long long minutes, long long seconds) {
    return part(hours) + ":" + part(minutes) + ":" + part(seconds);
}

} // namespace

std::string YesNo(const Field& value) {
    if (!value)
        return {};
    const std::string_view t = platform::trim(*value);
    if (t.empty() || t == "N")
        return "No";
    return t == "Y" ? "Yes" : "";
}

std::string OnOff(const Field& value) {
    if (!value)
        return {};
    const std::string_view t = platform::trim(*value);
    return t == "Y" ? "On" : t == "N" ? "Off" : "";
}

std::string MsTime(const Field& value) {
    long long v = 0;
    if (!value || !readInteger(*value, v) || v < 0)
        return "00:00:00";
    return clock(v / 3600000, (v / 60000) % 60, (v / 1000) % 60);
}

std::string OverflowData(const Field& value) {
    const std::string text = value.value_or("");
    if (text == "0")
        return {};
    long long s = 0;
    if (!readInteger(text, s) || s < 0)
        s = 0;
    return clock(s / 3600, (s / 60) % 60, s % 60);
}

std::string SkillLevel(const Field& value) {
    long long v = 0;
    readInteger(value.value_or(""), v);
    return PriorityToText(static_cast<int>(v));
}

std::string DeviceOption(const Field& value) {
    if (!value)
        return {};
    const std::string_view t = platform::trim(*value);
    return t == "DCHND"   ? "Handset"
           : t == "DCHED" ? "Headset"
           : t == "DCUSR" ? "User Preference"
                          : "None Set";
}

std::string BlankAsNoneSet(const Field& value) {
    const std::string t(platform::trim(value.value_or("")));
    return t.empty() ? "None set" : std::string(t);
}

std::string OverflowReason(const std::string& reason, const std::string& replacement) {
    return reason == "Overflow - No Agents" ? replacement : reason;
}

std::string DistributionString(const std::string& priorityRouting, const std::string& distributionType) {
    const std::string_view type = platform::trim(distributionType);
    const bool skill = platform::trim(priorityRouting) == "Y";
    if (type == "C")
        return skill ? "Skill Level - Circular" : "Circular";
    if (type == "L")
        return skill ? "Skill Level - Longest Waiting" : "Longest Waiting";
    return {};
}

std::string ContactPermission(const Field& value) {
    if (!value)
        return "Not Set";
    const std::string_view t = platform::trim(*value);
    if (t == "Y")
        return "Yes";
    if (t == "N" || t.empty())
        return "No";
    return *value;
}

} // namespace admin
