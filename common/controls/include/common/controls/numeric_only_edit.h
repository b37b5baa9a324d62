// An edit for digits (and optionally blanks and a point). GUI thread only.
#pragma once

#include <QLineEdit>

#include <string>

namespace console {

class TNumericOnlyEdit : public QLineEdit {
public:
    enum class TCharSets { csNumeric, csAlphaNumeric };

    explicit TNumericOnlyEdit(const std::string& name, QWidget* parent = nullptr);

    void setCharSet(TCharSets s) { charSet_ = s; }
    TCharSets charSet() const { return charSet_; }
    void setAllowSpace(bool on) { allowSpace_ = on; }
    bool allowSpace() const { return allowSpace_; }
    void setAllowDot(bool on) { allowDot_ = on; }
    bool allowDot() const { return allowDot_; }
    void setBeepOnInvalid(bool on) { beepOnInvalid_ = on; }
    bool beepOnInvalid() const { return beepOnInvalid_; }

    // Codes below 32 and above 125, digits, and the blank and point when allowed.
    bool isValid(unsigned char c) const;
    std::string filtered(const std::string& text) const;

    // Setting a text that is not blank keeps only its valid characters (numeric set only).
    void setText(const QString& text);
    void setTextValue(const std::string& text);
    std::string textValue() const;
    // Pastes the clipboard's valid characters (the clipboard keeps only those afterwards).
    void pasteText();
    // Beeps given so far (for the tests; the beep itself goes to the system).
    int beeps() const { return beeps_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TCharSets charSet_ = TCharSets::csNumeric;
    bool allowSpace_ = true;
    bool allowDot_ = true;
    bool beepOnInvalid_ = false;
    int beeps_ = 0;
};

} // namespace console
