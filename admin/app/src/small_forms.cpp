/*
 * Builds three small windows of the administration program: a panel for the router's server port,
 * a dialog for picking an SQL server, and an about box. The port panel reads the registry when it
 * is initialised and writes back only on OK; OK and Cancel both end by hiding the panel and
 * telling the main form to drop its references. The server dialog fills its list once, while it is
 * constructed, and leaves the choice in a field for its caller to read after it closes. The about
 * box is constructed with blank labels that a later call fills. All three take their buttons from
 * one shared helper.
 */
#include "admin/app/small_forms.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <exception>
#include <string>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "common/controls/numeric_only_edit.h"
#include "platform/registry.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

// Neither the row nor its buttons have a parent here; they get one when the caller adds the row to
// a layout installed on a widget, so the result must always be added to one.
QHBoxLayout* buttonRow(QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    ok = new QPushButton("&OK");
    ok->setDefault(true);
    cancel = new QPushButton("&Cancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// Major 5, minor 2 and build 14 give "5.2.14".
std::string AdminVersionText(const TRegistryFields& data) {
    return std::to_string(data.Major) + "." + std::to_string(data.Minor) + "." + std::to_string(data.Build);
}

TRouterSettingsForm::TRouterSettingsForm(TQdxConfigurationForm& main, platform::Registry& registry)
    : RouterConfigPanel(new QWidget), main_(main), registry_(registry) {
    RouterConfigPanel->setObjectName("RouterConfigPanel");
    auto* layout = new QVBoxLayout(RouterConfigPanel);
    auto* box = new QGroupBox(" Router Settings ");
    auto* form = new QFormLayout(box);
    ServerPortNoEdit = new console::TNumericOnlyEdit("ServerPortNoEdit");
    ServerPortNoEdit->setAllowSpace(false);
    ServerPortNoEdit->setAllowDot(false);
    form->addRow("Server Port Number: ", ServerPortNoEdit);
    layout->addWidget(new QLabel("Server Settings"));
    layout->addWidget(box);
    layout->addStretch();
    layout->addLayout(buttonRow(OkButton, CancelButton));
    // Every change keeps the digits only, whatever came in (typed, pasted or set).
    QObject::connect(
        ServerPortNoEdit, &QLineEdit::textChanged, RouterConfigPanel, [this](const QString& text) {
            // The setText below fires textChanged again; that second pass finds digits only and
            // stops, so the recursion is one level deep.
            const std::string digits = DigitsOnly(platform::ui::fromQt(text));
            if (digits != platform::ui::fromQt(text)) {
                // Read before setText, which moves the cursor to the end. The old position is then
                // capped at the new length: "12ab" with the cursor at 4 becomes "12" with the
                // cursor at 2.
                const int cursor = ServerPortNoEdit->cursorPosition();
                ServerPortNoEdit->QLineEdit::setText(platform::ui::toQt(digits));
                ServerPortNoEdit->setCursorPosition(std::min<int>(cursor, static_cast<int>(digits.size())));
            }
        });
    QObject::connect(OkButton, &QPushButton::clicked, RouterConfigPanel, [this] { OkClick(); });
    QObject::connect(CancelButton, &QPushButton::clicked, RouterConfigPanel, [this] { CancelClick(); });
}

TRouterSettingsForm::~TRouterSettingsForm() {
    // Takes the child controls and the signal connections with it, so no lambda holding this
    // object can run afterwards.
    delete RouterConfigPanel;
}

// Must return true before OK can be used, because OkClick writes through data_. If reading the
// settings throws, the result is false and the field is left untouched.
bool TRouterSettingsForm::FormInitialise() {
    try {
        data_ = std::make_unique<TRegistryData>(registry_);
    } catch (const std::exception&) {
        return false;
    }
    ServerPortNoEdit->QLineEdit::setText(QString::number(data_->ServerPortNo));
    return true;
}

// Stops at the first failure with one message and changes nothing, so the panel stays open with
// the user's text still in it.
bool TRouterSettingsForm::ValidateEntries() {
    const std::string text = platform::ui::fromQt(ServerPortNoEdit->text().trimmed());
    if (text.empty()) {
        Inform("Server number cannot be blank.\n\rPlease enter a valid number");
        return false;
    }
    if (ContainsInvalidPhoneChars(text)) {
        Inform("Server number must be numeric.\n\rPlease enter a valid number");
        return false;
    }
    return true;
}

void TRouterSettingsForm::OkClick() {
    assertMainThread();
    if (!ValidateEntries())
        return;
    const std::string text = platform::ui::fromQt(ServerPortNoEdit->text().trimmed());
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The number counts only if the whole text was consumed and fits in 32 bits; otherwise 1859 is
    // stored. "5060" gives 5060, while "99999999999" is out of range and gives 1859.
    data_->ServerPortNo = error == std::errc() && end == text.data() + text.size() ? port : 1859;
    data_->WriteServerPort();
    leave();
}

void TRouterSettingsForm::CancelClick() {
    leave();
}

// Shared last step of OK and Cancel. Neither handler touches the object after the main form has
// been told to reset its references.
void TRouterSettingsForm::leave() {
    RouterConfigPanel->hide();
    main_.ResetFormReferences();
}

TServerSelectionForm::TServerSelectionForm(platform::Registry& registry, QWidget* parent)
    : QDialog(parent), registry_(registry) {
    setObjectName("TServerSelectionForm");
    setWindowTitle("Server Selection");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Available SQL Servers");
    auto* boxLayout = new QVBoxLayout(box);
    ServerList = new QListWidget;
    ServerList->setSelectionMode(QAbstractItemView::SingleSelection);
    boxLayout->addWidget(ServerList);
    layout->addWidget(box);
    layout->addLayout(buttonRow(OkButton, CancelButton));
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FillServerList();
}

// A key that cannot be opened, a missing value or an exception is not reported: the dialog then
// simply shows no servers from it.
void TServerSelectionForm::FillServerList() {
    SelectedServer.clear();
    try {
        if (!registry_.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false))
            return;
        const std::string hosts = registry_.readString("SQL Servers").value_or("");
        registry_.closeKey();
        // Blank entries are dropped in two steps: "A; ;B;" splits into "A", " " and "B", and the
        // trimmed check removes the middle one, leaving A and B.
        for (const QString& host : platform::ui::toQt(hosts).split(';', Qt::SkipEmptyParts))
            if (!host.trimmed().isEmpty())
                ServerList->addItem(host.trimmed());
    } catch (const std::exception&) {
        // Reached when a call above threw, possibly with the key still open; the registry object
        // is shared, so the key is not left open for its next user.
        registry_.closeKey();
    }
}

void TServerSelectionForm::OkClick() {
    const QListWidgetItem* item = ServerList->currentItem();
    // A list's current item need not be selected, so both are checked. OK with no selection still
    // accepts the dialog, with an empty SelectedServer that the caller has to allow for.
    SelectedServer = item && item->isSelected() ? platform::ui::fromQt(item->text()) : std::string();
    accept();
}

TAppAboutForm::TAppAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TAppAboutForm");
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
    QPushButton* cancel = nullptr;
    layout->addLayout(buttonRow(OkButton, cancel));
    // Deleted only after the row has joined the dialog's layout, which drops the entry of a child
    // widget that goes away.
    delete cancel; // the OK button is the cancel button too
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Call this before showing the dialog; until then the title and both labels are empty.
void TAppAboutForm::FormInitialise(const TRegistryData& registryData) {
    setWindowTitle("About Vel Plexa Administration");
    ApplicationLabel->setText("Vel Plexa Administration");
    VersionLabel->setText(platform::ui::toQt("Version: " + AdminVersionText(registryData)));
    setProperty("helpContext", 3);
}

} // namespace admin
