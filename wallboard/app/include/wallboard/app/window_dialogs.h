// The selection dialog (the queues, sum-up rows or users to open windows for) and the window
// properties dialog (which statistics a window shows, full or short titles). Main (GUI) thread
// only.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace console {
class TObject;
}
namespace serverlink {
struct TQDXAgentOptions;
}

namespace wallboard {

class TApplicationSettings;
class TSumUpRows;
class TDataWindow;

class TQueueSelectionForm : public QDialog {
public:
    explicit TQueueSelectionForm(QWidget* parent = nullptr);
    // The queue kinds the user may see, "All Queues" (the sum-up rows) first and chosen.
    void SetEnvironment(const TApplicationSettings& settings, const TSumUpRows& sumUps,
                        const serverlink::TQDXAgentOptions& options);
    void SetEnvironmentForAgents(const TApplicationSettings& settings,
                                 const serverlink::TQDXAgentOptions& options);
    void QueueTypeComboBoxChange();
    // The chosen queue records, sum-up rows or user records, in list order.
    std::vector<console::TObject*> Selected() const;

    QGroupBox* TypeGroup;
    QComboBox* QueueTypeComboBox;
    QGroupBox* ListGroup;
    QListWidget* QueuesListBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

private:
    // What a type entry lists: its entries with their names.
    using TFill = std::function<std::vector<std::pair<console::TObject*, std::string>>()>;
    std::vector<TFill> types_;
    std::vector<console::TObject*> entries_;
};

class TPropertiesForm : public QDialog {
public:
    explicit TPropertiesForm(QWidget* parent = nullptr);
    void SetEnvironment(TDataWindow& window);
    // Applies while Apply is enabled; false when no statistic is chosen (after the message).
    bool ApplyButtonClick();
    void OKButtonClick();
    // Runs after a successful apply: the main window marks the template changed.
    std::function<void()> OnApplied;

    QGroupBox* TitleGroup;
    QLineEdit* TitleEdit;
    QRadioButton* DescriptionRadioButton;
    QRadioButton* AbreviationRadioButton;
    QTabWidget* PageControl;
    QGroupBox* CurrentGroup;
    QGroupBox* OngoingGroup;
    QGroupBox* SlaGroup;
    QGroupBox* UserGroup;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ApplyButton;
    QPushButton* HelpButton;
    // The check box of each statistic by slot, for the kind of window shown.
    std::map<int, QCheckBox*> QueueBoxes, UserBoxes;

private:
    TDataWindow* window_ = nullptr;
    bool slaHidden_ = false;
};

} // namespace wallboard
