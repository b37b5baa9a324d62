// Putting console queues into emergency mode and taking them out: two lists, the queues in
// normal state and those in emergency, with buttons, double click and dragging between them.
// Each move is sent to the server and waits (bounded) for its answer. Main thread only.
#pragma once

#include <QDialog>

#include <string>

#include "platform/ui_list_box.h"

class QPushButton;

namespace console {

// A list of the dialog: sorted, several rows selectable, rows dragged only to the other list.
class TQueuesListBox : public platform::ui::ListBox {
public:
    explicit TQueuesListBox(const std::string& name, QWidget* parent = nullptr);
    TQueuesListBox* Partner = nullptr;
    // A drop of the partner's dragged rows.
    std::function<void()> onDropFromPartner;
    std::function<void()> onEnterOrExit;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TEmergencyForm : public QDialog {
public:
    explicit TEmergencyForm(QWidget* parent = nullptr);

    static constexpr int kHelpTopic = 11;
    // Queue types of the console's own queues, the overflow type and states of emergency.
    static constexpr int32_t kConsoleQueue = 6, kConditionalQueue = 11, kEmergencyOverflow = 4;
    static constexpr int32_t kQueueNormal = 1, kQueueInEmergency = 3;

    void SetEnvironment();
    void SetAddRemoveButtonStates(TQueuesListBox* list);
    void SetDefaultBtnState(TQueuesListBox* list);
    void AddItems(TQueuesListBox* from, TQueuesListBox* to, bool all);
    // True when the request was sent and answered in time.
    bool SendQueueStatusToServer(const std::string& queueRef, bool intoEmergency);
    void AddRemoveItemButtonClick(QPushButton* sender);
    void QueuesListBoxDblClick(TQueuesListBox* sender);

    TQueuesListBox* AvailableQueuesListBox = nullptr;
    TQueuesListBox* EmergencyQueuesListBox = nullptr;
    QPushButton* AddSelectedButton = nullptr;
    QPushButton* AddAllButton = nullptr;
    QPushButton* RemoveSelectedButton = nullptr;
    QPushButton* RemoveAllButton = nullptr;
    QPushButton* OKButton = nullptr;

private:
    TQueuesListBox* other(TQueuesListBox* list) const;
};

} // namespace console
