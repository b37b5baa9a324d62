// An edit that accepts only the characters its ValidChars lists, can insist on a value, and
// aligns its text. Used by the console, the administration program and the voice manager.
// GUI thread only.
#pragma once

#include <QLineEdit>

#include <bitset>
#include <functional>
#include <string>

namespace console {

// The characters of a dialled number, for number fields when "Contact Number Type" is "Numeric".
inline constexpr const char* kDiallingChars = "[0..9,(,), ,-,+,.,#,*]";
// A number field's ValidChars: the dialling characters for numeric numbers, else every one.
inline std::string NumberValidChars(bool numeric) {
    return numeric ? kDiallingChars : "[]";
}

class TFilterAlignEdit : public QLineEdit {
public:
    enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

    explicit TFilterAlignEdit(const std::string& name, QWidget* parent = nullptr);

    // "[0..9,(,), ,-,+,.,#,*]": items between brackets separated by commas; an item is one
    // character or a range "a..z"; a "'" makes the next character count as itself. "" and "[]"
    // accept every character; a text without the brackets becomes "Format is invalid" + text.
    void setValidChars(const std::string& validChars);
    const std::string& validChars() const { return validChars_; }
    bool accepts(unsigned char c) const { return set_.none() || set_.test(c); }

    void setRequiredField(bool on) { requiredField_ = on; }
    bool requiredField() const { return requiredField_; }
    void setTextAlignment(TAlignment a);
    TAlignment textAlignment() const { return alignment_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }
    bool autoSelect() const { return autoSelect_; }

    std::string textValue() const;
    void setTextValue(const std::string& text);

    // The form's key-press handler: runs after the filter with the typed byte; setting it to
    // 0 drops the key.
    std::function<void(char& key)> onKeyPress;
    std::function<void()> onExit;

    // Pastes the clipboard's text up to its first control character, unfiltered.
    void pasteText();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    std::string validChars_ = "[]";
    std::bitset<256> set_;
    bool requiredField_ = false;
    bool autoSelect_ = true;
    bool warning_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

} // namespace console
