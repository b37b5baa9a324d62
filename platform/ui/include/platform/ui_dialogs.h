// Colours and the standard colour, file-open, file-save, font and printer set-up dialogs; the
// About boxes' picture.
//
// Colours of the settings are Windows colour values $00BBGGRR (-1 stands for none). The dialogs
// go through answerers that tests replace, as the message boxes do (ScriptedAnswers answers the
// save, font and printer set-up choices). GUI thread only.
#pragma once

#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPrinter;
class QWidget;

namespace platform::ui {

// The program's picture in an About box: 48 pixels, at the top of its row.
QLabel* programIconLabel(QWidget* parent);

QColor toQColor(uint32_t windowsColour);
uint32_t fromQColor(const QColor& colour);

struct ColourRequest {
    uint32_t initial = 0;
    std::vector<uint32_t> customColours; // up to 16, kept between calls by the caller
    QWidget* parent = nullptr;
};
// The chosen colour (the custom colours are updated), or nothing when cancelled.
std::optional<uint32_t> chooseColour(ColourRequest& request);

struct OpenFileRequest {
    std::string title;
    std::string filter; // "Wave files (*.wav)|*.wav|All files (*.*)|*.*"
    std::string defaultExt;
    std::string initialDir;
    std::string fileName;
    QWidget* parent = nullptr;
};
// The chosen file (8-bit path), or nothing when cancelled. A name without an extension gets
// `defaultExt`.
std::optional<std::string> chooseOpenFile(const OpenFileRequest& request);

struct SaveFileRequest : OpenFileRequest {
    bool overwritePrompt = true; // a file that exists is chosen only when the user says Yes
};
// The chosen file (8-bit path), or nothing when cancelled. A name without an extension gets
// `defaultExt`. With `overwritePrompt`, choosing a file that exists asks (a Yes/No message box,
// default No) whether to replace it: No offers the choice again, with the name as chosen.
std::optional<std::string> chooseSaveFile(const SaveFileRequest& request);

struct FontChoice {
    std::string family;
    int pointSize = 8;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontChoice&) const = default;
};
struct FontRequest {
    std::string title;
    FontChoice initial;
    QWidget* parent = nullptr;
};
// The chosen font, or nothing when cancelled.
std::optional<FontChoice> chooseFont(const FontRequest& request);

// The printer set-up: the user picks the program's printer and its settings. A system without a
// printer shows no dialog and answers NoPrinter.
enum class PrinterSetup { Chosen, Cancelled, NoPrinter };
struct PrinterSetupRequest {
    QWidget* parent = nullptr;
};
PrinterSetup choosePrinterSetup(const PrinterSetupRequest& request);
// The printer the program prints on: the system's default until a set-up chose another.
QPrinter& programPrinter();

// The filter in Qt's form: "Wave files (*.wav);;All files (*.*)".
std::string qtFilter(const std::string& filter);

using ColourAnswerer = std::function<std::optional<uint32_t>(ColourRequest&)>;
using OpenFileAnswerer = std::function<std::optional<std::string>(const OpenFileRequest&)>;
using SaveFileAnswerer = std::function<std::optional<std::string>(const SaveFileRequest&)>;
using FontAnswerer = std::function<std::optional<FontChoice>(const FontRequest&)>;
using PrinterSetupAnswerer = std::function<PrinterSetup(const PrinterSetupRequest&)>;
void setColourAnswerer(ColourAnswerer answerer);             // nullptr: the real dialog
void setOpenFileAnswerer(OpenFileAnswerer answerer);         // nullptr: the real dialog
void setSaveFileAnswerer(SaveFileAnswerer answerer);         // nullptr: the real dialog
void setFontAnswerer(FontAnswerer answerer);                 // nullptr: the real dialog
void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer); // nullptr: the real dialog

} // namespace platform::ui
