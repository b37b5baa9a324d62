#include "platform/ui_dialogs.h"

#include "platform/ui_text.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace platform::ui {

namespace {
ColourAnswerer gColour;
OpenFileAnswerer gOpenFile;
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

std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) {
    std::optional<std::string> chosen;
    if (gOpenFile) {
        chosen = gOpenFile(request);
    } else {
        QFileDialog dialog(request.parent, toQt(request.title), toQt(request.initialDir),
                           toQt(qtFilter(request.filter)));
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!request.fileName.empty())
            dialog.selectFile(toQt(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        chosen = fromQt(dialog.selectedFiles().first());
    }
    if (chosen && !request.defaultExt.empty() && QFileInfo(toQt(*chosen)).suffix().isEmpty())
        *chosen += (request.defaultExt.front() == '.' ? "" : ".") + request.defaultExt;
    return chosen;
}

} // namespace platform::ui
