// The code entry: the forced authorisation or client matter code a call needs. Closing it in
// any way but OK asks whether to clear the call instead. Main thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace console {

class TFilterAlignEdit;

class TCodeForm : public QDialog {
public:
    explicit TCodeForm(QWidget* parent = nullptr);

    // `codeName`: strFAC_TEXT or strCMC_TEXT; `callID`: the server call ID the code is for.
    void SetEnvironment(const std::string& codeName, int32_t callID);
    // The entered code followed by "#".
    std::string GetCode() const;
    // Asks; on Yes clears the call (the main window's clear action) and returns true.
    bool DoesUserWantToCancel();
    // Whether a close with `result` may go ahead.
    bool FormCloseQuery(int result);

    int32_t CallID() const { return callID_; }

    QLabel* CodeTypeLabel = nullptr;
    TFilterAlignEdit* CodeFilterAlignEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void done(int result) override;

private:
    int32_t callID_ = -1;
};

} // namespace console
