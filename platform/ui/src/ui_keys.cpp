#include "platform/ui_keys.h"

#include "platform/ui_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::ui {

int toVirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return vk::Numpad0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return vk::Multiply;
        case Qt::Key_Plus:
            return vk::Add;
        case Qt::Key_Minus:
            return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return vk::Decimal;
        case Qt::Key_Slash:
            return vk::Divide;
        case Qt::Key_Enter:
            return vk::Return;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Menu;
    case Qt::Key_Pause:
        return vk::Pause;
    case Qt::Key_CapsLock:
        return vk::Capital;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    case Qt::Key_NumLock:
        return vk::NumLock;
    case Qt::Key_ScrollLock:
        return vk::Scroll;
    case Qt::Key_Asterisk:
        return vk::Multiply;
    case Qt::Key_Plus:
        return vk::Add;
    case Qt::Key_Minus:
        return 189; // the main keyboard's minus
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Slash:
        return 191;
    default:
        return 0;
    }
}

KeyFilter::KeyFilter(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyFilter::~KeyFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

namespace {
// A key event passes up the parent chain when a control ignores it; only its first delivery counts.
bool firstDelivery(QObject* watched) {
    QObject* focus = QApplication::focusObject();
    if (focus)
        return watched == focus;
    return watched == QApplication::activeWindow() || watched->isWindowType();
}
} // namespace

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (!enabled_ || !handler_ ||
        (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride))
        return false;
    if (!watched->isWidgetType() || !firstDelivery(watched))
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const bool press = t != QEvent::KeyRelease;
    if (t == QEvent::KeyPress && offered_) {
        offered_ = false;
        if (k->timestamp() == offeredStamp_ && k->key() == offeredKey_) {
            // The same press after its shortcut check: decided already.
            if (offeredEaten_) {
                event->accept();
                return true;
            }
            return false;
        }
    }
    KeyStroke s;
    s.type = press ? KeyStroke::Type::Down : KeyStroke::Type::Up;
    s.qtKey = k->key();
    s.virtualKey = toVirtualKey(k->key(), k->modifiers());
    s.text = fromQt(k->text());
    s.shift = k->modifiers() & Qt::ShiftModifier;
    s.control = k->modifiers() & Qt::ControlModifier;
    s.alt = k->modifiers() & Qt::AltModifier;
    s.autoRepeat = k->isAutoRepeat();
    s.target = watched;
    const bool eaten = handler_(s);
    if (t == QEvent::ShortcutOverride) {
        offered_ = true;
        offeredStamp_ = k->timestamp();
        offeredKey_ = k->key();
        offeredEaten_ = eaten;
        if (eaten) {
            event->accept(); // no shortcut; the press that follows is eaten too
            return true;
        }
        return false;
    }
    if (eaten) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace platform::ui
