// The views of the reason code editor ("&Reason Codes...") and the completion code editor
// ("C&all Completion..."), over their controllers (code_editors.h). See docs/admin.md "The
// editors". Main thread only.
#pragma once

#include <array>

#include "admin/editors/editor_view.h"
#include "admin/users/code_editors.h"

class QCheckBox;
class QGroupBox;

namespace admin {

// The controls of a code list page.
struct TCodePageControls {
    platform::ui::TableView* List = nullptr;
    QPushButton *Delete = nullptr, *New = nullptr, *Update = nullptr;
    QGroupBox* Box = nullptr;
    QLineEdit *Code = nullptr, *Description = nullptr;
    QCheckBox* Multiple = nullptr;
};

class TReasonCodesForm final : public TEditorView {
public:
    TReasonCodesForm(TAdminContext& context, TViewHost& main);
    ~TReasonCodesForm() override;
    bool FormInitialise() override;
    TReasonCodesEditor& Editor() { return editor_; }

    platform::ui::PageControl* RsnCodesPageControl;
    // "Unavailable Reasons" and "Break Reasons".
    std::array<TCodePageControls, 2> Pages;

private:
    QWidget* buildPage(TReasonCodesEditor::Page page);
    void readFields() override;
    void showFields() override;
    int helpContext() const override;
    TReasonCodesEditor editor_;
};

class TCallCompletionForm final : public TEditorView {
public:
    TCallCompletionForm(TAdminContext& context, TViewHost& main);
    ~TCallCompletionForm() override;
    bool FormInitialise() override;
    TCallCompletionEditor& Editor() { return editor_; }

    platform::ui::PageControl* CompletionPageControl;
    // "Completion Codes" and "Completion Groups".
    std::array<TCodePageControls, 2> Pages;
    // "Completion Code Groups".
    platform::ui::TableView *CompletionCodeGroupListView, *AvailableCompletionCodesListView,
        *AssignedCompletionCodesListView;
    QGroupBox* CompletionCodeGroupGroupBox;
    QPushButton *AddCompletionCodeGroupButton, *RemoveCompletionCodeGroupButton,
        *UpdateCompletionCodeGroupButton;

private:
    QWidget* buildPage(TCallCompletionEditor::Page page);
    QWidget* buildAssignmentPage();
    void readFields() override;
    void showFields() override;
    int helpContext() const override;
    TCallCompletionEditor editor_;
};

} // namespace admin
