/*
 * Keeps a number in step with an edit in both directions. The buttons go through step and
 * SetPosition, which writes the edit, and its textChanged signal brings typed text back into
 * position_.
 */
#include "wallboard/controls/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace wallboard {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        // A button held down keeps sending clicks, so the number keeps stepping.
        b->setAutoRepeat(true);
        b->setFixedSize(17, 11);
        layout->addWidget(b);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { StepUp(); });
    connect(DownButton, &QToolButton::clicked, this, [this] { StepDown(); });
}

void TUpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position) {
    // Stored before the edit is written, so the handler that setText triggers reads back the same
    // number.
    position_ = std::clamp(position, min_, max_);
    if (edit_ && edit_->text().trimmed() != QString::number(position_))
        edit_->setText(QString::number(position_));
}

void TUpDown::SetAssociate(QLineEdit* edit) {
    edit_ = edit;
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Text that is no number leaves the position alone. Typing 150 with a maximum of 100
        // stores 100, and the edit keeps 150 until the next SetPosition.
        if (ok)
            position_ = std::clamp(value, min_, max_);
    });
}

void TUpDown::StepUp() {
    step(1);
}

void TUpDown::StepDown() {
    step(-1);
}

void TUpDown::step(int by) {
    int next = position_ + by;
    // For 0 to 59, stepping up from 59 gives 0 with wrapping and 59 without.
    if (next > max_)
        next = wrap_ ? min_ : max_;
    else if (next < min_)
        next = wrap_ ? max_ : min_;
    position_ = -1; // the edit shows the new position even when its text already reads it
    SetPosition(next);
}

} // namespace wallboard
