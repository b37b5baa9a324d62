// The voice-script model of the voice editor: one script's boxes, the text in which a script
// travels to and from the voice server (TScript::SaveScriptFile, TScript::LoadScriptFile; the
// voice server reads the same text, docs/voice_scripts.md), the record of a stored script, and
// the lookup lists the editor's pages fill. No input or output of its own. Sections of box kinds
// the editor does not edit are kept as they were read and written back, so opening and saving a
// script never drops a box at the voice server. See docs/admin.md. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/sql/voice_requests.h"

namespace admin {

class TQDXAgentDetails;
class TQDXQueueDetails;

class TAction {
public:
    enum : uint8_t { None = 0, Agent = 1, Queue = 2, Device = 3, GotoBox = 4, EndScript = 5 };
    uint8_t Code = None;
    std::string DisplayName;
    std::string Param;

    // "AXFER", "QXFER", "XXFER", "GOTO BOX", "TERMINATE"; empty for none.
    std::string GetStringAction() const;
    // "Transfer To Agent : " and so on, then the display name; "End Script" alone.
    std::string ReadDescription() const;
    // The code of the word, compared upper-cased; a word of no action keeps the code.
    void UpdateActionFromString(std::string_view word);
};

class TDigits {
public:
    int32_t BranchNumber = 0;
    char Digit = 0;
    TAction Action;
    // "1"-"9" their value, "0" 10, "*" 11, "#" 12; any other character keeps both and is logged.
    void SetDigit(char digit);
    std::string ReadDescription() const;
};

class TInvalidDigits {
public:
    int32_t BranchNumber = 13;
    int32_t Retries = 0;
    TMessageItem Message;
    TAction Action;
    std::string ReadDescription() const;
};

class TTimeOut {
public:
    int32_t BranchNumber = 14;
    int32_t Seconds = 0;
    TAction Action;
    std::string ReadDescription() const;
};

class TCustomBox {
public:
    explicit TCustomBox(std::string name) : Name(name), OldName(std::move(name)) {}
    virtual ~TCustomBox() = default;
    std::string Name, OldName, Description;
    TMessageItem Greeting;
    bool NeedsNode = false;

    void SetName(std::string name) { Name = std::move(name); }
    bool NameHasChanged() const { return Name != OldName; }
    // False acknowledges the rename; true changes nothing.
    void SetNameChangedInd(bool changed) {
        if (!changed)
            OldName = Name;
    }
};

class TDigitOptionsList {
public:
    TDigits* ReturnDigitObject(char digit) const;
    TDigits* Add(std::unique_ptr<TDigits> d);
    size_t Count() const { return items_.size(); }
    TDigits* Item(size_t i) const { return items_[i].get(); }
    std::unique_ptr<TDigits> Remove(const TDigits* d);

private:
    std::vector<std::unique_ptr<TDigits>> items_;
};

class TDecisionBox : public TCustomBox {
public:
    using TCustomBox::TCustomBox;
    TDigitOptionsList DigitOptions;
    TTimeOut TimeOut;
    TInvalidDigits InvalidDigits;
};

class TMessageBox : public TCustomBox {
public:
    using TCustomBox::TCustomBox;
    TAction FollowOn;
};

// A list of boxes that owns them.
template <class Box> class TCustomBoxList {
public:
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    Box* Item(size_t i) const { return items_[i].get(); }
    Box* Add(std::unique_ptr<Box> b) {
        items_.push_back(std::move(b));
        return items_.back().get();
    }
    Box* Insert(size_t at, std::unique_ptr<Box> b) {
        return items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(b))->get();
    }
    std::unique_ptr<Box> Remove(const Box* b) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->get() == b) {
                std::unique_ptr<Box> out = std::move(*it);
                items_.erase(it);
                return out;
            }
        return nullptr;
    }
    // Whether a box has that name, ignoring case.
    bool BoxNameExists(std::string_view name) const;

private:
    std::vector<std::unique_ptr<Box>> items_;
};

class TScriptLocation {
public:
    std::string FileName = ".scp";
    std::string ID, Description, Path;
    std::vector<std::string> Lines;
    // Stores the reference; the file name is its characters from the fourth on and ".scp".
    void SetID(std::string_view ref);
};

// Lookup lists: the texts a combo box shows, each with its record.
class TMessageStringList {
public:
    struct Entry {
        std::string Text;
        TMessageItem Message;
    };
    std::vector<Entry> Items;
    void Add(TMessageItem m) { Items.push_back({m.Description, std::move(m)}); }
    // The description of the last entry with the reference; empty when none.
    std::string GetDescription(std::string_view ref) const;
};

class TAgentStringList {
public:
    std::vector<const TQDXAgentDetails*> Items; // not owned, shown by login name
    std::string GetName(std::string_view ref) const;
};

class TQueueStringList {
public:
    std::vector<const TQDXQueueDetails*> Items; // not owned, shown by name
    std::string GetName(std::string_view ref) const;
    void DeleteFromList(std::string_view ref);
};

class TScriptsStringList {
public:
    std::vector<std::unique_ptr<TScriptLocation>> Items; // shown by description
    std::string GetDescription(std::string_view ref) const;
};

class TScript {
public:
    std::vector<std::string> Lines;
    std::vector<std::string> ScriptLines;
    std::string StartingBoxName;
    TCustomBox* StartingBox = nullptr; // one of the boxes, or none
    TCustomBoxList<TDecisionBox> DecisionBoxes;
    TCustomBoxList<TMessageBox> MessageBoxes;
    // Sections of other box kinds, each its header and lines as read (trailing empty lines
    // dropped), written back after the message boxes.
    std::vector<std::vector<std::string>> OtherSections;
    TMessageStringList Messages;
    TAgentStringList Agents;
    TQueueStringList Queues;
    std::vector<std::string> Devices;
    TScriptLocation Location;

    // Frees every box and the kept sections and empties the location; the lookup lists, Lines
    // and ScriptLines stay.
    void Clear();
    // Lines (and ScriptLines) become the script's text; false, with Lines incomplete, without a
    // starting box.
    bool SaveScriptFile();
    // Reads the text into the script (Clear first); false when it has no "[END]" after its
    // sections, a box section runs to the end of the text, or a number is not decimal.
    bool LoadScriptFile(const std::vector<std::string>& text);

    void UpdateAction(const std::string& value, TAction& action) const;
    void UpdateToneObject(char digit, const std::string& line, bool isAction, TDecisionBox& box) const;
    static std::string NameSection(std::string_view line);
    static std::string ValueSection(std::string_view line);

private:
    void WriteOutDecisionBoxes();
    void WriteOutMessageBoxes();
    void ReadScriptDetails(const std::string& line);
    // Each reads the section at `i` (its header) and leaves `i` at its last line.
    bool ReadDecBoxDetails(size_t& i);
    bool ReadMsgBoxDetails(size_t& i);
    bool ReadOtherSection(size_t& i);
    void Place(std::unique_ptr<TDecisionBox> box);
    void Place(std::unique_ptr<TMessageBox> box);
};

// The box name of a section header: the text between its first "=" and its last character.
std::string SectionBoxName(std::string_view header);

} // namespace admin
