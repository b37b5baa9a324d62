// The unavailable dialog: shown while the server reports the operator as not ready, with one
// button to become available again. Main thread only.
#pragma once

#include <QDialog>

class QPushButton;

namespace console {

class TConsoleContext;

class TUnavailableForm : public QDialog {
public:
    explicit TUnavailableForm(TConsoleContext& context, QWidget* parent = nullptr);

    void FormShow();
    void GoAvailableButtonClick();

    int ShowModal();
    void CloseWith(int result);

    QPushButton* GoAvailableButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TConsoleContext& context_;
};

} // namespace console
