// The alternate numbers window: a small pop-up list of one contact's numbers, assistant and
// alternates under a directory or call line; Enter or a double click puts the chosen number into
// the main window's internal dialling box. GUI (main) thread only.
#pragma once

#include <QDialog>

#include <string>

#include "console/controls/list_boxes.h"
#include "console/dialogs/directory_dialog_host.h"
#include "console/model/window_services.h"
#include "platform/ui_header.h"

class QFrame;

namespace console {

class TContactDetails;
class TCustomDisplayObject;
class TObject;

class TAlternateNumbersForm : public QDialog {
public:
    explicit TAlternateNumbersForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    // Places the window (screen pixels) and fills it.
    void SetEnvironment(TContactDetails* contact, int top, int left, int width);
    // Fills the list from the contact, keeping the selected line's position.
    void UpdateScreen(TContactDetails* contact);
    // The model's hook: the list of the contact whose links changed.
    void PopulateList(TContactDetails* contact) { UpdateScreen(contact); }
    // An entry taken out of the directory leaves the list.
    void RemoveDisplayObjectLine(const TObject* entry);

    // The line's number (Enter, double click) and entry.
    std::string LineText(int index) const;
    TCustomDisplayObject* LineEntry(int index) const;

    // Ends the window with a modal result.
    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }
    void reject() override { CloseWith(ModalResult::mrCancel); }

    QFrame* const AlternateNumbersListPanel;
    platform::ui::HeaderControl* const AlternateNumbersHeaderControl;
    TListBoxNoPageUp* const AlternateNumbersListBox;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enter and Escape with no shift key held; true when handled.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void AlternateNumbersListBoxDblClick();
    void DrawItem(QPainter& painter, int index, const QRect& rect);
    void SetupColumns();
    void DialChosenNumber();
    TDirectoryDialogHost& host_;
};

} // namespace console
