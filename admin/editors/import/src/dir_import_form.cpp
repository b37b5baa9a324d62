// The directory imports' dialogs over their controllers.
#include "admin/import/dir_import_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/frame/form_helpers.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/import/dc_transfer.h"
#include "platform/loop.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// Puts Qt dialogs over the directory import controllers: widgets forward clicks and typed paths,
// and each form's showState copies the controller's public fields back into the widgets.
// TDataImpSelForm starts the flow, leading either to TDCDirForm and TDCTRansferForm or to
// TDirectoryImportWizard and then TTransferProgressForm. Both transfer forms start their run from
// a zero timer after the first show, and the run stays on the main thread, so the controller's
// callback must repaint and serve events. Controllers are held by reference and must outlive their
// forms. Button captions double as state: "&Close" and "&OK" mark a finished run.
QString iqt(const std::string& text) {
    return platform::ui::toQt(text);
}

// The button is made without a parent; the layout it is added to later gives it one, and with it
// an owner. The object name lets the widget be found through findChild.
QPushButton* ibutton(const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// The column count follows the number of headings, so the two cannot drift apart. Root decoration
// is off because the rows are a flat list with nothing to expand.
QTreeWidget* itree(const char* name, const QStringList& headings) {
    auto* t = new QTreeWidget;
    t->setObjectName(name);
    t->setColumnCount(static_cast<int>(headings.size()));
    t->setHeaderLabels(headings);
    t->setRootIsDecorated(false);
    return t;
}

// The status images: done, warning, and the error list's three.
QIcon statusIcon(int image) {
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning};
    // An image outside 0 and 1 yields an empty icon, so the row is shown without a picture.
    // lineIcon below treats such values differently: it clamps them.
    if (image < 0 || image > 1)
        return {};
    return QApplication::style()->standardIcon(pixmaps[image]);
}
QIcon lineIcon(int image) {
    // The order matches the image numbers that RowCheck writes into its lines: 0 for a refused
    // row, 1 for an ignored property, 2 for a modified one. Other numbers are clamped, so 5 shows
    // the information icon and -1 the critical one.
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                              QStyle::SP_MessageBoxInformation};
    return QApplication::style()->standardIcon(pixmaps[std::clamp(image, 0, 2)]);
}

// Lets the buttons act while a run works on the main thread.
void serveEvents() {
    // Handlers run inside this call, so a click on Abort or Cancel can reach the controller while
    // its transfer is still on the stack. Code that calls this must expect the controller's state
    // to have changed on return.
    QApplication::processEvents();
}

} // namespace

// ---- The progress window ----

TTransferProgressForm::TTransferProgressForm(TDirectoryImport& import, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), import_(import) {
    setObjectName("TransferProgressForm");
    setWindowTitle("Directory Import");
    auto* outer = new QVBoxLayout(this);
    ProgressLabel = new QLabel(iqt(import.ProgressLabel));
    ProgressLabel->setObjectName("ProgressLabel");
    outer->addWidget(ProgressLabel);
    importProgressBar = new QProgressBar;
    importProgressBar->setObjectName("importProgressBar");
    importProgressBar->setRange(0, 100);
    importProgressBar->setTextVisible(false);
    outer->addWidget(importProgressBar);
    auto* row = new QHBoxLayout;
    lblAbortMessage = new QLabel("Operation Terminated by User");
    lblAbortMessage->setObjectName("lblAbortMessage");
    lblAbortMessage->setStyleSheet("color: red; font-weight: bold;");
    // Hidden until showState finds AbortMessageShown set in the controller.
    lblAbortMessage->hide();
    row->addWidget(lblAbortMessage);
    row->addStretch(1);
    btnAbort = ibutton("&Abort", "btnAbort");
    btnDetails = ibutton("<< De&tail", "btnDetails");
    row->addWidget(btnAbort);
    row->addWidget(btnDetails);
    outer->addLayout(row);
    MainPageControl = new QTabWidget;
    MainPageControl->setObjectName("MainPageControl");
    StatusListView = itree("StatusListView", {"Status", "Rows Affected"});
    StatusListView->setHeaderHidden(true);
    StatusListView->setColumnWidth(0, 300);
    ErrorListView = itree("ErrorListView", {"", "Contact No.", "Description", "Status"});
    ErrorListView->setColumnWidth(0, 25);
    ErrorListView->setColumnWidth(1, 70);
    ErrorListView->setColumnWidth(2, 225);
    MainPageControl->addTab(StatusListView, "Import Summary");
    MainPageControl->addTab(ErrorListView, "       Errors        ");
    outer->addWidget(MainPageControl, 1);
    resize(440, 374);
    // The one button serves as both Abort and Close. AbortClicked decides which: true keeps the
    // window open, false closes it with accept.
    QObject::connect(btnAbort, &QPushButton::clicked, this, [this] {
        if (!import_.AbortClicked())
            QDialog::accept();
    });
    QObject::connect(btnDetails, &QPushButton::clicked, this, [this] { ToggleDetails(); });
    // The state is copied first and events are served second, so the repaint shows the new row.
    // Without the second step the window would freeze during the run and a click on Abort would
    // wait until the end. The callback captures this form, so the import must not call it after
    // the form is gone.
    import_.OnRow = [this] {
        showState();
        serveEvents();
    };
}

// Works only while the window itself is shown: isVisible is false for a child of a hidden window,
// and the call would then take the expanding branch whatever the page control's own setting.
void TTransferProgressForm::ToggleDetails() {
    if (MainPageControl->isVisible()) {
        MainPageControl->hide();
        // A fixed height sets both the minimum and the maximum to 122, so the collapsed window
        // cannot be stretched over the missing lists.
        setFixedHeight(122);
        btnDetails->setText("De&tails >>");
    } else {
        MainPageControl->show();
        // Both limits left by the collapsed state must be lifted before the resize, or the height
        // would stay at 122. The width the user has chosen is kept.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        resize(width(), 374);
        btnDetails->setText("<< De&tails");
    }
}

// Rebuilds both lists from scratch on each call, so the lists hold no state of their own. It is
// called for each OnRow and once more after the transfer, to catch what changed after the last
// callback.
void TTransferProgressForm::showState() {
    ProgressLabel->setText(iqt(import_.ProgressLabel));
    importProgressBar->setRange(0, import_.ProgressMax);
    // QProgressBar ignores a value outside its range, so an overshooting position is capped:
    // position 12 with a maximum of 10 shows a full bar instead of leaving the old value. The
    // range has to be set before the value for the same reason.
    importProgressBar->setValue(std::min(import_.ProgressPosition, import_.ProgressMax));
    lblAbortMessage->setVisible(import_.AbortMessageShown);
    btnAbort->setText(iqt(import_.AbortCaption));
    StatusListView->clear();
    for (const auto& [text, count] : import_.StatusLines) {
        // Passing the tree to the constructor appends the item and hands over its ownership;
        // clear() deletes it on the next refresh.
        auto* item = new QTreeWidgetItem(StatusListView, {iqt(text), iqt(count)});
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    ErrorListView->clear();
    for (const TImportLine& line : import_.Lines) {
        auto* item = new QTreeWidgetItem(ErrorListView, {QString(), QString::number(line.ContactNo),
                                                         iqt(line.Description), iqt(line.Status)});
        item->setIcon(0, lineIcon(line.Image));
        item->setTextAlignment(1, Qt::AlignRight);
    }
}

void TTransferProgressForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can receive more than one show event, for example when it is hidden and shown
    // again. The flag keeps the transfer from being started a second time.
    if (ran_)
        return;
    ran_ = true;
    // Opens collapsed, then runs once.
    MainPageControl->show();
    // The page control was just made visible, so this call takes the collapsing branch and sets
    // the height and the button text along with it.
    ToggleDetails();
    // The zero timer lets the show event finish and the dialog's event loop take over before the
    // transfer occupies the thread. Calling PerformDataTransfer directly would run the import
    // inside the show event. With this form as the timer's context, the call is dropped if the
    // form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        import_.PerformDataTransfer();
        showState();
    });
}

void TTransferProgressForm::reject() {
    // No close box: only "&Close" ends the window.
    if (import_.AbortCaption == "&Close")
        QDialog::reject();
}

// ---- The wizard ----

TDirectoryImportWizard::TDirectoryImportWizard(TImportWizard& wizard, QWidget* parent)
    : QDialog(parent), wizard_(wizard) {
    setObjectName("DirectoryImportWizard");
    setWindowTitle("Directory Import Wizard");
    auto* outer = new QVBoxLayout(this);
    PageControl = new QStackedWidget;
    PageControl->setObjectName("PageControl");
    // Adds a page to the stack and returns its layout for the caller to fill. The order of the
    // calls fixes the page indexes, which showState takes straight from the controller's Page: 0
    // introduction, 1 source, 2 browse, 3 save, 4 field matching. Reordering the calls would show
    // the wrong page.
    auto page = [&](const char* name, const char* heading) {
        auto* p = new QWidget;
        p->setObjectName(name);
        auto* l = new QVBoxLayout(p);
        auto* title = new QLabel(heading);
        title->setStyleSheet("font-weight: bold;");
        title->setWordWrap(true);
        l->addWidget(title);
        PageControl->addWidget(p);
        return l;
    };
    {
        QVBoxLayout* l = page("tabIntroduction", "Introduction");
        for (const char* text : {"This Directory Import Wizard will guide you through the process of "
                                 "importing contacts into your Main "
                                 "Directory from a Microsoft Excel Workbook.",
                                 "Use the 'Next' button to proceed through the Import Wizard. If you want to "
                                 "make any amendments, press "
                                 "the 'Previous' button to view the previous screen, or anytime press "
                                 "'Cancel' to exit the wizard."}) {
            auto* label = new QLabel(text);
            label->setWordWrap(true);
            l->addWidget(label);
        }
        l->addStretch(1);
    }
    {
        QVBoxLayout* l = page("tabSelectSource", "Select Source");
        l->addWidget(new QLabel("I want to create my main directory from: "));
        optNewFile =
            new QRadioButton("Information that I enter into a Microsoft Excel Workbook using this wizard");
        optNewFile->setObjectName("optNewFile");
        // Set before the toggled signal is connected further down, so this initial choice does not
        // reach the controller through SourceChosen.
        optNewFile->setChecked(true);
        optExistingFile = new QRadioButton(
            "Information that is already stored in a previously created Microsoft Excel Workbook");
        optExistingFile->setObjectName("optExistingFile");
        l->addWidget(optNewFile);
        l->addWidget(optExistingFile);
        l->addWidget(new QLabel("Description :"));
        lblDescription = new QLabel;
        lblDescription->setObjectName("lblDescription");
        lblDescription->setWordWrap(true);
        l->addWidget(lblDescription);
        l->addStretch(1);
    }
    // The edit and the button are passed as references to the member pointers, so the call fills
    // in the form's own fields. Both file pages share this layout.
    auto fileRow = [&](QVBoxLayout* l, QLineEdit*& edit, const char* editName, QPushButton*& button,
                       const char* buttonName, const char* description) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit;
        edit->setObjectName(editName);
        // The path can be set only from code, in practice by the Browse handlers. setText still
        // emits textChanged on a read-only field, and that signal is what carries the path to the
        // controller.
        edit->setReadOnly(true);
        button = ibutton("&Browse", buttonName);
        row->addWidget(edit, 1);
        row->addWidget(button);
        l->addLayout(row);
        l->addWidget(new QLabel("Description :"));
        auto* d = new QLabel(description);
        d->setWordWrap(true);
        l->addWidget(d);
        l->addStretch(1);
    };
    fileRow(page("tabBrowseFile", "Locate the file which contains the directory information"), txtFileName,
            "txtFileName", btnBrowse, "btnBrowse",
            "This file should contain the directory information which will be imported into the Main "
            "Directory of "
            "Vel Config Utility");
    fileRow(page("tabSaveFile", "Please specify the File name"), txtSaveFileLocation, "txtSaveFileLocation",
            btnSaveFile, "btnSaveFile",
            "This file will contain the template where you can fill directory information and then use it to "
            "import information into the Main directory");
    {
        QVBoxLayout* l = page("TabContactMatching", "Field Mapping");
        auto* group = new QGroupBox(" Contact Matching ");
        auto* g = new QGridLayout(group);
        AvailableListBox = new QListWidget;
        AvailableListBox->setObjectName("AvailableListBox");
        SelectedListBox = new QListWidget;
        SelectedListBox->setObjectName("SelectedListBox");
        // Several fields can be moved at once; chosen() collects the whole selection for AddFields
        // or RemoveFields.
        for (QListWidget* list : {AvailableListBox, SelectedListBox})
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->addWidget(new QLabel("Available Fields"), 0, 0);
        g->addWidget(new QLabel("Selected Fields"), 0, 2);
        g->addWidget(AvailableListBox, 1, 0);
        auto* buttons = new QVBoxLayout;
        AddAllFieldsBtn = ibutton(">>", "AddAllFieldsBtn");
        AddAllFieldsBtn->setToolTip("Select All Fields");
        AddFieldBtn = ibutton(">", "AddFieldBtn");
        AddFieldBtn->setToolTip("Select Field");
        RemoveSelectedBtn = ibutton("<", "RemoveSelectedBtn");
        RemoveSelectedBtn->setToolTip("Unselect Field");
        RemoveAllSelectedFieldsBtn = ibutton("<<", "RemoveAllSelectedFieldsBtn");
        RemoveAllSelectedFieldsBtn->setToolTip("Unselect All Fields");
        buttons->addStretch(1);
        for (QPushButton* b : {AddAllFieldsBtn, AddFieldBtn, RemoveSelectedBtn, RemoveAllSelectedFieldsBtn})
            buttons->addWidget(b);
        buttons->addStretch(1);
        g->addLayout(buttons, 1, 1);
        g->addWidget(SelectedListBox, 1, 2);
        l->addWidget(group, 1);
        WaitingMessagePanel = new QFrame;
        WaitingMessagePanel->setObjectName("WaitingMessagePanel");
        WaitingMessagePanel->setFrameShape(QFrame::Panel);
        auto* w = new QHBoxLayout(WaitingMessagePanel);
        w->addWidget(new QLabel("Waiting for Microsoft Excel to Close............"), 1);
        btnContinue = ibutton("&Continue", "btnContinue");
        w->addWidget(btnContinue);
        // Shown only while OpenForUser is waiting for the user to finish with the workbook.
        WaitingMessagePanel->hide();
        l->addWidget(WaitingMessagePanel);
    }
    outer->addWidget(PageControl, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnGeneralCancel = ibutton("&Cancel", "btnGeneralCancel");
    btnGeneralPrevious = ibutton("P&revious", "btnGeneralPrevious");
    btnNext = ibutton("&Next", "btnNext");
    // The Enter key triggers Next.
    btnNext->setDefault(true);
    for (QPushButton* b : {btnGeneralCancel, btnGeneralPrevious, btnNext})
        row->addWidget(b);
    outer->addLayout(row);
    resize(520, 380);

    // The Browse handler calls whatever this member holds at the time of the click, so it can be
    // replaced after construction. An empty string stands for a dismissed chooser. ChooseSaveFile
    // follows the same rule.
    ChooseFile = [this] {
        platform::ui::OpenFileRequest request;
        request.title = "Select the source file to import data";
        request.filter = "Microsoft Excel Workbook(*.xls)|*.xls|Office Open XML Workbook(*.xlsx)|*.xlsx";
        request.parent = this;
        return platform::ui::chooseOpenFile(request).value_or(std::string());
    };
    ChooseSaveFile = [this] {
        platform::ui::SaveFileRequest request;
        request.title = "Select the File to store information";
        request.filter = "Microsoft Excel Workbook (*.xls)|*.xls";
        request.defaultExt = "xls";
        request.parent = this;
        return platform::ui::chooseSaveFile(request).value_or(std::string());
    };
    // The template is opened by the desktop's program for workbooks; the user says when done.
    wizard_.OpenForUser = [this](const std::string& path) {
        // The flag must be lowered before the wait: left raised by an earlier round, it would end
        // the new wait at once.
        waitDone_ = false;
        // The controller is in the middle of its own step when it calls back, so the widgets are
        // refreshed here rather than after that step returns.
        showState();
        WaitingMessagePanel->show();
        // A set OnWaiting takes the place of opening the workbook. It is queued instead of called,
        // so it runs from the event loop once this function has gone on to the wait.
        if (OnWaiting)
            QTimer::singleShot(0, this, [this] { OnWaiting(*this); });
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        // The call returns to the controller only after the wait. The predicate turns true when
        // Continue is clicked; the limit of 24 * 365 = 8760 hours is a year, in effect no limit.
        platform::EventLoop::waitServing([this] { return waitDone_; }, std::chrono::hours(24 * 365));
        WaitingMessagePanel->hide();
    };
    // Only raises the flag. Hiding the panel and going on with the wizard happen in OpenForUser,
    // once its wait has seen the change.
    QObject::connect(btnContinue, &QPushButton::clicked, this, [this] { waitDone_ = true; });
    // True from Next means the wizard has finished, and the dialog closes as accepted. Otherwise
    // the controller may have changed page, captions or enabled buttons, so all of it is drawn
    // again.
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] {
        if (wizard_.Next())
            QDialog::accept();
        else
            showState();
    });
    QObject::connect(btnGeneralPrevious, &QPushButton::clicked, this, [this] {
        wizard_.Previous();
        showState();
    });
    QObject::connect(btnGeneralCancel, &QPushButton::clicked, this, [this] { reject(); });
    for (QRadioButton* option : {optNewFile, optExistingFile})
        QObject::connect(option, &QRadioButton::toggled, this, [this] {
            // Switching between the two options toggles both buttons, so this handler runs twice
            // for one click. It asks optNewFile for its state instead of using the signal's
            // argument, which differs between the two runs; both therefore pass the same choice.
            wizard_.SourceChosen(optNewFile->isChecked());
            lblDescription->setText(iqt(wizard_.Description));
        });
    QObject::connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const std::string path = ChooseFile();
        // Dismissing the chooser keeps the path picked before, and with it the state of Next.
        if (!path.empty())
            txtFileName->setText(QString::fromStdString(path));
    });
    QObject::connect(btnSaveFile, &QPushButton::clicked, this, [this] {
        const std::string path = ChooseSaveFile();
        if (!path.empty())
            txtSaveFileLocation->setText(QString::fromStdString(path));
    });
    QObject::connect(txtFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The controller is told first because it decides whether Next may be used with this path;
        // the button then copies the answer. A full showState is not needed, as only this one
        // button is refreshed here.
        wizard_.FileNameChanged(text.toStdString());
        btnNext->setEnabled(wizard_.NextEnabled);
    });
    QObject::connect(txtSaveFileLocation, &QLineEdit::textChanged, this, [this](const QString& text) {
        wizard_.SaveFileLocationChanged(text.toStdString());
        btnNext->setEnabled(wizard_.NextEnabled);
    });
    QObject::connect(AddFieldBtn, &QPushButton::clicked, this, [this] {
        // The selection must be read before showState, which refills the lists and so drops it.
        wizard_.AddFields(chosen(AvailableListBox));
        showState();
    });
    QObject::connect(AddAllFieldsBtn, &QPushButton::clicked, this, [this] {
        wizard_.AddAllFields();
        showState();
    });
    QObject::connect(RemoveSelectedBtn, &QPushButton::clicked, this, [this] {
        wizard_.RemoveFields(chosen(SelectedListBox));
        showState();
    });
    QObject::connect(RemoveAllSelectedFieldsBtn, &QPushButton::clicked, this, [this] {
        wizard_.RemoveAllFields();
        showState();
    });
}

// To be called before the dialog is shown: the constructor does not call showState, so captions,
// enabled states and field lists would otherwise not reflect the controller.
void TDirectoryImportWizard::InitialiseWizard() {
    wizard_.InitialiseWizard();
    showState();
}

// Returns the captions of the selected rows, not their positions, so the result stays meaningful
// after the lists have been refilled.
std::vector<std::string> TDirectoryImportWizard::chosen(QListWidget* list) const {
    std::vector<std::string> out;
    for (const QListWidgetItem* item : list->selectedItems())
        out.push_back(platform::ui::fromQt(item->text()));
    return out;
}

// Copies the controller's state one way, into the widgets. A handler must therefore change the
// controller and call this, since a change made only to a button or a list is overwritten by the
// next refresh. The two path fields are left alone, because they are the source of their values.
void TDirectoryImportWizard::showState() {
    const TImportWizard& w = wizard_;
    PageControl->setCurrentIndex(w.Page);
    lblDescription->setText(iqt(w.Description));
    btnNext->setText(iqt(w.NextCaption));
    btnNext->setEnabled(w.NextEnabled);
    btnGeneralPrevious->setEnabled(w.PreviousEnabled);
    btnGeneralCancel->setEnabled(w.CancelEnabled);
    btnBrowse->setEnabled(w.BrowseEnabled);
    btnSaveFile->setEnabled(w.SaveFileEnabled);
    auto fill = [](QListWidget* list, const std::vector<std::string>& entries) {
        list->clear();
        for (const std::string& e : entries)
            list->addItem(iqt(e));
    };
    fill(AvailableListBox, w.Available);
    fill(SelectedListBox, w.Selected);
    AddFieldBtn->setEnabled(w.AddEnabled);
    AddAllFieldsBtn->setEnabled(w.AddAllEnabled);
    RemoveSelectedBtn->setEnabled(w.RemoveEnabled);
    RemoveAllSelectedFieldsBtn->setEnabled(w.RemoveAllEnabled);
}

void TDirectoryImportWizard::reject() {
    // While the controller waits for the workbook, its step is still on the stack below the event
    // loop. Closing is refused until then, whether asked for by the Cancel button or the Escape
    // key.
    if (wizard_.Waiting)
        return;
    // The controller hears of the cancellation before the dialog closes, so its state is settled
    // when the caller looks at it after exec.
    wizard_.Cancel();
    QDialog::reject();
}

// ---- The import type choice ----

TDataImpSelForm::TDataImpSelForm(TCTGatewayEditor& editor, TGatewayDirectory& directory,
                                 TAdminContext& context, QWidget* parent)
    : QDialog(parent), editor_(editor), directory_(directory), context_(context) {
    setObjectName("DataImpSelForm");
    setWindowTitle("Select Directory Import Type");
    auto* outer = new QVBoxLayout(this);
    ImportTypeGroup = new QGroupBox(" Import Type ");
    ImportTypeGroup->setObjectName("ImportTypeGroup");
    auto* g = new QVBoxLayout(ImportTypeGroup);
    optDCDirectory = new QRadioButton("DC Directory Import");
    optDCDirectory->setObjectName("optDCDirectory");
    optWizard = new QRadioButton("Wizard");
    optWizard->setObjectName("optWizard");
    chkAllowDuplicates = new QCheckBox("Allow Duplicates");
    chkAllowDuplicates->setObjectName("chkAllowDuplicates");
    g->addWidget(optDCDirectory);
    g->addWidget(chkAllowDuplicates);
    g->addWidget(optWizard);
    outer->addWidget(ImportTypeGroup);
    auto* row = new QHBoxLayout;
    Button1 = ibutton("&Import", "Button1");
    Button1->setDefault(true);
    Button2 = ibutton("&Cancel", "Button2");
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);
    // Duplicates can be allowed for the directory-server import only. The connection is made
    // before the first setChecked, so the box follows the option from the start.
    QObject::connect(optDCDirectory, &QRadioButton::toggled, this,
                     [this](bool on) { chkAllowDuplicates->setEnabled(on); });
    optDCDirectory->setChecked(true);
    // Only a "Cisco" host offers the directory-server import.
    const TRegistryData* registry = context_.RegistryData ? context_.RegistryData.get() : editor_.Registry();
    // A missing registry counts as a host of another kind. Checking the wizard option unchecks the
    // hidden one, whose toggled signal then disables the duplicates box as well.
    if (registry == nullptr || registry->Version != "Cisco") {
        optDCDirectory->hide();
        optWizard->setChecked(true);
    }
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { importClicked(); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

// OnDialogShown is given the dialog just before exec blocks, which is the last point at which it
// can be handed over while still unopened.
void TDataImpSelForm::runDialog(QDialog& dialog) {
    if (OnDialogShown)
        OnDialogShown(dialog);
    dialog.exec();
}

void TDataImpSelForm::importClicked() {
    // Stored for both import types. Where the wizard is the only choice, the box is disabled but
    // still readable, and unless it was ticked earlier this writes false.
    directory_.AllowDuplicates = chkAllowDuplicates->isChecked();
    // isHidden reports an explicit hide() on the button itself, so the test does not depend on
    // whether the surrounding window is on screen.
    if (optDCDirectory->isChecked() && !optDCDirectory->isHidden()) {
        TDCDirForm prompt(editor_, directory_, this);
        // Passed on because the prompt opens a further dialog of its own, the transfer window, and
        // announces it through the same hook.
        prompt.OnDialogShown = OnDialogShown;
        const TRegistryData* registry =
            context_.RegistryData ? context_.RegistryData.get() : editor_.Registry();
        // Without a registry the prompt gets an empty CA file and PlainHttp false.
        prompt.CAFile = registry != nullptr ? registry->DCDirectoryCAFile : std::string();
        prompt.PlainHttp = registry != nullptr && registry->DCDirectoryPlainHTTP;
        runDialog(prompt);
        // Closes the selection however the prompt ended, cancelled or not.
        accept();
        return;
    }
    // The selection steps aside while the wizard runs. The wizard and the progress window take
    // this form's parent as theirs, not the hidden form.
    hide();
    TImportWizard wizard;
    TDirectoryImportWizard wizardForm(wizard, parentWidget());
    wizardForm.InitialiseWizard();
    runDialog(wizardForm);
    // Decided by the controller, not by the dialog's result code. The wizard object must live
    // until here, since the import takes its workbook and matching captions from it.
    if (wizard.TransferRequested) {
        // Declared before the progress form, which keeps a reference to it; locals are destroyed
        // in reverse order, so the form goes first.
        TDirectoryImport import(editor_, directory_);
        import.SetEnvironment(wizard.Workbook, wizard.MatchingCaptions);
        TTransferProgressForm progress(import, parentWidget());
        runDialog(progress);
        // Runs after the progress window has closed, also when the import was aborted.
        directory_.FilterApply();
    }
    accept();
}

// ---- The directory-server import ----

TDCDirForm::TDCDirForm(TCTGatewayEditor& editor, TGatewayDirectory& directory, QWidget* parent)
    : QDialog(parent), editor_(editor), directory_(directory) {
    setObjectName("DCDirForm");
    setWindowTitle("DC Directory Import");
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(" Server Machine Name ");
    auto* g = new QVBoxLayout(group);
    txtServerName = new QLineEdit;
    txtServerName->setObjectName("txtServerName");
    g->addWidget(txtServerName);
    outer->addWidget(group);
    auto* row = new QHBoxLayout;
    Button1 = ibutton("&Import", "Button1");
    Button1->setDefault(true);
    Button2 = ibutton("&Cancel", "Button2");
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] {
        const std::string name = TypedText(*txtServerName);
        // A name of blanks is not empty: it is tried, and gets no response.
        if (name.empty()) {
            // The prompt stays open with the cursor back in the field, and no transfer is created.
            editor_detail::inform("Please enter a server name");
            txtServerName->setFocus();
            return;
        }
        StartTransfer();
    });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

// Sets the server name and connection settings before the window exists, because showing that
// window is what starts the run. The transfer is declared first so that it outlives the form
// referring to it. The prompt closes afterwards whatever the outcome.
void TDCDirForm::StartTransfer() {
    TDcTransfer transfer(editor_, directory_);
    transfer.SetServerName(TypedText(*txtServerName));
    transfer.CAFile = CAFile;
    transfer.PlainHttp = PlainHttp;
    TDCTRansferForm dialog(transfer, this);
    if (OnDialogShown)
        OnDialogShown(dialog);
    dialog.exec();
    accept();
}

TDCTRansferForm::TDCTRansferForm(TDcTransfer& transfer, QWidget* parent)
    : QDialog(parent), transfer_(transfer) {
    setObjectName("DCTRansferForm");
    setWindowTitle("Transferring Data");
    auto* outer = new QVBoxLayout(this);
    StatusList = itree("StatusList", {"Status", "Rows Affected"});
    StatusList->setColumnWidth(0, 260);
    outer->addWidget(StatusList, 1);
    outer->addWidget(new QLabel("Progress:"));
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName("ProgressBar");
    // A range of 0 to 0 makes Qt draw a moving busy bar, which stays until the first showState
    // sets a real range.
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);
    outer->addWidget(ProgressBar);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    CancelButton = ibutton("&Cancel", "CancelButton");
    row->addWidget(CancelButton);
    outer->addLayout(row);
    resize(420, 260);
    // Repaints, then lets a click on Cancel through while Run is busy on this same thread.
    transfer_.OnChange = [this] {
        showState();
        serveEvents();
    };
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] {
        // "&OK" means the run is over and the click only closes the window. With another caption
        // the transfer is told to stop first. The base class's reject is named explicitly, since
        // this form's own override would call Cancel a second time.
        if (transfer_.CancelCaption == "&OK") {
            accept();
            return;
        }
        transfer_.Cancel();
        QDialog::reject();
    });
}

void TDCTRansferForm::showState() {
    StatusList->clear();
    for (const TDcTransfer::Row& r : transfer_.StatusRows) {
        auto* item = new QTreeWidgetItem(StatusList, {iqt(r.Status), iqt(r.Rows)});
        item->setIcon(0, statusIcon(r.Image));
    }
    // The maximum is raised to at least 1, because 0 would bring back the busy bar. With
    // ProgressMax 0 and Progress 5 the range is 0 to 1 and the value is capped to 1.
    ProgressBar->setRange(0, std::max(transfer_.ProgressMax, 1));
    ProgressBar->setValue(std::min(transfer_.Progress, std::max(transfer_.ProgressMax, 1)));
    CancelButton->setText(iqt(transfer_.CancelCaption));
}

void TDCTRansferForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Keeps a repeated show event from starting a second run.
    if (ran_)
        return;
    ran_ = true;
    // Queued so that the window is shown and its event loop is running before Run takes over the
    // thread.
    QTimer::singleShot(0, this, [this] {
        const bool done = transfer_.Run();
        if (!done) {
            // A Cancel click served during Run has already closed the window by the time Run
            // returns, so it is rejected here only if still open. After a successful run the
            // window stays up, showing the final rows until the user closes it.
            if (isVisible())
                QDialog::reject();
            return;
        }
        showState();
    });
}

// Makes the Escape key behave like the button: it accepts a finished run and cancels one that is
// not.
void TDCTRansferForm::reject() {
    if (transfer_.CancelCaption == "&OK") {
        QDialog::accept();
        return;
    }
    transfer_.Cancel();
    QDialog::reject();
}

} // namespace admin
