// Adding or editing a speed dial: number, name and company, private or public. OK sends the
// amendment and the dialog stays open until the server confirms it. Main thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace console {

class TFilterAlignEdit;
class TSpeedDial;

class TSpeedDialForm : public QDialog {
public:
    explicit TSpeedDialForm(QWidget* parent = nullptr);

    static constexpr int kHelpTopic = 98;

    // The speed dial to edit, or none for a new one.
    void SetEnvironment(TSpeedDial* speedDial);
    void SetHelpJumps();
    void EditChange();
    void OkButtonClick();
    void helpbtnClick();

    TSpeedDial* SpeedDial() const { return speedDial_; }
    bool SpeedDialChanged = false;

    QCheckBox* PersonalCheckBox = nullptr;
    TFilterAlignEdit* NumberEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* CompanyEdit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* helpbtn = nullptr;

private:
    // The message, and the focus to the field it is about.
    void refuse(QWidget* field, const std::string& text);
    TSpeedDial* speedDial_ = nullptr;
};

} // namespace console
