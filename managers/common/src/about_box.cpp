/*
 * Builds a dialog with a picture, a product name, a version and a fixed notice, and lets a key
 * combination flip its test mode flag. Each key press goes to TestModeKey first, and one it
 * declines passes on to QDialog. The flag and the name are stored because setCaption rebuilds the
 * window title from them after every flip.
 */
#include "managers/about_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "managers/service_manager_form.h"
#include "platform/ui_text.h"

namespace managers {

namespace {
const char* const kNotice[] = {
    "Copyright (c) Vel Systems.",
    "All rights reserved.",
    "This program is protected by copyright law",
    "and international treaties.",
    "Unauthorised reproduction or distribution of this",
    "program, or any part of it, is not permitted.",
};
}

TAboutBox::TAboutBox(const std::string& name, const std::string& version, bool testMode, QWidget* parent)
    : QDialog(parent), name_(name), testMode_(testMode) {
    setObjectName("AboutBox");
    auto* layout = new QVBoxLayout(this);
    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(LoadResourceBitmap("GOBMP"));
    layout->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    ProductName = new QLabel(platform::ui::toQt(name), this);
    ProductName->setObjectName("ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    layout->addWidget(ProductName);
    Version = new QLabel(platform::ui::toQt(version), this);
    Version->setObjectName("Version");
    layout->addWidget(Version);
    for (const char* line : kNotice)
        layout->addWidget(new QLabel(line, this));
    OKButton = new QPushButton("&OK", this);
    OKButton->setDefault(true);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    setCaption();
}

void TAboutBox::setCaption() {
    setWindowTitle(platform::ui::toQt("About " + name_ + (testMode_ ? " - Test Mode" : "")));
}

bool TAboutBox::TestModeKey(int key, Qt::KeyboardModifiers modifiers) {
    // Masking drops modifiers such as the keypad flag, so they cannot spoil the match. Shift stays
    // in the mask, so Ctrl+Alt+Shift with the letter is refused.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Qt numbers its letter keys consecutively from Key_A, so an upper-case letter converts by its
    // distance from 'A': 'C' would give Key_A + 2.
    if (key != Qt::Key_A + (kTestModeLetter - 'A') || held != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    testMode_ = !testMode_;
    setCaption();
    return true;
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Declined keys must reach QDialog, or Escape would no longer close the box.
    if (!TestModeKey(event->key(), event->modifiers()))
        QDialog::keyPressEvent(event);
}

} // namespace managers
