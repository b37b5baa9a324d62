/*
 * Holds the wallboard's small windows, which are the alarm log viewer, the About box and the
 * start-up splash, and the help functions they share with other forms. The help functions work
 * from one folder, kept for the whole run, and tell the user when a topic cannot be shown. The log
 * viewer reads a file through readLogTail, which limits how much is held in memory, and puts its
 * result or the reason for a failure into one read-only text view. The About box also listens for
 * the key chord that switches tracing.
 */
#include "wallboard/app/small_forms.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>

#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/ui_app.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "wallboard/context.h"

namespace wallboard {

// --- help ------------------------------------------------------------------------------------

namespace {
// The folder is worked out on the first call and then kept. It is returned by reference so that
// SetHelpFile can replace it, and a reference obtained from HelpFile sees the new value too.
std::filesystem::path& helpFolder() {
    static std::filesystem::path folder = platform::programFolder() / "HELP" / "WALLBOARD1";
    return folder;
}

void helpOrSay(bool shown, QWidget* parent) {
    if (!shown)
        platform::ui::showInformation("Help is not currently available.", {}, parent);
}
} // namespace

// Takes effect with the next request for help, because the Show functions build their HelpFolder
// afresh from this path on each call.
void SetHelpFile(const std::filesystem::path& folder) {
    helpFolder() = folder;
}

const std::filesystem::path& HelpFile() {
    return helpFolder();
}

void ShowHelp(int context, QWidget* parent) {
    helpOrSay(platform::ui::HelpFolder(helpFolder()).showContext(context), parent);
}

void ShowHelpContents(QWidget* parent) {
    helpOrSay(platform::ui::HelpFolder(helpFolder()).showContents(), parent);
}

void ShowHelpKeywordSearch(QWidget* parent) {
    helpOrSay(platform::ui::HelpFolder(helpFolder()).showKeywordSearch(), parent);
}

// --- alarm log viewer ------------------------------------------------------------------------

namespace {

// The newest part of a log shown, at most: a larger log shows its last lines, and says so.
constexpr size_t kMaxShownLogBytes = 16u << 20;

// The regular file `file` (without waiting: a FIFO at the log's name would hold the form), whole
// when it has at most `limit` bytes, else its last `limit` bytes from their first whole line
// (`cut` then set): a log that grew past the bound still shows its newest alarms. 0, or the errno.
int readLogTail(const std::filesystem::path& file, size_t limit, std::string& text, bool& cut) {
    // Both results are reset first, so a caller that reuses its variables does not see an earlier
    // file's text after an error.
    text.clear();
    cut = false;
    const platform::detail::Fd fd(platform::openFileForReading(file));
    struct stat st {};
    // fstat runs only if the file was opened, so errno belongs to whichever of the two calls
    // failed.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return errno;
    // The size is taken once. Lines added to the log while it is being read are not part of this
    // result.
    const auto size = static_cast<uint64_t>(st.st_size);
    // One byte more, before the part shown, tells whether that part starts with a whole line.
    const uint64_t from = size > limit ? size - limit - 1 : 0;
    text.resize(static_cast<size_t>(size - from));
    size_t got = 0;
    // One pread may deliver less than was asked for, so the loop goes on from `from + got` until
    // the buffer is full. A call interrupted by a signal is simply repeated.
    while (got < text.size()) {
        const ssize_t n =
            ::pread(fd.get(), text.data() + got, text.size() - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved at once, because later calls may change errno.
            const int error = errno;
            text.clear();
            return error;
        }
        if (n == 0)
            break; // it was made shorter meanwhile
        got += static_cast<size_t>(n);
    }
    // Drops the unfilled end of the buffer, which would otherwise show up as zero bytes when the
    // file became shorter.
    text.resize(got);
    if (from > 0) {
        cut = true;
        const size_t end = text.find('\n');
        // With a limit of 10 and a size of 25, reading starts at byte 14 and gives 11 bytes. If
        // byte 14 is a line end, just that byte goes and the 10 after it stay. Otherwise the text
        // up to the first line end goes, being the rest of a line begun earlier. With no line end
        // at all, just the extra byte goes, so one very long line still shows its end.
        text.erase(0, end == std::string::npos ? 1 : end + 1);
    }
    return 0;
}

} // namespace

TLogForm::TLogForm(TWallboardContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TLogForm");
    resize(680, 432);
    setProperty("helpContext", 7);
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("&File");
    QAction* open = file->addAction("&Open");
    open->setShortcut(QKeySequence("Ctrl+O"));
    connect(open, &QAction::triggered, this, [this] { Open1Click(); });
    connect(file->addAction("&Close"), &QAction::triggered, this, [this] { Close1Click(); });
    file->addAction("Print &Setup");
    connect(file->addAction("&Print"), &QAction::triggered, this, [this] { Print1Click(); });
    connect(file->addAction("E&xit"), &QAction::triggered, this, &QDialog::accept);
    layout->setMenuBar(menu);
    // The shift turns the limit in bytes back into megabytes, 16 here, so the note follows the
    // constant if that is changed.
    NoteLabel = new QLabel(QString("Only the newest %1 MB of the log are shown; its older lines are not.")
                               .arg(kMaxShownLogBytes >> 20),
                           this);
    NoteLabel->setObjectName("NoteLabel");
    NoteLabel->hide();
    layout->addWidget(NoteLabel);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(16);
    Memo->setFont(fixed);
    layout->addWidget(Memo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton("&OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    PrintButton = new QPushButton("&Print", this);
    PrintButton->setObjectName("PrintButton");
    HelpButton = new QPushButton("&Help", this);
    HelpButton->setObjectName("HelpButton");
    for (QPushButton* b : {OkButton, PrintButton, HelpButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print1Click(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelp(7, this); });
}

// Puts a log into the view and returns 0, or returns the errno and leaves view and note as they
// were. What to say about an error is up to the caller, as the two callers treat a missing file
// differently.
int TLogForm::load(const std::string& file) {
    std::string text;
    bool cut = false;
    const int error = readLogTail(platform::normalisePath(file), kMaxShownLogBytes, text, cut);
    if (error != 0)
        return error;
    Memo->setPlainText(platform::ui::toQt(text));
    NoteLabel->setVisible(cut);
    return 0;
}

// The message is a placeholder, which Qt shows just while the view is empty. It therefore cannot
// be mistaken for log text, and is not printed as part of the document.
void TLogForm::sayUnreadable(const std::string& file, int error) {
    Memo->setPlaceholderText(platform::ui::toQt("The alarm log " + file +
                                                " cannot be read: " + platform::openFaultText(error) + "."));
}

void TLogForm::SetEnvironment() {
    try {
        const std::string& file = context_.MainSettings().LogFile;
        // Shown while the log holds nothing: no file named, none written yet, or an empty one.
        Memo->setPlaceholderText("No alarm has been logged yet.");
        // No file name is treated like a missing file. Both are normal before the first alarm, so
        // they leave the placeholder set above, while any other error replaces it with the reason.
        if (const int error = file.empty() ? ENOENT : load(file); error != 0 && error != ENOENT)
            sayUnreadable(file, error);
        setWindowTitle(platform::ui::toQt("Log File : " + (file.empty() ? std::string("None") : file)));
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLogForm.SetEnvironment", e.what());
    }
}

// Lets the user view another log without changing the LogFile setting. The dialog starts at the
// configured log, or at "Alarm.Log" in the data root when none is set.
void TLogForm::Open1Click() {
    try {
        const std::string& logFile = context_.MainSettings().LogFile;
        platform::ui::OpenFileRequest request;
        request.title = "Open Alarm Log File";
        request.filter = "Alarm Log Files|*.log";
        request.defaultExt = "log";
        if (logFile.empty()) {
            request.initialDir = platform::dataRoot().string();
            request.fileName = "Alarm.Log";
        } else {
            const std::filesystem::path p = platform::normalisePath(logFile);
            request.initialDir = p.parent_path().string();
            request.fileName = p.filename().string();
        }
        request.parent = this;
        if (auto chosen = platform::ui::chooseOpenFile(request)) {
            // The old text has to go before loading: if the new file cannot be read, it would hide
            // the message and stand under the new file's title.
            Memo->clear();
            Memo->setPlaceholderText({});
            NoteLabel->hide();
            if (const int error = load(*chosen))
                sayUnreadable(*chosen, error);
            setWindowTitle(platform::ui::toQt("Log File : " + *chosen));
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLogForm.Open1Click", e.what());
    }
}

// Empties the view and leaves the window open; the file itself is not touched.
void TLogForm::Close1Click() {
    Memo->clear();
    Memo->setPlaceholderText({});
    NoteLabel->hide();
    setWindowTitle("Log File : None");
}

void TLogForm::Print1Click() {
    try {
        if (QPrinterInfo::defaultPrinter().isNull()) {
            platform::ui::showInformation("There is no default printer currently selected.", {}, this);
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter());
        printer.setDocName(windowTitle());
        // Prints what the view holds. For a log that was cut, that is the newest part alone.
        Memo->document()->print(&printer);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLogForm.Print1Click", e.what());
    }
}

// --- About box -------------------------------------------------------------------------------

TAppAboutForm::TAppAboutForm(TWallboardContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("TAppAboutForm");
    setWindowTitle("Vel Plexa Wallboard");
    setFixedSize(490, 203);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(platform::ui::programIconLabel(this));
    auto* texts = new QVBoxLayout;
    ApplicationLabel = new QLabel(this);
    ApplicationLabel->setObjectName("ApplicationLabel");
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName("VersionLabel");
    texts->addWidget(ApplicationLabel);
    texts->addWidget(VersionLabel);
    for (const char* text :
         {"Vel Systems", "All rights reserved.", "This program is protected by copyright law.",
          "Unauthorised copying or distribution of", "this program, or any part of it, may result in",
          "civil and criminal penalties."})
        texts->addWidget(new QLabel(text, this));
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    OkButton = new QPushButton("&OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    row->addWidget(OkButton);
    layout->addLayout(row);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAppAboutForm::SetAboutText() {
    setWindowTitle(platform::ui::toQt(context_.Caption()));
    ApplicationLabel->setText("Vel Plexa Wallboard");
    VersionLabel->setText(QString("Version ") + kWallboardVersion);
}

// Offers a letter key and its modifiers to the context as a possible trace chord, and returns true
// if the chord was taken. Other keys are turned away first.
bool TAppAboutForm::TraceKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return false;
    // Qt numbers the letter keys in alphabetical order, so the distance from Key_A gives the
    // letter: Key_C is 2 further on and becomes 'C'.
    const char letter = static_cast<char>('A' + (key - Qt::Key_A));
    if (!context_.TraceChord(letter, modifiers.testFlag(Qt::ControlModifier),
                             modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier)))
        return false;
    // LoggingOn is read after the chord was handled, so the title shows the new state.
    setWindowTitle(context_.MainSettings().LoggingOn ? "About VEL Plexa Wallboard - Debug Mode"
                                                     : "Vel Plexa Wallboard");
    if (OnTraceChanged)
        OnTraceChanged();
    return true;
}

// Keys that are not part of a chord go on to QDialog, so its own handling of them is kept.
void TAppAboutForm::keyReleaseEvent(QKeyEvent* event) {
    if (!TraceKey(event->key(), event->modifiers()))
        QDialog::keyReleaseEvent(event);
}

// --- splash ----------------------------------------------------------------------------------

TFlashForm::TFlashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TFlashForm");
    setFixedSize(499, 330);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // The program's picture, as the About box shows it, large in the middle.
    QLabel* picture = platform::ui::programIconLabel(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    // Finds the widest size the icon offers, so that enlarging it loses the least: from 16, 48 and
    // 32 it takes 48. An icon that lists no sizes is asked for at 16 by 16.
    QSize largest(16, 16);
    for (const QSize& size : icon.availableSizes())
        largest = size.width() > largest.width() ? size : largest;
    picture->setPixmap(icon.pixmap(largest).scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The parts are placed by hand without a layout, so these positions belong to the fixed size
    // of 499 by 330: (499 - 160) / 2 is about 170.
    picture->setGeometry(170, 50, 160, 160);
    picture->setAlignment(Qt::AlignCenter);
    auto label = [this](const char* text, int pixels, int top) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(pixels);
        l->setFont(f);
        l->setStyleSheet("color: white; background: transparent;");
        l->move(14, top);
        // The size is fitted after font and style are set, as it depends on both; with no layout,
        // nothing else would fit the label to its text.
        l->adjustSize();
        return l;
    };
    ProductLabel = label("Vel Plexa", 16, 259);
    ProgramLabel = label("Wallboard", 16, 280);
    VersionLabel = label("Version 4.1", 13, 304);
}

// Centres the splash on the primary screen and leaves it where it is when there is none. The
// screen's own origin is added because it need not be 0, 0. On a 1920 by 1080 screen at the
// origin, the splash goes to 710, 375.
void TFlashForm::Centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

} // namespace wallboard
