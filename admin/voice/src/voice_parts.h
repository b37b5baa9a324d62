// The widget parts the voice configuration's pages share: the up-down beside a number edit and the
// key handlers of their lists. Internal to the view.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <utility>

namespace admin::voice_parts {

// The up-down of a number edit: its arrows give `onStep` the step (+1 or -1) and leave the edit's
// text to it; the up-down shows no number of its own.
class UpDown final : public QSpinBox {
public:
    UpDown(const char* name, std::function<void(int)> onStep) : onStep_(std::move(onStep)) {
        setObjectName(name);
        setRange(-1, 1);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setFixedWidth(20);
        setStyleSheet("QSpinBox { color: transparent; }");
    }
    void stepBy(int steps) override {
        if (onStep_)
            onStep_(steps > 0 ? 1 : -1);
    }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> onStep_;
};

// The edit's number after a step of its up-down, within `low`..`high`: past a bound it wraps to
// the other one when `wrap`, else it stays at the bound. An edit without a number counts as 0.
inline int steppedValue(const QLineEdit& edit, int step, int low, int high, bool wrap) {
    bool ok = false;
    int n = edit.text().trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    n += step;
    if (n > high)
        return wrap ? low : high;
    if (n < low)
        return wrap ? high : low;
    return n;
}

// A key released on a list (not an auto-repeat) is handed to `onKey`.
class KeyUpFilter final : public QObject {
public:
    KeyUpFilter(QObject* parent, std::function<void(int)> onKey)
        : QObject(parent), onKey_(std::move(onKey)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            onKey_(static_cast<QKeyEvent*>(event)->key());
        return false;
    }

private:
    std::function<void(int)> onKey_;
};

} // namespace admin::voice_parts
