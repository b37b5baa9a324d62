/*
 * Edits one box of a voice script in a modal dialog: a new-box prompt, plus a decision form and a
 * message form on a shared base. SetEnvironment copies the box and the script's lookup lists into
 * the controls, where each action is a row of action combo, details combo and New button. Edits
 * stay in the controls until OK, which validates, writes the rows back into the box and then hands
 * boxes created along the way to the script; Cancel leaves the script untouched. The flag filling_
 * marks changes made by code, so that the change handlers ignore them. The script is used through
 * a pointer and its lists are indexed from the combos, so it must outlive the dialog and its lists
 * must not change while the dialog is open.
 */
#include "admin/voice/box_dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/frame/form_helpers.h"
#include "admin/tables/config_graphs.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// These texts are both what the user sees and what the code compares to find out which action a
// row holds, so changing one here changes both together.
constexpr const char* kNone = "None";
constexpr const char* kGoto = "Goto Box";
constexpr const char* kQueue = "Transfer To Queue";
constexpr const char* kDevice = "Transfer To Device";
constexpr const char* kEnd = "End Script";
constexpr const char* kAgent = "Transfer To Agent";
// Transfer To Agent is left out on purpose: showAction adds it to a row when the script being
// opened already has such an action there.
constexpr const char* kChoices[] = {kNone, kGoto, kQueue, kDevice, kEnd};
// The order matters: keys_ is filled in this order and is indexed in parallel with it. It also
// follows the branch numbers of TDigits::SetDigit, so '1' gives 1, '0' gives 10, '*' gives 11 and
// '#' gives 12.
constexpr char kKeys[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '*', '#'};

// Without a message service the text is dropped, but the calling check still refuses the input.
void tell(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

std::string trimmedText(const QString& text) {
    return std::string(platform::trim(platform::ui::fromQt(text)));
}

QString qs(const std::string& s) {
    return platform::ui::toQt(s);
}

void focus(QWidget* w) {
    if (w)
        w->setFocus();
}

// Turns a key into a letter or digit fit for a control's object name: '*' gives
// "ToneSActionsComboBox" and '#' gives "ToneHActionsComboBox".
std::string keyName(char key) {
    return key == '*' ? "S" : key == '#' ? "H" : std::string(1, key);
}

// The box names of the script, sorted.
std::vector<std::string> boxNamesOf(const TScript& script) {
    std::vector<std::string> names;
    for (size_t i = 0; i < script.DecisionBoxes.Count(); ++i)
        names.push_back(script.DecisionBoxes.Item(i)->Name);
    for (size_t i = 0; i < script.MessageBoxes.Count(); ++i)
        names.push_back(script.MessageBoxes.Item(i)->Name);
    // Plain byte order, so upper-case letters come before lower-case ones: "Zoo" sorts ahead of
    // "apple". The later insertions and renames sort the same way.
    std::sort(names.begin(), names.end());
    return names;
}

void fillNames(QComboBox& combo, const std::vector<std::string>& names) {
    combo.clear();
    for (const std::string& n : names)
        combo.addItem(qs(n));
}

// A digits-only edit: Backspace and "0"-"9" pass, every other key is dropped.
void digitsOnly(QLineEdit& edit, int most) {
    // The edit is the validator's parent and frees it. A validator restrains typing but not
    // setText, so values set by code must be bounded separately.
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &edit));
    // A limit of 0 means no limit on the length; the time-out field uses that and is bounded by
    // value instead.
    if (most > 0)
        edit.setMaxLength(most);
}

// The number a trimmed field holds, or false.
bool numberOf(const QString& text, int& out) {
    // An empty field and a number too large for an int both fail here, so the change handlers keep
    // the last good value while the user is still typing.
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- TNewBoxForm

TNewBoxForm::TNewBoxForm(QWidget* parent) : QDialog(parent) {
    setObjectName("NewBoxForm");
    setWindowTitle("New Box Details");
    auto* v = new QVBoxLayout(this);
    GroupBox = new QGroupBox(" Box Details ");
    auto* g = new QGridLayout(GroupBox);
    BoxNameEdit = new QLineEdit;
    BoxNameEdit->setObjectName("BoxNameEdit");
    TypeComboBox = new QComboBox;
    TypeComboBox->setObjectName("TypeComboBox");
    g->addWidget(new QLabel("Name: "), 0, 0);
    g->addWidget(BoxNameEdit, 0, 1);
    g->addWidget(new QLabel("Type: "), 1, 0);
    g->addWidget(TypeComboBox, 1, 1);
    v->addWidget(GroupBox);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    OKButton = new QPushButton("&OK");
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    CancelButton->setObjectName("CancelButton");
    b->addWidget(OKButton);
    b->addWidget(CancelButton);
    v->addLayout(b);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Must run before the dialog is shown: it supplies the script whose names are checked and the two
// types. The pointer is not owned.
void TNewBoxForm::SetEnvironment(const TScript& script) {
    script_ = &script;
    TypeComboBox->clear();
    TypeComboBox->addItems({"Decision Box", "Message Box"});
    // Filling an empty combo selects its first item; clearing the selection makes the user choose
    // a type, which OKButtonClick then checks.
    TypeComboBox->setCurrentIndex(-1);
}

void TNewBoxForm::OKButtonClick() {
    const std::string name = TypedText(*BoxNameEdit);
    if (platform::trim(name).empty()) {
        tell("You must enter a box name.");
        focus(BoxNameEdit);
        return;
    }
    // BoxNameExists ignores case, so "menu" is refused when the script has "Menu". Both lists are
    // searched because decision and message boxes share one set of names as goto targets.
    if (script_ &&
        (script_->DecisionBoxes.BoxNameExists(name) || script_->MessageBoxes.BoxNameExists(name))) {
        tell("This box name already exists.");
        focus(BoxNameEdit);
        return;
    }
    if (trimmedText(TypeComboBox->currentText()).empty()) {
        tell("You must a box type.");
        focus(TypeComboBox);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- TBoxDialog

TBoxDialog::TBoxDialog(QWidget* parent, const TBoxDialogEnvironment& environment)
    : QDialog(parent), environment_(environment) {
    // The buttons are made without a parent; the derived constructor must put them into its
    // layout, which gives them to the dialog. It also connects OK, since validation and writing
    // back differ by form.
    OKButton = new QPushButton("&OK");
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    CancelButton->setObjectName("CancelButton");
    helpbtn = new QPushButton("&Help");
    helpbtn->setObjectName("helpbtn");
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QGroupBox* TBoxDialog::buildGeneral(const char* type) {
    auto* g = new QGroupBox(" General ");
    g->setObjectName("GeneralGroup");
    auto* grid = new QGridLayout(g);
    BoxNameEdit = new QLineEdit;
    BoxNameEdit->setObjectName("BoxNameEdit");
    BoxTypeEdit = new QLineEdit(type);
    BoxTypeEdit->setObjectName("BoxTypeEdit");
    BoxTypeEdit->setEnabled(false);
    BoxDescriptionEdit = new QLineEdit;
    BoxDescriptionEdit->setObjectName("BoxDescriptionEdit");
    SoundFileComboBox = new QComboBox;
    SoundFileComboBox->setObjectName("SoundFileComboBox");
    grid->addWidget(new QLabel("Name: "), 0, 0);
    grid->addWidget(BoxNameEdit, 0, 1);
    grid->addWidget(new QLabel("Box Type: "), 0, 2);
    grid->addWidget(BoxTypeEdit, 0, 3);
    grid->addWidget(new QLabel("Description: "), 1, 0);
    grid->addWidget(BoxDescriptionEdit, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Greeting Message: "), 2, 0);
    grid->addWidget(SoundFileComboBox, 2, 1, 1, 3);
    return g;
}

// Common start of both SetEnvironment methods. It must come before showAction, which needs script_
// and boxNames_ and adds to warnings_. Boxes left pending from an earlier use are freed here, so
// they cannot slip into this script.
void TBoxDialog::setUp(TCustomBox& box, TScript& script) {
    newDecisionBoxes_.clear();
    newMessageBoxes_.clear();
    warnings_.clear();
    box_ = &box;
    script_ = &script;
    setWindowTitle(qs(box.Name));
    // A private copy of the names: boxes created or renamed in the dialog show up here at once,
    // while the script itself does not change before OK.
    boxNames_ = boxNamesOf(script);
    enteredName_.clear();
    BoxNameEdit->setText(qs(box.Name));
    BoxDescriptionEdit->setText(qs(box.Description));
    fillMessages(*SoundFileComboBox, box.Greeting.MessageRef);
}

QComboBox* TBoxDialog::actionCombo(const std::string& name) {
    auto* c = new QComboBox;
    c->setObjectName(qs(name));
    for (const char* choice : kChoices)
        c->addItem(choice);
    return c;
}

// Makes one action row and its change handler. The caller places the three controls and connects
// New. The returned reference stays good while rows_ grows, because the vector holds pointers to
// the rows; keys_, timeOut_, invalid_, followOn_ and the lambdas depend on that.
TActionRowControls& TBoxDialog::addRow(const std::string& prefix, const std::string& rowName) {
    auto row = std::make_unique<TActionRowControls>();
    row->Name = rowName;
    row->Action = actionCombo(prefix + "ActionsComboBox");
    row->Details = new QComboBox;
    row->Details->setObjectName(qs(prefix + "DetailsComboBox"));
    row->Details->setEnabled(false);
    row->New = new QPushButton("New");
    row->New->setObjectName(qs(prefix + "NewButton"));
    row->New->setEnabled(false);
    TActionRowControls* r = row.get();
    rows_.push_back(std::move(row));
    connect(r->Action, &QComboBox::currentIndexChanged, this, [this, r] {
        // Code that sets the action under filling_ must call populateDetailItems itself, since
        // this handler then does nothing.
        if (filling_)
            return;
        r->KeepsUnknown = false; // the user edits the row: what was kept goes
        populateDetailItems(*r, true);
    });
    return *r;
}

void TBoxDialog::fillMessages(QComboBox& combo, const std::string& ref) {
    combo.clear();
    // One item per message in list order, so a combo index is also an index into Messages.Items;
    // takeGeneral and UpdateObjects read the chosen message back that way.
    for (const TMessageStringList::Entry& e : script_->Messages.Items)
        combo.addItem(qs(e.Text), qs(e.Message.MessageRef));
    combo.setCurrentIndex(combo.findText(qs(script_->Messages.GetDescription(ref))));
    // A box without a greeting gets no selection, even if some message has an empty description
    // that the search above would match.
    if (platform::trim(ref).empty())
        combo.setCurrentIndex(-1);
}

// Rebuilds the details list to suit the row's action and leaves nothing selected. The earlier
// choice is lost, so callers that want to keep a value must select it again afterwards. newEnabled
// matters just for a goto, the one action for which a box can be created on the spot.
void TBoxDialog::populateDetailItems(TActionRowControls& row, bool newEnabled) {
    const QString action = row.Action->currentText();
    row.Details->clear();
    row.Details->setEditable(false);
    if (action == kNone || action == kEnd || action.isEmpty()) {
        row.Details->setEnabled(false);
        row.New->setEnabled(false);
    } else if (action == kGoto) {
        fillNames(*row.Details, boxNames_);
        row.Details->setEnabled(true);
        row.New->setEnabled(newEnabled);
    } else if (action == kQueue || action == kAgent) {
        if (action == kQueue) {
            // Each item carries its position in the script's list as data, from which showAction
            // and writeRow fetch the reference; the visible name alone would not tell two queues
            // of the same name apart.
            for (size_t i = 0; i < script_->Queues.Items.size(); ++i)
                row.Details->addItem(qs(script_->Queues.Items[i]->QueueName), static_cast<int>(i));
        } else {
            for (size_t i = 0; i < script_->Agents.Items.size(); ++i)
                row.Details->addItem(qs(script_->Agents.Items[i]->LoginName), static_cast<int>(i));
        }
        row.Details->setEnabled(true);
        row.New->setEnabled(false);
    } else if (action == kDevice) {
        // Devices can be typed as well as picked; validateRow decides whether typed text is
        // acceptable.
        row.Details->setEditable(true);
        for (const std::string& d : script_->Devices)
            row.Details->addItem(qs(d));
        row.Details->setEnabled(true);
        row.New->setEnabled(false);
    }
    // Adding to an empty combo selects the first item, which would pass validation as if the user
    // had chosen it. An editable combo also needs its text cleared.
    row.Details->setCurrentIndex(-1);
    if (row.Details->isEditable())
        row.Details->setEditText({});
}

// Loads a stored action into a row. Queues and agents are found by trimmed reference, not by name,
// so a renamed queue still matches. agentMissingIsNone applies in fact to a queue that is not
// listed: true turns the row to None, false leaves the transfer with empty details, which
// validateRow then refuses.
void TBoxDialog::showAction(TActionRowControls& row, const TAction& action, bool agentMissingIsNone) {
    filling_ = true;
    row.KeepsUnknown = false;
    const int agentAt = row.Action->findText(kAgent);
    // The combo is not editable, so setCurrentText below can select a text only if it is in the
    // list.
    if (action.Code == TAction::Agent && agentAt < 0)
        row.Action->addItem(kAgent); // understood where read, never offered
    switch (action.Code) {
    case TAction::Agent:
    case TAction::Queue: {
        row.Action->setCurrentText(action.Code == TAction::Agent ? kAgent : kQueue);
        populateDetailItems(row, false);
        int found = -1;
        for (int i = 0; i < row.Details->count(); ++i) {
            const size_t at = static_cast<size_t>(row.Details->itemData(i).toInt());
            const std::string ref = action.Code == TAction::Agent ? script_->Agents.Items[at]->AgentRef
                                                                  : script_->Queues.Items[at]->QueueRef;
            if (platform::trim(ref) == platform::trim(action.Param))
                found = i;
        }
        row.Details->setCurrentIndex(found);
        if (found < 0 && action.Code == TAction::Agent) {
            // An agent no longer listed: the transfer is kept as it is until the row is edited.
            row.KeepsUnknown = true;
            row.Kept = action;
            // Made editable just to show a text that is not in the list, then disabled so that it
            // cannot be typed over. Choosing another action clears KeepsUnknown and rebuilds the
            // details.
            row.Details->setEditable(true);
            row.Details->setEditText(qs(action.DisplayName.empty() ? action.Param : action.DisplayName));
            row.Details->setEnabled(false);
            warnings_.push_back(
                row.Name + " transfers to the agent " +
                (action.DisplayName.empty() ? action.Param : action.DisplayName) +
                ", who is not in the agent list; the transfer is kept unless that row is changed.");
        } else if (found < 0 && agentMissingIsNone) {
            row.Action->setCurrentText(kNone);
            row.Details->setEnabled(false);
        }
        break;
    }
    case TAction::Device:
        row.Action->setCurrentText(kDevice);
        populateDetailItems(row, false);
        // A device that is not listed is kept as typed text, so opening a script does not lose its
        // number.
        if (const int at = row.Details->findText(qs(action.DisplayName)); at >= 0)
            row.Details->setCurrentIndex(at);
        else
            row.Details->setEditText(qs(action.DisplayName));
        break;
    case TAction::GotoBox:
        row.Action->setCurrentText(kGoto);
        populateDetailItems(row, true);
        row.Details->setCurrentIndex(row.Details->findText(qs(action.DisplayName)));
        break;
    case TAction::EndScript:
        row.Action->setCurrentText(kEnd);
        populateDetailItems(row, false);
        break;
    default:
        row.Action->setCurrentText(kNone);
        populateDetailItems(row, false);
        break;
    }
    filling_ = false;
}

// Gives a goto row the current box names without losing its target. If the target is the box being
// edited, it follows the rename: with enteredName_ "Main" and "Menu" now in the name field, a row
// pointing to "Main" ends up on "Menu". The target must be read before the list is cleared.
void TBoxDialog::refillGotoRow(TActionRowControls& row, const std::vector<std::string>& names) {
    if (row.Action->currentText() != kGoto)
        return;
    std::string target = TypedText(*row.Details);
    if (!enteredName_.empty() && target == enteredName_)
        target = TypedText(*BoxNameEdit);
    fillNames(*row.Details, names);
    row.Details->setCurrentIndex(row.Details->findText(qs(target)));
}

// Returns whether the row may be saved, and in has whether it holds an action at all. None is
// accepted with has false; the caller decides if an action is required. On refusal the user has
// been told and the focus is on the details.
bool TBoxDialog::validateRow(TActionRowControls& row, bool& has) {
    const QString action = row.Action->currentText();
    has = false;
    if (action == kNone)
        return true;
    has = true;
    if (action == kEnd || row.KeepsUnknown)
        return true;
    // In an editable combo the index can stay on an item while the user types something else, so
    // the text must match that item as well.
    if (row.Details->currentIndex() >= 0 &&
        row.Details->currentText() == row.Details->itemText(row.Details->currentIndex()))
        return true;
    const std::string typed = trimmedText(row.Details->currentText());
    // Free text is accepted for a device when the environment has DeviceNumbers set and the text
    // passes the phone character check; otherwise an entry from the list is needed.
    if (action == kDevice && !typed.empty() && environment_.DeviceNumbers) {
        if (!ContainsInvalidPhoneChars(typed))
            return true;
        // The wording depends on the row name "Follow on" that TMessageBoxForm passes to addRow;
        // the two texts must stay equal.
        tell(row.Name == "Follow on" ? "Follow on details must not contain non numeric characters."
                                     : row.Name + " details must not contain non numeric characters.");
    } else {
        tell(row.Name == "Follow on" ? "You must specify follow on details."
                                     : row.Name + " must have some details.");
    }
    focus(row.Details);
    return false;
}

// Turns a row back into an action. A goto or device stores its text as both name and parameter,
// while a queue or agent stores the shown name and the reference from the script's list. Run it
// after validateRow has accepted the row, since it makes no checks of its own.
void TBoxDialog::writeRow(const TActionRowControls& row, TAction& action) const {
    // An agent missing from the list has no item to take a reference from, so the action read at
    // opening is written back unchanged.
    if (row.KeepsUnknown) {
        action = row.Kept;
        return;
    }
    const QString a = row.Action->currentText();
    const std::string details = TypedText(*row.Details);
    if (a == kNone || a == kEnd) {
        action.Code = a == kNone ? TAction::None : TAction::EndScript;
        // Old details are cleared, so that changing a transfer to End Script leaves no stale
        // target in the box.
        action.DisplayName.clear();
        action.Param.clear();
    } else if (a == kGoto || a == kDevice) {
        action.Code = a == kGoto ? TAction::GotoBox : TAction::Device;
        action.DisplayName = details;
        action.Param = details;
    } else if (a == kQueue || a == kAgent) {
        action.Code = a == kQueue ? TAction::Queue : TAction::Agent;
        action.DisplayName = details;
        action.Param.clear();
        if (const int i = row.Details->currentIndex(); i >= 0) {
            const size_t at = static_cast<size_t>(row.Details->itemData(i).toInt());
            action.Param =
                a == kQueue ? script_->Queues.Items[at]->QueueRef : script_->Agents.Items[at]->AgentRef;
        }
    }
}

// Asks for a new box and keeps it pending in this dialog, not in the script, so Cancel drops it.
// An empty result means the user cancelled, because the prompt refuses a blank name.
std::string TBoxDialog::newTarget() {
    TNewBoxForm form(this);
    form.SetEnvironment(*script_);
    if (form.exec() != QDialog::Accepted)
        return {};
    const std::string name = TypedText(*form.BoxNameEdit);
    // The text must equal the item added in TNewBoxForm::SetEnvironment; whatever else is chosen
    // makes a message box.
    if (form.TypeComboBox->currentText() == "Decision Box") {
        newDecisionBoxes_.push_back(std::make_unique<TDecisionBox>(name));
        newDecisionBoxes_.back()->NeedsNode = true;
    } else {
        newMessageBoxes_.push_back(std::make_unique<TMessageBox>(name));
        newMessageBoxes_.back()->NeedsNode = true;
    }
    return name;
}

bool TBoxDialog::validateGeneral() {
    if (trimmedText(BoxNameEdit->text()).empty()) {
        tell("You must enter a box name.");
        focus(BoxNameEdit);
        return false;
    }
    if (trimmedText(BoxDescriptionEdit->text()).empty()) {
        tell("You must enter a box description.");
        focus(BoxDescriptionEdit);
        return false;
    }
    if (SoundFileComboBox->currentIndex() < 0) {
        tell("You must specify a greeting message.");
        focus(SoundFileComboBox);
        return false;
    }
    return true;
}

void TBoxDialog::takeGeneral() {
    // SetName leaves OldName alone, so NameHasChanged stays true until the rename is acknowledged
    // and gotos in other boxes can be matched by the old name.
    if (TypedText(*BoxNameEdit) != box_->Name)
        box_->SetName(TypedText(*BoxNameEdit)); // acknowledged by the tree editor
    box_->Description = TypedText(*BoxDescriptionEdit);
    // With no message selected the box keeps its greeting.
    if (const int i = SoundFileComboBox->currentIndex();
        i >= 0 && static_cast<size_t>(i) < script_->Messages.Items.size())
        box_->Greeting = script_->Messages.Items[static_cast<size_t>(i)].Message;
}

// Remembers the name as the field gains the focus, to compare when it loses it. A blank field is
// not recorded, so after the user empties the field, leaves it and returns, the last real name is
// still the one to be replaced.
void TBoxDialog::boxNameEntered() {
    if (!trimmedText(BoxNameEdit->text()).empty())
        enteredName_ = TypedText(*BoxNameEdit);
}

// Passes ownership of the pending boxes to the script. Boxes created in the dialog go in even if
// no row points to them any more. The vectors are cleared because the moves leave null pointers
// behind.
void TBoxDialog::handCreatedBoxes() {
    for (auto& b : newDecisionBoxes_)
        script_->DecisionBoxes.Add(std::move(b));
    for (auto& b : newMessageBoxes_)
        script_->MessageBoxes.Add(std::move(b));
    newDecisionBoxes_.clear();
    newMessageBoxes_.clear();
}

// A line edit that tells when it gains and loses the focus.
namespace {
// Owned by the watched edit, its parent, and so destroyed with it. The callbacks run before the
// edit handles the event, and the event is then passed on, so normal focus behaviour is kept.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject* parent, std::function<void()> in, std::function<void()> out)
        : QObject(parent), in_(std::move(in)), out_(std::move(out)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            in_();
        else if (e->type() == QEvent::FocusOut)
            out_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> in_, out_;
};
} // namespace

// ---------------------------------------------------------------- TDecisionBoxForm

TDecisionBoxForm::TDecisionBoxForm(const TBoxDialogEnvironment& environment, QWidget* parent)
    : TBoxDialog(parent, environment) {
    setObjectName("DecisionBoxForm");
    auto* v = new QVBoxLayout(this);
    v->addWidget(buildGeneral("Decision Box"));
    DigitOptionsGroup = new QGroupBox(" Digit Options ");
    auto* grid = new QGridLayout(DigitOptionsGroup);
    grid->addWidget(new QLabel("Action"), 0, 1);
    grid->addWidget(new QLabel("Details"), 0, 2);
    int line = 1;
    for (const char key : kKeys) {
        // Rows are added to keys_ in the order of kKeys, which Row and UpdateObjects rely on.
        TActionRowControls& row = addRow("Tone" + keyName(key), "Tone " + std::string(1, key));
        keys_.push_back(&row);
        grid->addWidget(new QLabel(qs(std::string(1, key))), line, 0);
        grid->addWidget(row.Action, line, 1);
        grid->addWidget(row.Details, line, 2);
        grid->addWidget(row.New, line, 3);
        connect(row.New, &QPushButton::clicked, this, [this, r = &row] { GenericNewButtonClick(*r); });
        ++line;
    }
    v->addWidget(DigitOptionsGroup);

    auto* bottom = new QHBoxLayout;
    TimeOutGroup = new QGroupBox(" Time Out ");
    auto* t = new QGridLayout(TimeOutGroup);
    TimeOutSecondsEdit = new QLineEdit("10");
    TimeOutSecondsEdit->setObjectName("TimeOutSecondsEdit");
    digitsOnly(*TimeOutSecondsEdit, 0);
    timeOut_ = &addRow("TimeOut", "Time Out");
    timeOut_->Action->setObjectName("TimeOutActionComboBox");
    TimeOutActionLabel = new QLabel("Action:");
    TimeOutDetailsLabel = new QLabel("Details: ");
    t->addWidget(new QLabel("Time Out: "), 0, 0);
    t->addWidget(TimeOutSecondsEdit, 0, 1);
    t->addWidget(new QLabel("Seconds"), 0, 2);
    t->addWidget(TimeOutActionLabel, 1, 0);
    t->addWidget(timeOut_->Action, 1, 1, 1, 2);
    t->addWidget(TimeOutDetailsLabel, 2, 0);
    t->addWidget(timeOut_->Details, 2, 1, 1, 2);
    t->addWidget(timeOut_->New, 2, 3);
    connect(timeOut_->New, &QPushButton::clicked, this, [this] { GenericNewButtonClick(*timeOut_); });

    InvalidDigitsGroup = new QGroupBox(" Invalid Digits ");
    auto* i = new QGridLayout(InvalidDigitsGroup);
    MaxRetriesEdit = new QLineEdit("0");
    MaxRetriesEdit->setObjectName("MaxRetriesEdit");
    digitsOnly(*MaxRetriesEdit, 2);
    InvalidDigitMessageComboBox = new QComboBox;
    InvalidDigitMessageComboBox->setObjectName("InvalidDigitMessageComboBox");
    InvalidDigitsMessageLabel = new QLabel("Message: ");
    invalid_ = &addRow("MaxRetry", "Invalid Digits");
    invalid_->Action->setObjectName("MaxRetryActionComboBox");
    i->addWidget(new QLabel("Maximum Retries: "), 0, 0);
    i->addWidget(MaxRetriesEdit, 0, 1);
    i->addWidget(InvalidDigitsMessageLabel, 1, 0);
    i->addWidget(InvalidDigitMessageComboBox, 1, 1, 1, 2);
    i->addWidget(new QLabel("Action: "), 2, 0);
    i->addWidget(invalid_->Action, 2, 1, 1, 2);
    i->addWidget(new QLabel("Details: "), 3, 0);
    i->addWidget(invalid_->Details, 3, 1, 1, 2);
    i->addWidget(invalid_->New, 3, 3);
    connect(invalid_->New, &QPushButton::clicked, this, [this] { GenericNewButtonClick(*invalid_); });
    bottom->addWidget(InvalidDigitsGroup);
    bottom->addWidget(TimeOutGroup);
    v->addLayout(bottom);

    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(OKButton);
    b->addWidget(CancelButton);
    b->addWidget(helpbtn);
    v->addLayout(b);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(MaxRetriesEdit, &QLineEdit::textChanged, this, [this] { MaxRetriesEditChange(); });
    connect(TimeOutSecondsEdit, &QLineEdit::textChanged, this, [this] { TimeOutSecondsEditChange(); });
    // Choosing "None" for the time-out also turns the time-out off.
    connect(timeOut_->Action, &QComboBox::currentIndexChanged, this, [this] {
        // Runs after the handler connected in addRow, as Qt calls slots in connection order, so
        // enableTimeOut has the last word on the details and New controls. Changing the seconds
        // switches the time-out on again.
        if (!filling_ && timeOut_->Action->currentText() == kNone) {
            seconds_ = 0;
            enableTimeOut();
        }
    });
    focusWatch_ = new FocusWatch(
        BoxNameEdit, [this] { boxNameEntered(); }, [this] { BoxNameEditExit(); });
    BoxNameEdit->installEventFilter(focusWatch_);
}

// Finds the row by the key's position in kKeys. It returns a reference, so a character that is not
// a key gets the row of '1'.
TActionRowControls& TDecisionBoxForm::Row(char key) {
    for (size_t i = 0; i < std::size(kKeys); ++i)
        if (kKeys[i] == key)
            return *keys_[i];
    return *keys_[0];
}

void TDecisionBoxForm::SetEnvironment(TDecisionBox& box, TScript& script) {
    try {
        setUp(box, script);
        // The change handlers are muted, so the details are emptied by hand. Resetting every row
        // first is needed because the box has digit options just for the keys it uses.
        filling_ = true;
        for (auto& row : rows_) {
            row->Action->setCurrentText(kNone);
            populateDetailItems(*row, false);
        }
        filling_ = false;
        fillMessages(*InvalidDigitMessageComboBox, box.InvalidDigits.Message.MessageRef);
        for (size_t i = 0; i < box.DigitOptions.Count(); ++i) {
            const TDigits* d = box.DigitOptions.Item(i);
            showAction(Row(d->Digit), d->Action, true);
        }
        showAction(*invalid_, box.InvalidDigits.Action, true);
        showAction(*timeOut_, box.TimeOut.Action, true);
        // showAction has cleared the flag, so it is set again: otherwise the text handlers would
        // correct the loaded values, and a stored 0 retries would turn into 1.
        filling_ = true;
        MaxRetriesEdit->setText(QString::number(box.InvalidDigits.Retries));
        retries_ = box.InvalidDigits.Retries;
        seconds_ = box.TimeOut.Seconds == 0 ? 10 : box.TimeOut.Seconds;
        TimeOutSecondsEdit->setText(QString::number(seconds_));
        filling_ = false;
        enableTimeOut();
        const bool mediapath = environment_.Version == "Mediapath";
        // The hidden combo is still filled and selected, so UpdateObjects writes the loaded
        // message back rather than losing it.
        InvalidDigitMessageComboBox->setVisible(!mediapath);
        InvalidDigitsMessageLabel->setVisible(!mediapath);
        adjustSize();
    } catch (const std::exception& e) {
        // If loading fails half-way the flag may still be set, and the rows would then stop
        // reacting to the user.
        filling_ = false;
        LogException("TDecisionBoxForm.SetEnvironment", e.what());
    }
}

void TDecisionBoxForm::populateDetailComboBoxes() {
    refillGotoRow(*timeOut_, boxNames_);
    for (TActionRowControls* row : keys_)
        refillGotoRow(*row, boxNames_);
    refillGotoRow(*invalid_, boxNames_);
}

// Carries a changed box name into the goto lists while the dialog is open. The old name is
// replaced in boxNames_, the rows are refilled, and enteredName_ is updated last because
// refillGotoRow compares targets with the old one. A blank name is ignored here and refused at OK.
void TDecisionBoxForm::BoxNameEditExit() {
    const std::string now = TypedText(*BoxNameEdit);
    if (platform::trim(now).empty())
        return;
    if (auto it = std::find(boxNames_.begin(), boxNames_.end(), enteredName_); it != boxNames_.end()) {
        *it = now;
        std::sort(boxNames_.begin(), boxNames_.end());
    }
    populateDetailComboBoxes();
    enteredName_ = now;
}

void TDecisionBoxForm::GenericNewButtonClick(TActionRowControls& row) {
    const std::string name = newTarget();
    if (name.empty())
        return;
    boxNames_.push_back(name);
    std::sort(boxNames_.begin(), boxNames_.end());
    // Every goto row is refilled, so the new box can be chosen from the other rows as well, and
    // their targets are kept.
    populateDetailComboBoxes();
    row.Details->setCurrentIndex(row.Details->findText(qs(name)));
}

void TDecisionBoxForm::MaxRetriesEditChange() {
    if (filling_)
        return;
    int n = 0;
    if (!numberOf(MaxRetriesEdit->text(), n))
        return;
    if (n <= 0) {
        // Setting the text calls this handler again with 1, and that inner call stores the value.
        MaxRetriesEdit->setText("1");
        return;
    }
    retries_ = std::min(n, 99);
}

// Keeps the seconds between 1 and 59: typing 75 puts 59 in the field and 0 becomes 1. The
// corrected text triggers the handler again, and it is that call which stores the value, so the
// outer one returns at once.
void TDecisionBoxForm::TimeOutSecondsEditChange() {
    if (filling_)
        return;
    int n = 0;
    if (!numberOf(TimeOutSecondsEdit->text(), n))
        return;
    const int bounded = std::clamp(n <= 0 ? 1 : n, 1, 59);
    if (bounded != n) {
        TimeOutSecondsEdit->setText(QString::number(bounded));
        return;
    }
    seconds_ = bounded;
    enableTimeOut();
}

// Here seconds_ equal to 0 means that the time-out is off. The action combo is then disabled too,
// while the seconds field stays open as the way to turn it on.
void TDecisionBoxForm::enableTimeOut() {
    const bool on = seconds_ != 0;
    for (QWidget* w : {static_cast<QWidget*>(timeOut_->Action), static_cast<QWidget*>(TimeOutActionLabel),
                       static_cast<QWidget*>(TimeOutDetailsLabel)})
        w->setEnabled(on);
    const QString action = timeOut_->Action->currentText();
    timeOut_->Details->setEnabled(on && action != kNone && action != kEnd);
    timeOut_->New->setEnabled(on && action == kGoto);
}

bool TDecisionBoxForm::ValidateForm() {
    try {
        if (!validateGeneral())
            return false;
        // validateRow resets has for each row, so any collects whether at least one key has an
        // action.
        bool any = false, has = false;
        for (TActionRowControls* row : keys_) {
            if (!validateRow(*row, has))
                return false;
            any = any || has;
        }
        if (!any) {
            tell("You must specify at least one tone option.");
            focus(keys_[0]->Action);
            return false;
        }
        if (!validateRow(*invalid_, has))
            return false;
        if (!has) {
            tell("You must specify an invalid digit action.");
            focus(invalid_->Action);
            return false;
        }
        // A time-out that is off needs no action, and its row is not checked.
        if (seconds_ <= 0)
            return true;
        if (!validateRow(*timeOut_, has))
            return false;
        if (!has) {
            tell("You must specify a time out action.");
            focus(timeOut_->Action);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogException("TDecisionBoxForm.ValidateForm", e.what());
        return false;
    }
}

void TDecisionBoxForm::UpdateObjects() {
    TDecisionBox& box = *decision();
    takeGeneral();
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        TActionRowControls& row = *keys_[i];
        TDigits* d = box.DigitOptions.ReturnDigitObject(kKeys[i]);
        // A key without an action gets no new digit object, but one that already exists stays in
        // the box and has its action set to None.
        if (!d) {
            if (row.Action->currentText() == kNone)
                continue;
            d = box.DigitOptions.Add(std::make_unique<TDigits>());
        }
        writeRow(row, d->Action);
        // Sets the digit and its branch number together, which a newly added object still lacks.
        d->SetDigit(kKeys[i]);
    }
    box.InvalidDigits.Retries = retries_;
    writeRow(*invalid_, box.InvalidDigits.Action);
    if (invalid_->Action->currentText() != kNone) {
        const int i = InvalidDigitMessageComboBox->currentIndex();
        if (i >= 0 && static_cast<size_t>(i) < script_->Messages.Items.size())
            box.InvalidDigits.Message = script_->Messages.Items[static_cast<size_t>(i)].Message;
    }
    box.TimeOut.Seconds = seconds_;
    if (seconds_ != 0)
        writeRow(*timeOut_, box.TimeOut.Action);
    else
        box.TimeOut.Action = {};
}

void TDecisionBoxForm::OKButtonClick() {
    try {
        if (!ValidateForm())
            return;
        // Reached only with valid input, so a refused OK leaves box and script unchanged and the
        // dialog open with the user's entries.
        UpdateObjects();
        handCreatedBoxes();
        accept();
    } catch (const std::exception& e) {
        LogException("TDecisionBoxForm.OKButtonClick", e.what());
    }
}

// ---------------------------------------------------------------- TMessageBoxForm

TMessageBoxForm::TMessageBoxForm(const TBoxDialogEnvironment& environment, QWidget* parent)
    : TBoxDialog(parent, environment) {
    setObjectName("MessageBoxForm");
    auto* v = new QVBoxLayout(this);
    v->addWidget(buildGeneral("Message Box"));
    auto* g = new QGroupBox(" Follow On Details ");
    auto* grid = new QGridLayout(g);
    followOn_ = &addRow("FollowOn", "Follow on");
    followOn_->Action->setObjectName("FollowOnActionComboBox");
    grid->addWidget(new QLabel("Action: "), 0, 0);
    grid->addWidget(followOn_->Action, 0, 1);
    grid->addWidget(new QLabel("Details: "), 1, 0);
    grid->addWidget(followOn_->Details, 1, 1);
    grid->addWidget(followOn_->New, 1, 2);
    v->addWidget(g);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(OKButton);
    b->addWidget(CancelButton);
    b->addWidget(helpbtn);
    v->addLayout(b);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(followOn_->New, &QPushButton::clicked, this, [this] { FollowOnNewButtonClick(); });
    focusWatch_ = new FocusWatch(
        BoxNameEdit, [this] { boxNameEntered(); }, [this] { BoxNameEditExit(); });
    BoxNameEdit->installEventFilter(focusWatch_);
}

void TMessageBoxForm::SetEnvironment(TMessageBox& box, TScript& script) {
    try {
        setUp(box, script);
        // With false, a queue that is no longer listed stays visible as a transfer without
        // details, and the user must choose a queue before OK succeeds.
        showAction(*followOn_, box.FollowOn, false);
        // showAction turns New on for a goto; here it is off at opening and comes on when the user
        // changes the action to a goto.
        followOn_->New->setEnabled(false);
        adjustSize();
    } catch (const std::exception& e) {
        filling_ = false;
        LogException("TMessageBoxForm.SetEnvironment", e.what());
    }
}

// The same renaming as in the decision form, for the single follow-on row: a message box that
// points to itself keeps doing so under its new name.
void TMessageBoxForm::BoxNameEditExit() {
    const std::string now = TypedText(*BoxNameEdit);
    if (platform::trim(now).empty())
        return;
    if (auto it = std::find(boxNames_.begin(), boxNames_.end(), enteredName_); it != boxNames_.end()) {
        *it = now;
        std::sort(boxNames_.begin(), boxNames_.end());
    }
    refillGotoRow(*followOn_, boxNames_);
    enteredName_ = now;
}

void TMessageBoxForm::FollowOnNewButtonClick() {
    const std::string name = newTarget();
    if (name.empty())
        return;
    followOn_->Details->addItem(qs(name));
    followOn_->Details->setCurrentIndex(followOn_->Details->findText(qs(name)));
}

bool TMessageBoxForm::ValidateForm() {
    try {
        if (!validateGeneral())
            return false;
        // Unlike a key of a decision box, which may have no action, a message box must say what
        // follows, so None is refused before the row is checked.
        if (followOn_->Action->currentText() == kNone) {
            tell("You must specify a follow on action.");
            focus(followOn_->Action);
            return false;
        }
        bool has = false;
        return validateRow(*followOn_, has);
    } catch (const std::exception& e) {
        LogException("TMessageBoxForm.ValidateForm", e.what());
        return false;
    }
}

void TMessageBoxForm::UpdateObjects() {
    takeGeneral();
    writeRow(*followOn_, message()->FollowOn);
}

void TMessageBoxForm::OKButtonClick() {
    try {
        if (!ValidateForm())
            return;
        UpdateObjects();
        handCreatedBoxes();
        accept();
    } catch (const std::exception& e) {
        LogException("TMessageBoxForm.OKButtonClick", e.what());
    }
}

} // namespace admin
