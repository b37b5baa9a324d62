// Template files: the layout of the open windows written as a profile file and read back one
// window at a time (docs/wallboard.md).
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/text.h"
#include "wallboard/settings.h"
#include "wallboard/window_models.h"

namespace wallboard {

namespace {

// SaveTemplate writes this section name as the literal "[GENERAL]", so the two have to change
// together.
constexpr std::string_view kGeneral = "GENERAL";

std::string yesNo(bool value) {
    return value ? "Yes" : "No";
}

// "YES" in any letter case is true, anything else false.
bool readYes(const platform::IniFile& file, std::string_view section, std::string_view key,
             std::string_view fallback) {
    // The fallback passes through the same comparison, so a caller may give "YES" or "No" and a
    // missing key behaves like a key holding that text.
    return platform::upperCase(file.readString(section, key, fallback)) == "YES";
}

// Window 3 gives "WIN3", and its second panel block is "WIN3PAN2". The writer and the readers
// build their names from here, so a change makes files saved earlier unreadable.
std::string windowSection(int n) {
    return "WIN" + std::to_string(n);
}

// Shorter text comes back unchanged; "ABCDEFGHIJK" with a limit of 9 gives "ABCDEFGHI".
std::string cut(const std::string& text, size_t most) {
    return text.size() > most ? text.substr(0, most) : text;
}

// The lines of one window block and its visible panels' blocks, numbered 1 on.
void writeWindow(std::vector<std::string>& lines, const TWindowProperties& m, const std::string& section) {
    // Both stay empty when the model has no queue or agent behind it. The block is still written,
    // so the window numbers keep running without a gap.
    std::string ref, name;
    if (m.Kind() == TWindowProperties::TKind::Queue) {
        const TDefaultQueueInfo* q = static_cast<const TQueueProperties&>(m).QueueInfo;
        ref = q ? q->QueueRef : std::string();
        name = q ? q->QueueName : std::string();
    } else {
        const TDefaultAgent* a = static_cast<const TAgentProperties&>(m).AgentInfo;
        // Only agent windows have these limits; a queue's reference and name are written whole. An
        // agent's Ref can therefore be shorter than the reference the window is indexed under in
        // memory.
        ref = a ? cut(a->AgentReference, 9) : std::string();
        name = a ? cut(a->FullName, 40) : std::string();
    }
    auto add = [&](std::string_view key, const std::string& value) {
        lines.push_back(std::string(key) + "=" + value);
    };
    auto number = [](int32_t v) { return std::to_string(v); };
    lines.push_back("[" + section + "]");
    add("Title", m.FormCaption);
    add("AbbreviateTitle", yesNo(m.AbbreviateTitle));
    add("Top", number(m.FormTop));
    add("Left", number(m.FormLeft));
    add("Width", number(m.FormWidth));
    add("Height", number(m.FormHeight));
    add("Maximized", yesNo(m.FormMaximized));
    add("Minimized", yesNo(m.FormMinimized));
    add("MinimizedTop", number(m.IconTop));
    add("MinimizedLeft", number(m.IconLeft));
    add("MinimizedWidth", number(m.IconWidth));
    add("MinimizedHeight", number(m.IconHeight));
    add("Ref", ref);
    add("Name", name);
    // Has to equal the number of PAN blocks written below, because LoadTemplate uses it as its
    // upper bound. Both count the panels whose ItemVisible is set.
    add("Items", number(m.GetVisiblePanels()));
    lines.push_back("[END]");
    lines.push_back("");
    // In the panel list's order (a queue window's clicked panel first).
    int shown = 0;
    // Rows are walked in display order, but panel data is addressed by slot, so each row is
    // translated first. Numbers are given to visible panels only: with four rows and the second
    // hidden, the blocks are PAN1, PAN2 and PAN3, without a hole that the loader would read as a
    // missing block.
    for (int line = 0; line < m.StatList.Count(); ++line) {
        const int slot = m.SlotOf(line);
        if (slot < 0 || !m.Panel(slot).ItemVisible)
            continue;
        const TQStatItem& p = m.Panel(slot);
        // Indexed by slot and not by row: moving a panel to the front does not move its placement.
        const TPanelPlacement& at = m.Placements[static_cast<size_t>(slot)];
        lines.push_back("[" + section + "PAN" + std::to_string(++shown) + "]");
        add("StatItem", std::string(p.StatItem));
        add("Top", number(at.Top));
        add("Left", number(at.Left));
        add("Width", number(at.Width));
        add("Height", number(at.Height));
        add("TitleHeight", number(at.TitleHeight));
        // The two Normal colours are stored, not PanelColour and FontColour, which hold what the
        // panel shows at the moment.
        add("BackGroundColour", number(p.NormalBackgroundColour));
        add("Font", p.FontName);
        add("FontColour", number(p.NormalFontColour));
        add("AlarmColour", number(p.PanelAlarmSettings.BackgroundColour));
        add("AlarmFontColour", number(p.PanelAlarmSettings.AlarmFontColour));
        add("AlarmThreshold", number(p.PanelAlarmSettings.Threshold));
        add("AlarmWarning", yesNo(p.PanelAlarmSettings.RaiseWarning));
        add("AlarmFlash", yesNo(p.PanelAlarmSettings.FlashOnWarning));
        lines.push_back("[END]");
        lines.push_back("");
    }
}

bool writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                std::string& error) {
    std::string text;
    for (const std::string& l : lines)
        text.append(l).append("\r\n");
    // The joined text is parsed into an IniFile because saving is done by that class; its error
    // text is copied out, since the object ends with this function.
    const platform::IniFile out = platform::IniFile::parse(text);
    if (out.save(file))
        return true;
    error = out.error();
    return false;
}

} // namespace

// Writes all open windows to the file and reports failure by returning false after logging it; no
// standard exception leaves the method.
bool TTemplateSettings::SaveTemplate(const std::filesystem::path& file, TApplicationSettings& app,
                                     const std::string& focusedWindow) {
    services_.assertLoopThread();
    try {
        services_.trace("\"TTemplateSettings.SaveTemplate\" TemplatePathAndFileName:" + file.string());
        // A closed window's model stays listed until its destroy event: it is no longer saved.
        std::vector<const TWindowProperties*> open;
        for (int i = 0; i < Windows.Count(); ++i)
            if (!Window(i).Closing)
                open.push_back(&Window(i));
        // Counts only the windows gathered above, so the number in the file matches the WIN
        // blocks. With three open windows open[2] becomes WIN1, open[1] WIN2 and open[0] WIN3.
        const int count = static_cast<int>(open.size());
        std::vector<std::string> lines = {"[GENERAL]",
                                          "Windows=" + std::to_string(count),
                                          "ApplicationTop=" + std::to_string(app.Top),
                                          "ApplicationLeft=" + std::to_string(app.Left),
                                          "ApplicationWidth=" + std::to_string(app.Width),
                                          "ApplicationHeight=" + std::to_string(app.Height),
                                          "ApplicationMaximized=" + yesNo(app.Maximized),
                                          "FocusedWindow=" + focusedWindow,
                                          "[END]",
                                          ""};
        std::string error;
        // The general block first, so a failure in a window block still leaves it on disk.
        if (!writeLines(file, lines, error))
            throw std::runtime_error(error);
        // Window 1 is the least recently activated, the last entry of the list.
        for (int k = count; k >= 1; --k)
            writeWindow(lines, *open[static_cast<size_t>(k - 1)], windowSection(count - k + 1));
        // The general block is still at the head of the lines, so this second save holds the whole
        // template and not just the windows.
        if (!writeLines(file, lines, error))
            throw std::runtime_error(error);
        // Set only after both saves succeeded. A failed save leaves the current template name and
        // the modified flag as they were.
        TemplatePathAndFileName = file.string();
        app.CurrentTemplate = file.string();
        TemplateModified = false;
        return true;
    } catch (const std::exception& e) {
        services_.logException("TTemplateSettings.SaveTemplate", e.what());
        return false;
    }
}

// Besides returning the count it stores it in TotalWindows, which is 0 when the file can't be
// loaded.
int TTemplateSettings::GetTotalTemplateWindows(const std::filesystem::path& file) {
    try {
        services_.trace("\"TTemplateSettings.GetTotalTemplateWindows\" TemplatePathAndFileName:" +
                        file.string());
        // Taken over before the load, so the path changes even when the file turns out to be
        // unreadable.
        TemplatePathAndFileName = file.string();
        platform::IniFile in;
        // A negative count in the file becomes 0, so callers can loop from 1 to the result.
        TotalWindows = in.load(file) ? std::max(0, in.readInt(kGeneral, "Windows", 0)) : 0;
    } catch (const std::exception& e) {
        services_.logException("TTemplateSettings.GetTotalTemplateWindows", e.what());
        TotalWindows = 0;
    }
    return TotalWindows;
}

// Loads the file anew on each call and gives an empty string when that fails. Despite its name it
// reads any window block, so for an agent window it returns the agent's reference, cut to 9
// characters.
std::string TTemplateSettings::GetQueueRef(const std::filesystem::path& file, int n) const {
    try {
        platform::IniFile in;
        return in.load(file) ? in.readString(windowSection(n), "Ref") : std::string();
    } catch (const std::exception& e) {
        services_.logException("TTemplateSettings.GetQueueRef", e.what());
        return {};
    }
}

// Like GetQueueRef, but for the caption stored under Title.
std::string TTemplateSettings::GetQueueTitle(const std::filesystem::path& file, int n) const {
    try {
        platform::IniFile in;
        return in.load(file) ? in.readString(windowSection(n), "Title") : std::string();
    } catch (const std::exception& e) {
        services_.logException("TTemplateSettings.GetQueueTitle", e.what());
        return {};
    }
}

// Fills an existing model from block n, counted from 1. The block does not say whether it was a
// queue or an agent window, so the caller has to pass a model of the right kind.
void TTemplateSettings::LoadTemplate(const std::filesystem::path& file, TWindowProperties& m, int n,
                                     TApplicationSettings& app) {
    services_.assertLoopThread();
    const char* routine = m.Kind() == TWindowProperties::TKind::Queue ? "TTemplateSettings.LoadQueue"
                                                                      : "TTemplateSettings.LoadAgent";
    try {
        services_.trace("\"TTemplateSettings.LoadTemplate\" TemplatePathAndFileName:" + file.string());
        platform::IniFile in;
        // Thrown to reach the handler below before any setting or model field has been touched.
        if (!in.load(file))
            throw std::runtime_error(in.error());
        // The application's own values are read again with every window, so loading several
        // windows of one file sets them to the same values each time.
        app.Top = in.readInt(kGeneral, "ApplicationTop", 0);
        app.Left = in.readInt(kGeneral, "ApplicationLeft", 0);
        app.Width = in.readInt(kGeneral, "ApplicationWidth", 0);
        app.Height = in.readInt(kGeneral, "ApplicationHeight", 0);
        app.Maximized = readYes(in, kGeneral, "ApplicationMaximized", "No");
        app.FocusedWindow = in.readString(kGeneral, "FocusedWindow", "No");

        const std::string s = windowSection(n);
        const bool queue = m.Kind() == TWindowProperties::TKind::Queue;
        m.FormCaption = in.readString(s, "Title");
        m.AbbreviateTitle = readYes(in, s, "AbbreviateTitle", "No");
        m.FormTop = in.readInt(s, "Top", 0);
        m.FormLeft = in.readInt(s, "Left", 0);
        m.FormWidth = in.readInt(s, "Width", 0);
        m.FormHeight = in.readInt(s, "Height", 0);
        // Without the key a queue window opens maximized and an agent window does not.
        m.FormMaximized = readYes(in, s, "Maximized", queue ? "YES" : "No");
        m.FormMinimized = readYes(in, s, "Minimized", "No");
        m.IconTop = in.readInt(s, "MinimizedTop", 0);
        m.IconLeft = in.readInt(s, "MinimizedLeft", 0);
        m.IconWidth = in.readInt(s, "MinimizedWidth", 0);
        m.IconHeight = in.readInt(s, "MinimizedHeight", 0);
        const int items = in.readInt(s, "Items", 0);
        m.LoadedFromTemplate = true;
        // A count beyond the panels a window has reads no more blocks than it could fill.
        for (int i = 1; i <= items && i <= kAgentPanels; ++i) {
            const std::string block = s + "PAN" + std::to_string(i);
            // The panel is found by its full name, not by block number. A block for "Number of
            // Operators" finds no slot in a queue window that has "Number of Users" instead and is
            // skipped; the next block is still read.
            const int slot = m.FindQInfoItem(in.readString(block, "StatItem"));
            if (slot < 0)
                continue;
            TQStatItem& p = m.Panel(slot);
            services_.trace(std::string("\"") + routine + "\" InfoItem:" + std::string(p.StatItem));
            // Only noted as wanted: ItemVisible is not changed here, and marks already set for
            // other slots stay.
            m.ShownItems[static_cast<size_t>(slot)] = true;
            // The configured look of this statistic fills in for colours and font the block lacks.
            // Placement values fall back to what the model already holds.
            const TQStatSettings look = app.DefaultColours.GetColourObject(p.StatItem);
            TPanelPlacement& at = m.Placements[static_cast<size_t>(slot)];
            at.Top = in.readInt(block, "Top", at.Top);
            at.Left = in.readInt(block, "Left", at.Left);
            at.Width = in.readInt(block, "Width", at.Width);
            at.Height = in.readInt(block, "Height", at.Height);
            at.TitleHeight = in.readInt(block, "TitleHeight", at.TitleHeight);
            const int32_t background = in.readInt(block, "BackGroundColour", look.Background);
            // The current and the normal background are set together, so the panel starts in its
            // ordinary look. Font and font colour below follow the same pattern.
            p.SetBackgroundColour(background);
            p.NormalBackgroundColour = background;
            const std::string font = in.readString(block, "Font", look.FontName);
            const int32_t colour = in.readInt(block, "FontColour", look.FontColour);
            p.SetFont(font, colour);
            p.NormalFontColour = colour;
            p.NormalFontName = font;
            TAlarmSettings& alarm = p.PanelAlarmSettings;
            // Missing alarm keys do not keep the alarm settings the panel was created with: they
            // become 0 or No.
            alarm.BackgroundColour = in.readInt(block, "AlarmColour", 0);
            alarm.AlarmFontColour = in.readInt(block, "AlarmFontColour", 0);
            alarm.Threshold = in.readInt(block, "AlarmThreshold", 0);
            alarm.RaiseWarning = readYes(in, block, "AlarmWarning", "No");
            alarm.FlashOnWarning = readYes(in, block, "AlarmFlash", "No");
        }
        // Runs after the flag was read, as it rebuilds the titles from it and reports each row as
        // changed.
        m.SetTitles(m.AbbreviateTitle);
        TemplatePathAndFileName = file.string();
        app.CurrentTemplate = file.string();
    } catch (const std::exception& e) {
        // The failure is only logged, as there is no return value. Fields read before it keep
        // their new values, while the template path is not taken over.
        services_.logException(routine, e.what());
    }
}

// Resets only the template's own state; the windows in the list and app.CurrentTemplate are left
// alone.
void TTemplateSettings::Clear() {
    services_.assertLoopThread();
    TemplateModified = false;
    TemplatePathAndFileName = "Untitled";
    TotalWindows = 0;
}

} // namespace wallboard
