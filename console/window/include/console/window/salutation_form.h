// The salutation a call's call filter asks the operator to say, shown read-only. Main thread
// only.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace console {

class TSalutationForm : public QDialog {
public:
    explicit TSalutationForm(QWidget* parent = nullptr);
    void SetEnvironment(const std::string& text);

    QPlainTextEdit* SalutationMemo = nullptr;
    QPushButton* CloseButton = nullptr;
};

} // namespace console
