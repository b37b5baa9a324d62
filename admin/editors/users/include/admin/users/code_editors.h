// The reason code editor ("&Reason Codes...": unavailable and break reasons) and the completion
// code editor ("C&all Completion...": completion codes, completion groups and the codes of each
// group). Qt-free controllers on the frame of editor_frame.h; their views are code_editor_forms.h.
// A code list page holds the listed rows, the record shown (none while a new one is entered), the
// fields the view shows and whether "&Update" is pending. See docs/admin.md "The editors".
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_rows.h"

namespace admin {

// What a code list page shows: a code (or a group's name) and its description; the group's
// multiple-selection box.
struct TCodeFields {
    std::string Code, Description;
    bool MultiSelection = false;
};

struct TCodeListPage {
    explicit TCodeListPage(std::vector<std::string> headings) : Rows(std::move(headings)) {}
    TEditorRows Rows;
    // The record shown; null while nothing is or a new one is entered.
    void* Current = nullptr;
    // The row shown; -1.
    int CurrentRow() const { return Current == nullptr ? -1 : Rows.RowOf(Current); }
    TCodeFields Fields;
    // "&Update" is enabled.
    bool Pending = false;
    // The properties box is enabled (a row shown or a new one entered).
    bool BoxEnabled = false;
};

class TReasonCodesEditor final : public TEditorFrame {
public:
    enum Page { Unavailable = 0, Break = 1 };
    static constexpr int kReasonRefKind = 7;

    explicit TReasonCodesEditor(TAdminContext& context) : TEditorFrame(context) {}

    bool FormInitialise();
    int ConfirmAbandonChanges() override;

    TCodeListPage& PageOf(Page page) { return pages_[page]; }
    // Shows the first row of the page (or none).
    void ShowFirst(Page page);
    // A click on a row (-1 none): after the pending question; false when the user stayed.
    bool SelectRow(Page page, int row);
    void Edited(Page page) { pages_[page].Pending = true; }
    bool New(Page page);
    bool Update(Page page);
    bool Delete(Page page);
    // The page's code edit, memo and "&Update" are usable: its list has rows or "&New" was
    // pressed on either page.
    bool EditsUsable(Page page) const { return pages_[page].Rows.Count() > 0 || newPressed_; }
    // The page a refusal brought to the front and the control it focuses (by name).
    int FocusPage = -1;
    std::string FocusControl;

private:
    void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) override;
    TQDXReasonCodeList& listOf(Page page);
    void show(Page page, TQDXReasonCodeDetails* code);
    bool refuse(Page page, const std::string& control, const std::string& text);

    std::array<TCodeListPage, 2> pages_{TCodeListPage({"Reason Code", "Reason Description"}),
                                        TCodeListPage({"Break Code", "Break Description"})};
    bool newPressed_ = false;
};

class TCallCompletionEditor final : public TEditorFrame {
public:
    enum Page { Codes = 0, Groups = 1, Assignment = 2 };
    static constexpr int kReasonRefKind = 7, kCompletionRefKind = 20;

    explicit TCallCompletionEditor(TAdminContext& context) : TEditorFrame(context) {}

    bool FormInitialise();
    int ConfirmAbandonChanges() override;

    // The code and group pages; the assignment page's groups are AssignmentGroups.
    TCodeListPage& PageOf(Page page) { return page == Codes ? codes_ : groups_; }
    void ShowFirst(Page page);
    bool SelectRow(Page page, int row);
    void Edited(Page page) { PageOf(page).Pending = true; }
    bool New(Page page);
    bool Update(Page page);
    bool Delete(Page page);

    // ---- Assignment page ----
    // The groups, one column "Group Name", by name; the record is the group.
    TEditorRows AssignmentGroups{{"Group Name"}};
    TEditorRows Available{{"Available Completion Codes"}}, Assigned{{"Assigned Completion Codes"}};
    TQDXCompletionCodeGroup* CurrentGroup() const { return group_; }
    bool AssignmentPending() const { return assignmentPending_; }
    // A click on a group (-1 none); false when the user stayed.
    bool SelectGroup(int row);
    // Moves the code of the row to the other list; false when there is none.
    bool Add(int availableRow);
    // "&Remove": the group's last code asks first.
    bool Remove(int assignedRow);
    // A double-click or the Delete key: no question.
    bool RemoveWithoutQuestion(int assignedRow);
    bool UpdateAssignment();

    int FocusPage = -1;
    std::string FocusControl;

private:
    void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) override;
    void fill();
    void showGroupCodes(TQDXCompletionCodeGroup* group);
    bool refuse(Page page, const std::string& control, const std::string& text);
    bool move(TEditorRows& from, TEditorRows& to, int row);

    TCodeListPage codes_{{"Completion Code", "Completion Code Description"}};
    TCodeListPage groups_{{"Group Name", "Group Description"}};
    TQDXCompletionCodeGroup* group_ = nullptr;
    bool assignmentPending_ = false;
};

// The messages tests compare.
inline constexpr const char* kBreakReasonInUse = "The reason is being used and cannot be deleted.";
inline constexpr const char* kBreakCodeExists =
    "This break code already exists.\n\rYou must enter a unique break code";
inline constexpr const char* kReasonCodeExists =
    "This reason code already exists.\n\rYou must enter a unique reason code";
inline constexpr const char* kEmptyGroupQuestion =
    "A group with no completion codes will not appear in the list of Queue Completion Groups.";

} // namespace admin
