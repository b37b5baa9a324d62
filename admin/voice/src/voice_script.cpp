/*
 * Converts voice scripts between lines of text and the box objects edited in memory.
 * LoadScriptFile first collects the script details from all lines, then walks the sections,
 * handing each to a reader that builds a box and places it; sections of an unknown kind are kept
 * as text. SaveScriptFile writes everything back in a form the readers accept. The starting box's
 * name must be known before boxes are placed, and the agent and queue lists must be filled before
 * loading, because display names are looked up while actions are read. The readers share one line
 * index, which each leaves on its section's last line.
 */
#include "admin/voice/voice_script.h"

#include <charconv>
#include <exception>

#include "admin/base/gen_proc.h"
#include "admin/tables/config_graphs.h"
#include "platform/text.h"

namespace admin {

namespace {

// The model's failures go to the exception log; a log that cannot be written changes nothing.
void logFailure(std::string_view place, std::string_view message) {
    // Callers log from inside their own catch blocks, so an exception escaping here would replace
    // the false they are about to return.
    try {
        LogException(place, message);
    } catch (...) {
    }
}

// One kind of action: Word is what the script text stores, Prefix is what a description starts
// with.
struct TActionRow {
    uint8_t Code;
    const char* Word;
    const char* Prefix;
};
// Words must be upper case, because UpdateActionFromString compares them with upper-cased input.
constexpr TActionRow kActions[] = {
    {TAction::None, "", ""},
    {TAction::Agent, "AXFER", "Transfer To Agent : "},
    {TAction::Queue, "QXFER", "Transfer To Queue : "},
    {TAction::Device, "XXFER", "Transfer To Device : "},
    {TAction::GotoBox, "GOTO BOX", "Goto Box : "},
    {TAction::EndScript, "TERMINATE", "End Script"},
};

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix simply fails to
    // match.
    return text.substr(0, prefix.size()) == prefix;
}

// A decimal number as the text stores it: an optional sign and digits, nothing else.
bool decimal(std::string_view text, int32_t& out) {
    // from_chars takes a minus sign but not a plus, so the plus is removed first; the next check
    // refuses a second one, as in "++5".
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return false;
    // The whole text must be used up: "12" passes, "12x" fails although 12 has already been
    // written to out. A number too large for 32 bits fails and leaves out alone.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The key an "Action"/"Param" name addresses: "0"-"9", "H" for "#", "S" for "*"; 0 for none.
char keyOf(char c) {
    // Letters are tested in upper case only, since callers pass upper-cased names. The result for
    // key 0 is the character '0', which is not zero, so it is not mistaken for "none".
    if (c >= '0' && c <= '9')
        return c;
    if (c == 'H')
        return '#';
    if (c == 'S')
        return '*';
    return 0;
}

// The reverse of keyOf: the reader looks only at the first letter, so "Hash" and "Star" come back
// as '#' and '*'.
std::string keyName(char digit) {
    if (digit == '#')
        return "Hash";
    if (digit == '*')
        return "Star";
    return std::string(1, digit);
}

} // namespace

// None and an unknown code both give an empty word.
std::string TAction::GetStringAction() const {
    for (const TActionRow& r : kActions)
        if (r.Code == Code)
            return r.Word;
    return "";
}

// A queue action named Sales reads "Transfer To Queue : Sales". End Script takes no target, so its
// name is left out; an unknown code shows the name alone.
std::string TAction::ReadDescription() const {
    for (const TActionRow& r : kActions)
        if (r.Code == Code)
            return r.Code == EndScript ? r.Prefix : r.Prefix + DisplayName;
    return DisplayName;
}

void TAction::UpdateActionFromString(std::string_view word) {
    const std::string up = platform::upperCase(word);
    // The None row has an empty word, so without this return an empty value would match it and
    // reset Code. An unknown word matches no row and also leaves Code as it was.
    if (up.empty())
        return;
    for (const TActionRow& r : kActions)
        if (up == r.Word)
            Code = r.Code;
}

// Keys 1 to 9 map to branches 1 to 9, then 0 to 10, * to 11 and # to 12. Branch 0 therefore means
// "not a key": the attempt is logged and both fields keep their old values.
void TDigits::SetDigit(char digit) {
    int32_t branch = 0;
    if (digit >= '1' && digit <= '9')
        branch = digit - '0';
    else if (digit == '0')
        branch = 10;
    else if (digit == '*')
        branch = 11;
    else if (digit == '#')
        branch = 12;
    if (branch == 0) {
        logFailure("TDigits.SetDigit", "Not a telephone key: " + std::string(1, digit));
        return;
    }
    Digit = digit;
    BranchNumber = branch;
}

std::string TDigits::ReadDescription() const {
    return "Tone " + std::string(1, Digit) + " - " + Action.ReadDescription();
}

std::string TInvalidDigits::ReadDescription() const {
    return "Invalid Digits - " + Action.ReadDescription();
}

std::string TTimeOut::ReadDescription() const {
    return "Time Out - " + Action.ReadDescription();
}

// Returns a borrowed pointer, as the list keeps ownership; null when the key has no option yet.
TDigits* TDigitOptionsList::ReturnDigitObject(char digit) const {
    for (const auto& d : items_)
        if (d->Digit == digit)
            return d.get();
    return nullptr;
}

// The list holds pointers, so the returned address stays valid while it grows. Duplicates are not
// checked here; UpdateToneObject looks the key up first.
TDigits* TDigitOptionsList::Add(std::unique_ptr<TDigits> d) {
    items_.push_back(std::move(d));
    return items_.back().get();
}

std::unique_ptr<TDigits> TDigitOptionsList::Remove(const TDigits* d) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == d) {
            // Ownership is moved out before the erase, which would otherwise destroy the object
            // the caller is to receive.
            std::unique_ptr<TDigits> out = std::move(*it);
            items_.erase(it);
            return out;
        }
    return nullptr;
}

// Ignores case, so "Main" and "MAIN" count as the same name.
template <class Box> bool TCustomBoxList<Box>::BoxNameExists(std::string_view name) const {
    for (const auto& b : items_)
        if (platform::equalsIgnoreCase(b->Name, name))
            return true;
    return false;
}
// The member template is defined in this source file, so other sources can link only to the box
// types instantiated here. A new box type needs its own line.
template class TCustomBoxList<TDecisionBox>;
template class TCustomBoxList<TMessageBox>;

// The file name drops the first three characters of the reference: "ABC123" gives "123.scp". With
// three characters or fewer only ".scp" remains.
void TScriptLocation::SetID(std::string_view ref) {
    ID = std::string(ref);
    FileName = (ref.size() > 3 ? std::string(ref.substr(3)) : std::string()) + ".scp";
}

// The loop does not stop at a match, so the last of several equal references wins. No match gives
// an empty text.
std::string TMessageStringList::GetDescription(std::string_view ref) const {
    std::string found;
    for (const Entry& e : Items)
        if (e.Message.MessageRef == ref)
            found = e.Message.Description;
    return found;
}

// Null entries are skipped. An unknown reference gives an empty name.
std::string TAgentStringList::GetName(std::string_view ref) const {
    std::string found;
    for (const TQDXAgentDetails* a : Items)
        if (a && a->AgentRef == ref)
            found = a->LoginName;
    return found;
}

std::string TQueueStringList::GetName(std::string_view ref) const {
    std::string found;
    for (const TQDXQueueDetails* q : Items)
        if (q && q->QueueRef == ref)
            found = q->QueueName;
    return found;
}

// Removes the first match only and returns at once, because the erase invalidates the iterator.
// The list holds plain pointers, so the queue details themselves are not deleted.
void TQueueStringList::DeleteFromList(std::string_view ref) {
    for (auto it = Items.begin(); it != Items.end(); ++it)
        if (*it && (*it)->QueueRef == ref) {
            Items.erase(it);
            return;
        }
}

std::string TScriptsStringList::GetDescription(std::string_view ref) const {
    std::string found;
    for (const auto& l : Items)
        if (l->ID == ref)
            found = l->Description;
    return found;
}

// Takes what lies between the first "=" and the last character, which is expected to be "]":
// "[DECISION BOX=Main]" has 19 characters with "=" at 13, so 19 - 13 - 2 = 4 characters give
// "Main". The size check keeps that subtraction from going below zero.
std::string SectionBoxName(std::string_view header) {
    const size_t eq = header.find('=');
    if (eq == std::string_view::npos || header.size() < eq + 2)
        return "";
    return std::string(header.substr(eq + 1, header.size() - eq - 2));
}

// Together with ValueSection this splits at the first "=", so "Box Description=a=b" gives the
// value "a=b". A line without "=" yields an empty name and value, which no reader recognises.
// Spaces are kept.
std::string TScript::NameSection(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(0, eq));
}

std::string TScript::ValueSection(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

void TScript::Clear() {
    // StartingBox points into one of the two lists below, so it is dropped before the boxes are
    // destroyed. LoadScriptFile adds to what the lists hold, so a script to be loaded again needs
    // Clear first.
    StartingBox = nullptr;
    DecisionBoxes.Clear();
    MessageBoxes.Clear();
    OtherSections.clear();
    Location.SetID("");
    Location.Description.clear();
    Location.Path.clear();
}

// The result depends on action.Code, so the action word must be read before its parameter. For
// agents and queues the name is looked up, and an unknown reference keeps Param but shows no name.
// With None the parameter is discarded.
void TScript::UpdateAction(const std::string& value, TAction& action) const {
    action.Param = value;
    switch (action.Code) {
    case TAction::None:
        action.Param.clear();
        action.DisplayName.clear();
        break;
    case TAction::Agent:
        action.DisplayName = Agents.GetName(value);
        break;
    case TAction::Queue:
        action.DisplayName = Queues.GetName(value);
        break;
    default:
        action.DisplayName = value;
        break;
    }
}

// The "Action" and "Param" lines of a key arrive separately and meet in one object: the first
// creates the option, the second finds it again. A new option gets its digit before it joins the
// list, since later lookups go by Digit.
void TScript::UpdateToneObject(char digit, const std::string& line, bool isAction, TDecisionBox& box) const {
    TDigits* option = box.DigitOptions.ReturnDigitObject(digit);
    std::unique_ptr<TDigits> fresh;
    if (!option) {
        fresh = std::make_unique<TDigits>();
        option = fresh.get();
    }
    if (isAction)
        option->Action.UpdateActionFromString(line);
    else
        UpdateAction(line, option->Action);
    option->SetDigit(digit);
    if (fresh)
        box.DigitOptions.Add(std::move(fresh));
}

// Each action is written before its parameter, as UpdateAction needs on the way back. The reader
// takes the box name from the header, not from the "Box Name" line.
void TScript::WriteOutDecisionBoxes() {
    for (size_t i = 0; i < DecisionBoxes.Count(); ++i) {
        const TDecisionBox& b = *DecisionBoxes.Item(i);
        Lines.push_back("[DECISION BOX=" + b.Name + "]");
        Lines.push_back("Box Name=" + b.Name);
        Lines.push_back("Box Description=" + b.Description);
        Lines.push_back("Greeting Message=" + b.Greeting.MessageRef);
        Lines.push_back("Invalid Digit Message=" + b.InvalidDigits.Message.MessageRef);
        Lines.push_back("Retries=" + std::to_string(b.InvalidDigits.Retries));
        Lines.push_back("Max Retries Action=" + b.InvalidDigits.Action.GetStringAction());
        Lines.push_back("Max Retries Param=" + b.InvalidDigits.Action.Param);
        Lines.push_back("Time Out=" + std::to_string(b.TimeOut.Seconds));
        Lines.push_back("Time Out Action=" + b.TimeOut.Action.GetStringAction());
        Lines.push_back("Time Out Param=" + b.TimeOut.Action.Param);
        for (size_t k = 0; k < b.DigitOptions.Count(); ++k) {
            const TDigits& d = *b.DigitOptions.Item(k);
            // Key # with a queue action and parameter Q1 gives "ActionHash=QXFER" and
            // "ParamHash=Q1".
            Lines.push_back("Action" + keyName(d.Digit) + "=" + d.Action.GetStringAction());
            Lines.push_back("Param" + keyName(d.Digit) + "=" + d.Action.Param);
        }
        Lines.emplace_back();
    }
}

void TScript::WriteOutMessageBoxes() {
    for (size_t i = 0; i < MessageBoxes.Count(); ++i) {
        const TMessageBox& b = *MessageBoxes.Item(i);
        Lines.push_back("[PLAY MESSAGE BOX=" + b.Name + "]");
        Lines.push_back("Box Name=" + b.Name);
        Lines.push_back("Box Description=" + b.Description);
        Lines.push_back("Greeting Message=" + b.Greeting.MessageRef);
        Lines.push_back("Follow On Action=" + b.FollowOn.GetStringAction());
        Lines.push_back("Follow On Param=" + b.FollowOn.Param);
        Lines.emplace_back();
    }
}

// Rebuilds the text in Lines and copies it to ScriptLines only once complete, so a false result
// leaves the previous ScriptLines intact. It writes no file itself.
bool TScript::SaveScriptFile() {
    try {
        Lines.clear();
        Lines.emplace_back("[SCRIPT DETAILS]");
        Lines.push_back("Script ID=" + Location.ID);
        Lines.push_back("Script Description=" + Location.Description);
        Lines.push_back("Script Path=" + Location.Path);
        std::string start;
        // The box's present name is used, so a renamed starting box is saved correctly. Without a
        // box object, the loaded name counts only if a kept section still bears it; otherwise the
        // save is refused.
        if (StartingBox) {
            start = StartingBox->Name;
        } else {
            // A kept box of another kind may be where the call starts.
            for (const auto& s : OtherSections)
                if (!StartingBoxName.empty() && SectionBoxName(s.front()) == StartingBoxName)
                    start = StartingBoxName;
            if (start.empty())
                return false;
        }
        Lines.push_back("Starting Box=" + start);
        Lines.emplace_back();
        WriteOutDecisionBoxes();
        WriteOutMessageBoxes();
        // Kept sections go back line for line. The blank line added here does not pile up over
        // repeated saves, because ReadOtherSection strips trailing blanks.
        for (const auto& s : OtherSections) {
            Lines.insert(Lines.end(), s.begin(), s.end());
            Lines.emplace_back();
        }
        Lines.emplace_back("[END]");
        ScriptLines = Lines;
        return true;
    } catch (const std::exception& e) {
        logFailure("TScript.SaveScriptFile", e.what());
        return false;
    }
}

// Names must match in exact case here, whereas the box readers ignore case. Setting the ID also
// derives the file name anew.
void TScript::ReadScriptDetails(const std::string& line) {
    const std::string name = NameSection(line), value = ValueSection(line);
    if (name == "Script ID")
        Location.SetID(value);
    else if (name == "Script Description")
        Location.Description = value;
    else if (name == "Script Path")
        Location.Path = value;
    else if (name == "Starting Box")
        StartingBoxName = value;
}

// Relies on StartingBoxName having been read already. The starting box goes to the front of its
// list and StartingBox borrows a pointer to it; the name is compared in exact case.
void TScript::Place(std::unique_ptr<TDecisionBox> box) {
    box->NeedsNode = false;
    if (box->Name == StartingBoxName)
        StartingBox = DecisionBoxes.Insert(0, std::move(box));
    else
        DecisionBoxes.Add(std::move(box));
}

// StartingBox is shared by both box kinds, so if two boxes bear the starting name, the one placed
// later is kept as the start.
void TScript::Place(std::unique_ptr<TMessageBox> box) {
    box->NeedsNode = false;
    if (box->Name == StartingBoxName)
        StartingBox = MessageBoxes.Insert(0, std::move(box));
    else
        MessageBoxes.Add(std::move(box));
}

// On entry i is the header's index; on success it is the section's last line, so the caller's ++i
// lands on the next header. With a header at 5 and the next at 18, j stops at 18 and i becomes 17.
bool TScript::ReadDecBoxDetails(size_t& i) {
    auto box = std::make_unique<TDecisionBox>(SectionBoxName(Lines[i]));
    size_t j = i + 1;
    // The line right after the header belongs to the section even if it begins with "["; from the
    // second line on, "[" ends it.
    for (bool first = true; j < Lines.size() && (first || !startsWith(Lines[j], "[")); ++j, first = false) {
        const std::string& line = Lines[j];
        const std::string name = platform::upperCase(NameSection(line)), value = ValueSection(line);
        if (startsWith(name, "ACTION") || startsWith(name, "PARAM")) {
            const bool isAction = startsWith(name, "ACTION");
            // Index of the key character: "ACTION5" has it at 6 and "PARAM5" at 5. A name that
            // ends before it, or holds no known key there, is skipped.
            const size_t at = isAction ? 6 : 5;
            if (const char key = name.size() > at ? keyOf(name[at]) : 0)
                UpdateToneObject(key, value, isAction, *box);
        } else if (name == "BOX DESCRIPTION") {
            box->Description = value;
        } else if (name == "GREETING MESSAGE") {
            box->Greeting.MessageRef = value;
        } else if (name == "INVALID DIGIT MESSAGE") {
            box->InvalidDigits.Message.MessageRef = value;
        } else if (name == "RETRIES") {
            // A value that is not a plain number, an empty one included, fails the whole load; the
            // box is dropped because it has not been placed yet.
            if (!decimal(value, box->InvalidDigits.Retries))
                return false;
        } else if (name == "MAX RETRIES ACTION") {
            box->InvalidDigits.Action.UpdateActionFromString(value);
        } else if (name == "MAX RETRIES PARAM") {
            UpdateAction(value, box->InvalidDigits.Action);
        } else if (name == "TIME OUT") {
            if (!decimal(value, box->TimeOut.Seconds))
                return false;
        } else if (name == "TIME OUT ACTION") {
            box->TimeOut.Action.UpdateActionFromString(value);
        } else if (name == "TIME OUT PARAM") {
            UpdateAction(value, box->TimeOut.Action);
        }
    }
    if (j >= Lines.size())
        return false; // the section runs to the end of the text
    Place(std::move(box));
    i = j - 1;
    return true;
}

// Follows the same index rule as ReadDecBoxDetails. A "Box Name" line starts a new box under that
// name and discards values read so far, so it has to come before the other lines, as
// WriteOutMessageBoxes puts it.
bool TScript::ReadMsgBoxDetails(size_t& i) {
    auto box = std::make_unique<TMessageBox>(SectionBoxName(Lines[i]));
    size_t j = i + 1;
    for (bool first = true; j < Lines.size() && (first || !startsWith(Lines[j], "[")); ++j, first = false) {
        const std::string& line = Lines[j];
        const std::string name = platform::upperCase(NameSection(line)), value = ValueSection(line);
        if (name == "BOX NAME")
            box = std::make_unique<TMessageBox>(value);
        else if (name == "BOX DESCRIPTION")
            box->Description = value;
        else if (name == "GREETING MESSAGE")
            box->Greeting.MessageRef = value;
        else if (name == "FOLLOW ON ACTION")
            box->FollowOn.UpdateActionFromString(value);
        else if (name == "FOLLOW ON PARAM")
            UpdateAction(value, box->FollowOn);
    }
    if (j >= Lines.size())
        return false;
    Place(std::move(box));
    i = j - 1;
    return true;
}

// Keeps a section of unknown kind as text, header first, which SaveScriptFile relies on when it
// reads s.front(). Here even the first line after the header can end the section.
bool TScript::ReadOtherSection(size_t& i) {
    std::vector<std::string> section{Lines[i]};
    size_t j = i + 1;
    for (; j < Lines.size() && !startsWith(Lines[j], "["); ++j)
        section.push_back(Lines[j]);
    // Trailing blank lines are dropped, but never the header, even when nothing else is left.
    while (section.size() > 1 && platform::trim(section.back()).empty())
        section.pop_back();
    OtherSections.push_back(std::move(section));
    i = j - 1;
    return j < Lines.size();
}

// True only if an "[END]" line is reached. On failure the boxes placed up to then stay in the
// lists, so the caller must not take them for a whole script.
bool TScript::LoadScriptFile(const std::vector<std::string>& text) {
    try {
        Lines = text;
        // A separate first pass, because Place needs the starting box's name and the details may
        // stand after the boxes. Every line is examined, whatever its section, and a later one
        // overrides an earlier one.
        for (const std::string& line : Lines)
            ReadScriptDetails(line);
        for (size_t i = 0; i < Lines.size(); ++i) {
            const std::string up = platform::upperCase(Lines[i]);
            // An "[END]" on the very first line does not end the script, and the last branch below
            // excludes it from being kept as a section.
            if (i > 0 && up == "[END]")
                return true;
            if (up == "[SCRIPT DETAILS]") {
                if (i + 1 < Lines.size())
                    ReadScriptDetails(Lines[i + 1]);
                ++i; // the next line is never a header
            } else if (startsWith(up, "[DECISION BOX")) {
                if (!ReadDecBoxDetails(i))
                    return false;
            } else if (startsWith(up, "[PLAY MESSAGE BOX")) {
                if (!ReadMsgBoxDetails(i))
                    return false;
            } else if (startsWith(up, "[") && up != "[END]") {
                if (!ReadOtherSection(i))
                    return false;
            }
        }
        return false; // no "[END]" after the sections
    } catch (const std::exception& e) {
        logFailure("TScript.LoadScriptFile", e.what());
        return false;
    }
}

} // namespace admin
