// Message boxes and the hour-glass cursor.
//
// Every box of the programs goes through showMessage(), so tests install an answerer that
// decides instead of a person (ScriptedAnswers) and sees what was asked. Button captions and
// the default titles come from the active language (setDialogCaptions). GUI thread only.
#pragma once

#include "platform/ui_dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

// The results of modal windows and boxes, with the class library's values.
enum class ModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButtons::Ok;
    std::string caption;                           // empty: the kind's title in the active language
    std::string text;                              // 8-bit text; CR (13) or LF breaks lines
    ModalResult defaultButton = ModalResult::None; // None: the first button
    QWidget* parent = nullptr;
};

// The captions of the standard buttons and titles, 8-bit texts.
struct DialogCaptions {
    std::string ok = "OK", cancel = "Cancel", yes = "Yes", no = "No", abort = "Abort", retry = "Retry",
                ignore = "Ignore", all = "All", noToAll = "No To All", yesToAll = "Yes To All", help = "Help";
    std::string information = "Information", warning = "Warning", error = "Error", confirm = "Confirm";
    // The save choice's question before it replaces a file; %1 stands for the file.
    std::string replaceFile = "%1 already exists.\nDo you want to replace it?";
};

void setDialogCaptions(const DialogCaptions& captions);
const DialogCaptions& dialogCaptions();

// Shows the box modally and returns the pressed button (Cancel, or No for Yes/No, when closed).
ModalResult showMessage(const MessageRequest& request);

// Shorthands: an information or warning box with OK, a question with Yes/No or Yes/No/Cancel.
void showInformation(const std::string& text, const std::string& caption = {}, QWidget* parent = nullptr);
void showWarning(const std::string& text, const std::string& caption = {}, QWidget* parent = nullptr);
ModalResult askYesNo(const std::string& text, ModalResult defaultButton = ModalResult::No,
                     const std::string& caption = {}, QWidget* parent = nullptr);
ModalResult askYesNoCancel(const std::string& text, ModalResult defaultButton = ModalResult::Yes,
                           const std::string& caption = {}, QWidget* parent = nullptr);
ModalResult askOkCancel(const std::string& text, ModalResult defaultButton = ModalResult::Ok,
                        const std::string& caption = {}, QWidget* parent = nullptr);

// The program ends (a signal from outside, say): every open box closes as its close button
// would close it, and a box asked for from now on is answered so at once, without showing it.
// A test's ScriptedAnswers lets boxes show again.
void endMessageBoxes();

// Replaces the real boxes (nullptr restores them). The answerer gets the request as it would be shown.
using MessageAnswerer = std::function<ModalResult(const MessageRequest&)>;
void setMessageAnswerer(MessageAnswerer answerer);

// A test's answerer: hands out queued answers in order, records every request, and answers a
// box with no queued answer by its default button (recording it as unexpected). It answers the
// save-file, font and printer set-up choices likewise, each from its own queue; one with no
// queued answer is cancelled (and unexpected).
class ScriptedAnswers {
public:
    ScriptedAnswers();  // installs itself
    ~ScriptedAnswers(); // restores the real boxes
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

    void push(ModalResult answer) { answers_.push_back(answer); }
    // Runs `action` while the box is "open" (e.g. to inspect widgets), then answers.
    void push(ModalResult answer, std::function<void(const MessageRequest&)> action);

    // The file chosen in the next save choice; nothing cancels it.
    void pushSaveFile(std::optional<std::string> file) { saveFiles_.push_back(std::move(file)); }
    // The font chosen in the next font choice; nothing cancels it.
    void pushFont(std::optional<FontChoice> font) { fonts_.push_back(std::move(font)); }
    // The outcome of the next printer set-up.
    void pushPrinterSetup(PrinterSetup outcome) { printerSetups_.push_back(outcome); }

    const std::vector<MessageRequest>& asked() const { return asked_; }
    const std::vector<SaveFileRequest>& saveFilesAsked() const { return saveFilesAsked_; }
    const std::vector<FontRequest>& fontsAsked() const { return fontsAsked_; }
    const std::vector<PrinterSetupRequest>& printerSetupsAsked() const { return printerSetupsAsked_; }
    int unexpected() const { return unexpected_; }
    size_t pending() const {
        return answers_.size() + saveFiles_.size() + fonts_.size() + printerSetups_.size();
    }
    void clear();

private:
    struct Answer {
        ModalResult result;
        std::function<void(const MessageRequest&)> action;
        Answer(ModalResult r, std::function<void(const MessageRequest&)> a = {})
            : result(r), action(std::move(a)) {}
    };
    ModalResult answer(const MessageRequest& request);
    template <class Result, class Request>
    Result choose(std::deque<Result>& queued, std::vector<Request>& asked, const Request& request);
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> saveFiles_;
    std::deque<std::optional<FontChoice>> fonts_;
    std::deque<std::optional<PrinterSetup>> printerSetups_;
    std::vector<MessageRequest> asked_;
    std::vector<SaveFileRequest> saveFilesAsked_;
    std::vector<FontRequest> fontsAsked_;
    std::vector<PrinterSetupRequest> printerSetupsAsked_;
    int unexpected_ = 0;
};

// The hour-glass over the whole application. Not nested: the last setting holds.
void setHourglass(bool on);
bool hourglass();

// Shows the hour-glass for the length of a scope and restores what was set before.
class HourglassScope {
public:
    HourglassScope() : previous_(hourglass()) { setHourglass(true); }
    ~HourglassScope() { setHourglass(previous_); }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    bool previous_;
};

} // namespace platform::ui
