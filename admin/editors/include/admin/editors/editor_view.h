// The view part the smaller editors share (users, reason codes, completion codes, presence
// statuses): the panel with the frame buttons "&OK", "&Cancel" and "&Help", the lists over the
// controller's TEditorRows, and the close. The controller (editor_frame.h) decides; the view
// copies its fields into the controls and back. Signals that arrive while the view fills the
// controls or runs the controller (`loading_`) are not edits. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_rows.h"
#include "admin/frame/admin_views.h"

class QPushButton;
class QVBoxLayout;
class QWidget;
class QLineEdit;

namespace platform::ui {
class PageControl;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TEditorView : public TAdminView {
public:
    TEditorView(TViewHost& main, TEditorFrame& frame, const char* panelName);
    ~TEditorView() override;

    QWidget& Panel() override { return *panel_; }
    std::string Caption() const override { return frame_.Caption(); }
    void Leave() override { CancelButtonClick(); }

    void CloseButtonClick();
    void CancelButtonClick();

    QPushButton *CloseButton, *CancelButton, *HelpButton;

protected:
    // Adds the frame buttons under what the derived view laid out.
    void finishButtons();
    // A one-selection list over the rows; `onRow` runs for a row the user chose (-1: none). `width`:
    // its least width; it grows with the window.
    platform::ui::TableView* makeList(const char* name, TEditorRows& rows, std::function<void(int)> onRow,
                                      int width = 0);
    // Selects the row (-1: none) without running `onRow`.
    void selectRow(platform::ui::TableView& list, int row);
    // Runs the controller with the controls' signals muted, then shows its fields again.
    bool act(const std::function<bool()>& step);
    // The refused or new control to focus, by its name; the pages that hold it are shown first.
    void focusNamed(const std::string& name);
    // The control a refused "&OK" names (none: the focus stays).
    virtual std::string refusedControl() const { return {}; }
    bool opened();
    virtual void readFields() {}
    virtual void showFields() {}
    virtual int helpContext() const = 0;
    void closeEditor();

    TViewHost& main_;
    TEditorFrame& frame_;
    QWidget* panel_;
    QVBoxLayout* layout_;
    bool loading_ = false;

private:
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    std::vector<platform::ui::TableView*> lists_;
};

// Gives the views' registry the makers of the user, reason code, completion code and presence
// status views (AddEditorViews calls it).
void AddUserAndCodeEditorViews(TViewRegistry& views, TAdminContext& context);

// Sets the edit's text unless it holds it already (the caret stays where it is while typing).
void setText(QLineEdit& edit, const std::string& text);

// Drops a typed single or double quote from the edit.
void DropQuotes(QLineEdit& edit);

} // namespace admin
