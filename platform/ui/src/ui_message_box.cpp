/*
 * Shows modal message boxes, and lets an installed answerer reply in the user's place. showMessage
 * is the one path: it settles the default button and the caption, then hands the request to the
 * answerer, or returns the closing result once the program is ending, or runs a real QMessageBox.
 * The ask and show helpers only build a request for it. The state is file-wide and has no lock, so
 * calls belong on the GUI thread. ScriptedAnswers installs itself as the answerer for its lifetime
 * and replies from queues.
 */
#include "platform/ui_message_box.h"

#include "platform/ui_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {
DialogCaptions gCaptions;
MessageAnswerer gAnswerer;
bool gHourglass = false;
// The boxes open now, the innermost last; and whether the program ends (no box opens then).
std::vector<QMessageBox*> gOpen;
bool gEnding = false;

// The caption points into gCaptions, which setDialogCaptions assigns in place, so the pointer
// stays valid and yields whatever text is current when it is read.
struct ButtonSpec {
    ModalResult result;
    const std::string* caption;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(MessageButtons b) {
    const auto& c = gCaptions;
    switch (b) {
    case MessageButtons::Ok:
        return {{ModalResult::Ok, &c.ok, QMessageBox::AcceptRole}};
    case MessageButtons::OkCancel:
        return {{ModalResult::Ok, &c.ok, QMessageBox::AcceptRole},
                {ModalResult::Cancel, &c.cancel, QMessageBox::RejectRole}};
    case MessageButtons::YesNo:
        return {{ModalResult::Yes, &c.yes, QMessageBox::YesRole},
                {ModalResult::No, &c.no, QMessageBox::NoRole}};
    case MessageButtons::YesNoCancel:
        return {{ModalResult::Yes, &c.yes, QMessageBox::YesRole},
                {ModalResult::No, &c.no, QMessageBox::NoRole},
                {ModalResult::Cancel, &c.cancel, QMessageBox::RejectRole}};
    }
    return {};
}

// What closing the box (Esc, the title bar) means.
ModalResult closeResult(MessageButtons b) {
    switch (b) {
    case MessageButtons::Ok:
        return ModalResult::Ok;
    case MessageButtons::YesNo:
        return ModalResult::No;
    default:
        return ModalResult::Cancel;
    }
}

// Settles on a button the box really has: Cancel asked for in a YesNo box becomes Yes, the first
// in its list. ScriptedAnswers relies on this, because it falls back to the request's default.
ModalResult effectiveDefault(const MessageRequest& r) {
    auto buttons = buttonsOf(r.buttons);
    for (const auto& s : buttons)
        if (s.result == r.defaultButton)
            return s.result;
    return buttons.front().result;
}

QString textOf(const std::string& bytes) {
    QString t = toQt(bytes);
    // Pairs must go first: if a lone \r were replaced before them, "a\r\nb" would end up with two
    // line breaks instead of one.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}
} // namespace

void setDialogCaptions(const DialogCaptions& captions) {
    gCaptions = captions;
}
const DialogCaptions& dialogCaptions() {
    return gCaptions;
}

void setMessageAnswerer(MessageAnswerer answerer) {
    gAnswerer = std::move(answerer);
}

ModalResult showMessage(const MessageRequest& request) {
    // Works on a copy, because the default button and an empty caption are filled in before an
    // answerer or a box gets the request.
    MessageRequest r = request;
    r.defaultButton = effectiveDefault(request);
    if (r.caption.empty()) {
        switch (r.kind) {
        case MessageKind::Information:
            r.caption = gCaptions.information;
            break;
        case MessageKind::Warning:
            r.caption = gCaptions.warning;
            break;
        case MessageKind::Error:
            r.caption = gCaptions.error;
            break;
        case MessageKind::Confirmation:
            r.caption = gCaptions.confirm;
            break;
        }
    }
    // Comes before the gEnding check, so an answerer still receives requests after
    // endMessageBoxes.
    if (gAnswerer)
        return gAnswerer(r);
    if (gEnding)
        return closeResult(r.buttons);

    QMessageBox box(r.parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(toQt(r.caption));
    box.setText(textOf(r.text));
    box.setIcon(r.kind == MessageKind::Information ? QMessageBox::Information
                : r.kind == MessageKind::Warning   ? QMessageBox::Warning
                : r.kind == MessageKind::Error     ? QMessageBox::Critical
                                                   : QMessageBox::Question);
    std::vector<std::pair<QAbstractButton*, ModalResult>> made;
    for (const auto& button : buttonsOf(r.buttons)) {
        QPushButton* b = box.addButton(toQt(*button.caption), button.role);
        made.emplace_back(b, button.result);
        if (button.result == r.defaultButton)
            box.setDefaultButton(b);
    }
    // Listed only while exec runs its nested event loop, so that endMessageBoxes can reach the
    // box. The pointer is to a local, so it has to be erased before this function returns.
    gOpen.push_back(&box);
    box.exec();
    std::erase(gOpen, &box);
    // The return value of exec does not identify a custom button, so the clicked one is looked up.
    // A box ended by reject() has no clicked button and falls through to closeResult.
    for (const auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return closeResult(r.buttons);
}

void showInformation(const std::string& text, const std::string& caption, QWidget* parent) {
    showMessage({MessageKind::Information, MessageButtons::Ok, caption, text, ModalResult::Ok, parent});
}

void showWarning(const std::string& text, const std::string& caption, QWidget* parent) {
    showMessage({MessageKind::Warning, MessageButtons::Ok, caption, text, ModalResult::Ok, parent});
}

ModalResult askYesNo(const std::string& text, ModalResult defaultButton, const std::string& caption,
                     QWidget* parent) {
    return showMessage(
        {MessageKind::Confirmation, MessageButtons::YesNo, caption, text, defaultButton, parent});
}

ModalResult askYesNoCancel(const std::string& text, ModalResult defaultButton, const std::string& caption,
                           QWidget* parent) {
    return showMessage(
        {MessageKind::Confirmation, MessageButtons::YesNoCancel, caption, text, defaultButton, parent});
}

ModalResult askOkCancel(const std::string& text, ModalResult defaultButton, const std::string& caption,
                        QWidget* parent) {
    return showMessage(
        {MessageKind::Confirmation, MessageButtons::OkCancel, caption, text, defaultButton, parent});
}

// Ends the open boxes and keeps later ones from opening. reject() only tells a nested loop to
// stop; the erase in showMessage runs after control gets back there, so gOpen does not change
// while it is walked here.
void endMessageBoxes() {
    gEnding = true;
    // The innermost first; each returns as the loops below it unwind.
    for (auto it = gOpen.rbegin(); it != gOpen.rend(); ++it)
        (*it)->reject();
}

// The lambdas hold this, so the object must stay in place until the destructor removes them.
ScriptedAnswers::ScriptedAnswers() {
    gEnding = false; // a new test's boxes
    setMessageAnswerer([this](const MessageRequest& r) { return answer(r); });
    setSaveFileAnswerer([this](const SaveFileRequest& r) { return choose(saveFiles_, saveFilesAsked_, r); });
    setFontAnswerer([this](const FontRequest& r) { return choose(fonts_, fontsAsked_, r); });
    setPrinterSetupAnswerer([this](const PrinterSetupRequest& r) {
        // An empty queue gives nullopt, which becomes Cancelled because this answerer returns a
        // plain PrinterSetup.
        return choose(printerSetups_, printerSetupsAsked_, r).value_or(PrinterSetup::Cancelled);
    });
}

// Clears the answerers whoever set them, so only one instance should be alive at a time.
ScriptedAnswers::~ScriptedAnswers() {
    setMessageAnswerer(nullptr);
    setSaveFileAnswerer(nullptr);
    setFontAnswerer(nullptr);
    setPrinterSetupAnswerer(nullptr);
}

void ScriptedAnswers::push(ModalResult answer, std::function<void(const MessageRequest&)> action) {
    answers_.emplace_back(answer, std::move(action));
}

void ScriptedAnswers::clear() {
    answers_.clear();
    saveFiles_.clear();
    fonts_.clear();
    printerSetups_.clear();
    asked_.clear();
    saveFilesAsked_.clear();
    fontsAsked_.clear();
    printerSetupsAsked_.clear();
    unexpected_ = 0;
}

ModalResult ScriptedAnswers::answer(const MessageRequest& request) {
    asked_.push_back(request);
    if (answers_.empty()) {
        // A box nobody planned for is counted and gets the default answer, so the calling code
        // carries on and a test can check the count afterwards.
        ++unexpected_;
        return request.defaultButton;
    }
    // Taken off the queue before its action runs, so the action may push more answers or raise
    // another box, which then gets the next answer.
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    if (a.action)
        a.action(request);
    return a.result;
}

// Result must be an optional, since nullopt is the reply when nothing is queued. A nullopt that
// was queued on purpose is returned as it is and not counted as unexpected.
template <class Result, class Request>
Result ScriptedAnswers::choose(std::deque<Result>& queued, std::vector<Request>& asked,
                               const Request& request) {
    asked.push_back(request);
    if (queued.empty()) {
        ++unexpected_;
        return std::nullopt;
    }
    Result result = std::move(queued.front());
    queued.pop_front();
    return result;
}

void setHourglass(bool on) {
    // Qt stacks override cursors, so a repeated call must not push again: on, on, off would
    // otherwise leave the wait cursor showing.
    if (on == gHourglass)
        return;
    gHourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool hourglass() {
    return gHourglass;
}

} // namespace platform::ui
