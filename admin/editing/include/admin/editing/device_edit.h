// The device number edit, which refuses characters that do not belong to a number as they are
// typed, set or pasted, and the checks the users and ACD views make of an agent's or a queue's
// device data before they accept it (each shows its own message when it refuses). See
// docs/admin.md. Main thread only.
#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

#include "admin/tables/config_graphs.h"

class QContextMenuEvent;
class QDropEvent;
class QKeyEvent;

namespace admin {

struct TRegistryFields;

enum class TCharSets { csNumeric, csNumericPlusSpace, csAlphaNumeric };

// A set text and a paste are taken whole or not at all (unlike a filter that keeps the valid
// characters); under csAlphaNumeric nothing is filtered.
class TDeviceEdit : public QLineEdit {
public:
    explicit TDeviceEdit(QWidget* parent = nullptr);

    TCharSets CharSet = TCharSets::csNumeric;
    bool BeepOnInvalid = false;

    // Control codes (below 32), codes above 125, the digits, and the blank under
    // csNumericPlusSpace.
    bool IsValidChar(unsigned char code) const;
    bool IsValidText(std::string_view text) const;

    // The text when it is blank or valid; else the old text stays. Hides QLineEdit::setText, so
    // that every text set through this class is checked.
    void setText(const QString& text);
    // The clipboard's text when it is valid; else nothing is pasted.
    void paste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool filtering() const { return CharSet != TCharSets::csAlphaNumeric; }
    void refuse() const;
};

// Empty, or only digits, blanks and "#", "(", ")", "*", "+", "."; else "External prefix must be
// numeric.".
bool ValidateExternalPrefix(std::string_view prefix);
// Empty, or such characters and longer than the longest internal device number.
bool ValidateRemoteNumber(std::string_view number, int32_t maxInternalDigits);
// The device is a gateway device of the graph's resource groups.
bool IsGatewayDevice(std::string_view device, const TQDXStaticDetails& graph);
// The trimmed auto-login extension is given, a number under "Device Numbers", and held by no other
// local non-IP agent ("LOCALNONIPAGENT" in External_Prefix). `currentAgent` is the agent being
// edited, nullptr for a new one.
bool ValidateAutoLoginExtension(const TQDXAgentDetails* currentAgent, std::string_view extension,
                                const TRegistryFields& registry, const TQDXAgentList& agents);

} // namespace admin
