// The contact properties editor's sub-dialogs over its working copy (props_form.h): alternate
// spellings and keywords, contact notes, and the assistant with the alternate contacts. Each works
// on its own copy and writes into the working copy only on its Update, which sets the editor's
// changes-pending flag. Qt-free. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "admin/tables/config_graphs.h"

namespace admin {

class TPropsEditor;

// "Alternate First Name Spellings", "Alternate Last Name Spellings" and "Keyword List".
class TAlternatesEditor {
public:
    enum class Kind { FirstName, LastName, Keywords };
    TAlternatesEditor(TPropsEditor& props, Kind kind);
    std::string Caption() const;
    // The dialog's items, in list order.
    std::vector<TQDXContactItems> Items;
    std::string Name;
    bool NameTyped = false, UpdateEnabled = false;
    // The directory source maps this list: the dialog only shows it.
    bool ReadOnly = false;
    void NameEdited();
    // "&Add-->": false (its box shown) for an empty or listed name.
    bool Add();
    // "A&mend" of the line (-1 none selected: as Add).
    bool Amend(int line);
    // "&Delete" of the line.
    void Delete(int line);
    void Update();
    // "&Cancel": true when the dialog may close.
    bool Close();

private:
    TQDXContactItemsList& list() const;
    const char* property() const;
    TPropsEditor& props_;
    Kind kind_;
};

// "Contact Notes": the notes and the absent message, up to 3999 characters each.
class TContNotesEditor {
public:
    static constexpr size_t kMaxText = 3999;
    explicit TContNotesEditor(TPropsEditor& props);
    std::string Notes, AbsentMessage;
    // The directory source maps NOTES or ABSENT_MESSAGE.
    bool NotesReadOnly = false, AbsentReadOnly = false;
    void Update();

private:
    TPropsEditor& props_;
};

// "Alternate Departments": the departments a web directory contact belongs to besides its main
// one, moved between the available and the selected list.
class TAlternateDepartmentEditor {
public:
    struct Entry {
        const TDirectoryDepartment* Department = nullptr;
        std::string Caption, BranchName;
        // A department the contact had already: its item, kept with its reference.
        bool HasItem = false;
        TQDXContactItems Item;
    };
    // mainDeptRef: the main department chosen in the editor ("" for "None").
    TAlternateDepartmentEditor(TPropsEditor& props, const std::string& mainDeptRef);
    std::vector<Entry> Available, Selected;
    bool Changed = false;
    // Hidden for a contact from a directory source.
    bool UpdateVisible = true;
    bool UpdateEnabled() const { return Changed; }
    // ">" (the rows given), ">>", "<" and "<<".
    void Add(const std::vector<int>& rows);
    void AddAll();
    void Remove(const std::vector<int>& rows);
    void RemoveAll();
    // A column heading clicked: that list sorted by it, letter case ignored; each click turns
    // the column's direction, the first sorts descending.
    void Sort(bool selectedList, int column);
    void Update();
    bool Close();

private:
    void move(std::vector<Entry>& from, std::vector<Entry>& to, std::vector<int> rows);
    TPropsEditor& props_;
    bool descending_[2][2] = {{false, false}, {false, false}};
};

// "Alternate Extensions": the assistant and the ordered alternate contacts.
class TAltExtnsEditor {
public:
    explicit TAltExtnsEditor(TPropsEditor& props);
    // The assistant's contact reference ("" none) and the alternates' references in order.
    std::string Assistant;
    std::vector<std::string> Alternates;
    bool Changed = false, UpdateEnabled = false;
    // The chooser's candidates: every INTNL number of every other internal contact, in number
    // order (contact reference, number).
    std::vector<std::pair<std::string, std::string>> Candidates() const;
    // The chooser's "&OK" (false, its box shown, when refused).
    bool ChooseAssistant(const std::string& contactRef);
    bool ChooseAlternate(const std::string& contactRef);
    void DeleteAssistant();
    void DeleteAlternate(int row);
    void MoveUp(int row);
    void MoveDown(int row);
    // Writes the assistant and the alternates, numbered 1, 2, ..., into the working copy.
    void Update();
    bool Close();

private:
    TPropsEditor& props_;
};

} // namespace admin
