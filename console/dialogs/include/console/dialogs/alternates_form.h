// The alternate names of one name field (first name, last name or department) of the contact
// being edited. Works on copies; OK hands them back into the contact dialog's lists. Main
// thread only.
#pragma once

#include <QDialog>

#include <string>

#include "console/dialogs/contact_keywords.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace console::dialogs {

class TAlternatesForm : public QDialog {
public:
    explicit TAlternatesForm(QWidget* parent = nullptr);

    // The contact dialog's list of the field's alternates and its list of stored ones to
    // delete, the field's own text (an alternate may not equal it), its caption, the contact
    // property of the alternates and whether the list is read-only.
    void SetEnvironment(KeywordLines& list, KeywordBin& deleted, const std::string& value,
                        const std::string& displayName, const std::string& fieldName, bool readOnly);

    void AddButtonClick();
    void ReplaceButtonClick();
    void DeleteButtonClick();
    void OKButtonClick();
    void CancelButtonClick();
    void AlternatesListBoxClick();
    void AlternatesListBoxKeyUp(int key);
    void AlternateEditChange();

    QGroupBox* KeywordDetailsGroupBox = nullptr;
    QListWidget* AlternatesListBox = nullptr;
    QLineEdit* AlternateEdit = nullptr;
    QPushButton *AddButton = nullptr, *ReplaceButton = nullptr, *DeleteButton = nullptr, *OKButton = nullptr,
                *CancelButton = nullptr;
    // The lines shown (copies, owned until OK hands them over) and the removed stored ones.
    KeywordLines Lines;
    KeywordBin PendingDeletions;
    bool Modified = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void setupControls(QWidget* control);
    bool checksPass(int skip);
    void showLines(int selected);
    void afterChange();
    int selectedLine() const;

    KeywordLines* list_ = nullptr;
    KeywordBin* deleted_ = nullptr;
    std::string value_, displayName_, fieldName_;
    bool readOnly_ = false;
};

} // namespace console::dialogs
