#include "platform/ui_dialogs.h"

#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStyle>

namespace platform::ui {

QLabel* programIconLabel(QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setObjectName("ProgramIcon");
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    return picture;
}

namespace {
ColourAnswerer gColour;
OpenFileAnswerer gOpenFile;
SaveFileAnswerer gSaveFile;
FontAnswerer gFont;
PrinterSetupAnswerer gPrinterSetup;

void addDefaultExt(std::optional<std::string>& chosen, const std::string& defaultExt) {
    if (chosen && !defaultExt.empty() && QFileInfo(toQt(*chosen)).suffix().isEmpty())
        *chosen += (defaultExt.front() == '.' ? "" : ".") + defaultExt;
}
} // namespace

QColor toQColor(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t fromQColor(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

void setColourAnswerer(ColourAnswerer answerer) {
    gColour = std::move(answerer);
}
void setOpenFileAnswerer(OpenFileAnswerer answerer) {
    gOpenFile = std::move(answerer);
}
void setSaveFileAnswerer(SaveFileAnswerer answerer) {
    gSaveFile = std::move(answerer);
}
void setFontAnswerer(FontAnswerer answerer) {
    gFont = std::move(answerer);
}
void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer) {
    gPrinterSetup = std::move(answerer);
}

std::optional<uint32_t> chooseColour(ColourRequest& request) {
    if (gColour)
        return gColour(request);
    QColorDialog dialog(toQColor(request.initial), request.parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    for (int i = 0; i < static_cast<int>(request.customColours.size()) && i < QColorDialog::customCount();
         ++i)
        QColorDialog::setCustomColor(i, toQColor(request.customColours[static_cast<size_t>(i)]));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    request.customColours.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        request.customColours.push_back(fromQColor(QColorDialog::customColor(i)));
    return fromQColor(dialog.selectedColor());
}

std::string qtFilter(const std::string& filter) {
    // Pairs of "description|patterns"; Qt shows the description, which names the patterns.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string description = parts[i];
        const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
        std::string qtPatterns = patterns;
        for (char& ch : qtPatterns)
            if (ch == ';')
                ch = ' ';
        if (description.find('(') == std::string::npos && !qtPatterns.empty())
            description += " (" + qtPatterns + ")";
        else if (!qtPatterns.empty()) {
            // Qt takes the patterns from the brackets; make them the real ones.
            description = description.substr(0, description.find('(')) + "(" + qtPatterns + ")";
        }
        if (!out.empty())
            out += ";;";
        out += description;
    }
    return out;
}

namespace {
// The real file dialog; nothing when it is cancelled.
std::optional<std::string> runFileDialog(const OpenFileRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(request.parent, toQt(request.title), toQt(request.initialDir),
                       toQt(qtFilter(request.filter)));
    const bool save = mode == QFileDialog::AcceptSave;
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    // The question about a file that exists is ours, so that it is a message box like the others.
    dialog.setOptions(save ? QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
                           : QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(mode);
    if (!request.fileName.empty())
        dialog.selectFile(toQt(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQt(dialog.selectedFiles().first());
}
} // namespace

std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) {
    std::optional<std::string> chosen =
        gOpenFile ? gOpenFile(request) : runFileDialog(request, QFileDialog::AcceptOpen);
    addDefaultExt(chosen, request.defaultExt);
    return chosen;
}

std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) {
    SaveFileRequest current = request;
    for (;;) {
        std::optional<std::string> chosen =
            gSaveFile ? gSaveFile(current) : runFileDialog(current, QFileDialog::AcceptSave);
        addDefaultExt(chosen, current.defaultExt);
        if (!chosen || !current.overwritePrompt || !QFileInfo::exists(toQt(*chosen)))
            return chosen;
        std::string question = dialogCaptions().replaceFile;
        if (const size_t at = question.find("%1"); at != std::string::npos)
            question.replace(at, 2, *chosen);
        const MessageRequest ask{MessageKind::Warning, MessageButtons::YesNo, current.title, question,
                                 ModalResult::No,      current.parent};
        if (showMessage(ask) == ModalResult::Yes)
            return chosen;
        current.fileName = *chosen;
    }
}

std::optional<FontChoice> chooseFont(const FontRequest& request) {
    if (gFont)
        return gFont(request);
    QFont initial(toQt(request.initial.family),
                  request.initial.pointSize > 0 ? request.initial.pointSize : -1);
    initial.setBold(request.initial.bold);
    initial.setItalic(request.initial.italic);
    initial.setUnderline(request.initial.underline);
    initial.setStrikeOut(request.initial.strikeOut);
    QFontDialog dialog(initial, request.parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!request.title.empty())
        dialog.setWindowTitle(toQt(request.title));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont font = dialog.selectedFont();
    return FontChoice{fromQt(font.family()), font.pointSize(), font.bold(),
                      font.italic(),         font.underline(), font.strikeOut()};
}

QPrinter& programPrinter() {
    static QPrinter printer;
    return printer;
}

PrinterSetup choosePrinterSetup(const PrinterSetupRequest& request) {
    if (gPrinterSetup)
        return gPrinterSetup(request);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return PrinterSetup::NoPrinter;
    QPrintDialog dialog(&programPrinter(), request.parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    return dialog.exec() == QDialog::Accepted ? PrinterSetup::Chosen : PrinterSetup::Cancelled;
}

} // namespace platform::ui
