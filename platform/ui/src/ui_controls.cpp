#include "platform/ui_controls.h"

#include "platform/ui_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>

#include <cmath>

namespace platform::ui {

// ---------------------------------------------------------------------------------------------
// PageControl

PageControl::PageControl(const std::string& name, QWidget* parent) : QTabWidget(parent) {
    setObjectName(toQt(name));
    tabBar()->installEventFilter(this);
    QObject::connect(this, &QTabWidget::currentChanged, this, [this](int page) {
        if (onChange)
            onChange(page);
    });
}

int PageControl::addPage(QWidget* page, const std::string& name, const std::string& caption) {
    page->setObjectName(toQt(name));
    return addTab(page, toQt(caption));
}

int PageControl::pageIndex(const std::string& name) const {
    const QString n = toQt(name);
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == n)
            return i;
    return -1;
}

bool PageControl::allowSwitch(int toPage) {
    if (toPage < 0 || toPage == currentIndex() || !onChanging)
        return true;
    return onChanging(currentIndex(), toPage);
}

namespace {
// The next visible, enabled page from `from` in direction `step`, or -1.
int nextPage(const QTabWidget& w, int from, int step, bool wrap) {
    const int n = w.count();
    for (int k = 1; k < n + 1; ++k) {
        int i = from + step * k;
        if (wrap)
            i = ((i % n) + n) % n;
        else if (i < 0 || i >= n)
            return -1;
        if (w.isTabVisible(i) && w.isTabEnabled(i))
            return i == from ? -1 : i;
    }
    return -1;
}
} // namespace

void PageControl::keyPressEvent(QKeyEvent* e) {
    const bool ctrlTab =
        (e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab);
    if (ctrlTab && count() > 1) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        const int to = nextPage(*this, currentIndex(), back ? -1 : 1, true);
        if (to >= 0 && allowSwitch(to))
            setCurrentIndex(to);
        e->accept();
        return;
    }
    QTabWidget::keyPressEvent(e);
}

bool PageControl::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tabBar()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* m = static_cast<QMouseEvent*>(e);
            const int to = tabBar()->tabAt(m->position().toPoint());
            if (m->button() == Qt::LeftButton && to >= 0 && !allowSwitch(to))
                return true;
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            int to = -1;
            if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Up)
                to = nextPage(*this, currentIndex(), -1, false);
            else if (k->key() == Qt::Key_Right || k->key() == Qt::Key_Down)
                to = nextPage(*this, currentIndex(), 1, false);
            if (to >= 0 && !allowSwitch(to))
                return true;
        } else if (e->type() == QEvent::Wheel) {
            return true; // the wheel does not flip pages
        }
    }
    return QTabWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Splitter

Splitter::Splitter(const std::string& name, Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setObjectName(toQt(name));
    setChildrenCollapsible(false);
    QObject::connect(this, &QSplitter::splitterMoved, this, [this](int, int) { moved(); });
}

namespace {
// Remembers the sizes when a drag starts, so that a refused move can go back to them.
class SplitterHandle : public QSplitterHandle {
public:
    SplitterHandle(Qt::Orientation o, QSplitter* parent, std::function<void()> pressed)
        : QSplitterHandle(o, parent), pressed_(std::move(pressed)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            pressed_();
        QSplitterHandle::mousePressEvent(e);
    }

private:
    std::function<void()> pressed_;
};
} // namespace

QSplitterHandle* Splitter::createHandle() {
    return new SplitterHandle(orientation(), this, [this] { last_ = sizes(); });
}

void Splitter::setMinSize(int pixels) {
    minSize_ = std::max(0, pixels);
    for (int i = 0; i < count(); ++i) {
        if (orientation() == Qt::Horizontal)
            widget(i)->setMinimumWidth(minSize_);
        else
            widget(i)->setMinimumHeight(minSize_);
    }
}

void Splitter::moved() {
    if (adjusting_)
        return;
    QList<int> now = sizes();
    if (onCanResize && !now.isEmpty()) {
        int wanted = now.first();
        if (!onCanResize(wanted)) {
            if (!last_.isEmpty()) {
                adjusting_ = true;
                setSizes(last_);
                adjusting_ = false;
            }
            return;
        }
        if (wanted != now.first() && now.size() > 1) {
            const int total = now[0] + now[1];
            now[0] = std::max(minSize_, std::min(wanted, total - minSize_));
            now[1] = total - now[0];
            adjusting_ = true;
            setSizes(now);
            adjusting_ = false;
        }
    }
    last_ = sizes();
    if (onMoved)
        onMoved();
}

// ---------------------------------------------------------------------------------------------
// StatusBar

StatusBar::StatusBar(const std::string& name, QWidget* parent) : QStatusBar(parent) {
    setObjectName(toQt(name));
    setSizeGripEnabled(false);
    row_ = new QWidget(this);
    layout_ = new QHBoxLayout(row_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    addWidget(row_, 1);
}

void StatusBar::layoutPanels() {
    for (size_t i = 0; i < panels_.size(); ++i) {
        QLabel* p = panels_[i];
        const bool last = i + 1 == panels_.size();
        if (last) {
            p->setMinimumWidth(0);
            p->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            p->setFixedWidth(p->property("panelWidth").toInt());
        }
        layout_->setStretch(static_cast<int>(i), last ? 1 : 0);
    }
}

int StatusBar::addPanel(int width, const std::string& text) {
    auto* label = new QLabel(toQt(text), row_);
    label->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("panelWidth", width);
    layout_->addWidget(label);
    panels_.push_back(label);
    layoutPanels();
    return static_cast<int>(panels_.size()) - 1;
}

void StatusBar::setPanelText(int index, const std::string& text) {
    if (index >= 0 && index < panelCount())
        panels_[static_cast<size_t>(index)]->setText(toQt(text));
}

std::string StatusBar::panelText(int index) const {
    return index >= 0 && index < panelCount() ? fromQt(panels_[static_cast<size_t>(index)]->text())
                                              : std::string();
}

void StatusBar::setPanelWidth(int index, int width) {
    if (index < 0 || index >= panelCount())
        return;
    QLabel* p = panels_[static_cast<size_t>(index)];
    p->setProperty("panelWidth", width);
    layoutPanels();
}

int StatusBar::panelWidth(int index) const {
    if (index < 0 || index >= panelCount())
        return 0;
    QLabel* p = panels_[static_cast<size_t>(index)];
    return index + 1 < panelCount() ? p->property("panelWidth").toInt() : p->width();
}

QProgressBar* StatusBar::progressBar(int index) {
    if (index < 0 || index >= panelCount())
        return nullptr;
    if (!progress_) {
        progress_ = new QProgressBar;
        progress_->setObjectName(QStringLiteral("ProgressBar"));
        progress_->setTextVisible(false);
    }
    if (progressPanel_ != index) {
        QLabel* panel = panels_[static_cast<size_t>(index)];
        auto* layout = qobject_cast<QHBoxLayout*>(panel->layout());
        if (!layout) {
            layout = new QHBoxLayout(panel);
            layout->setContentsMargins(1, 1, 1, 1);
        }
        layout->addWidget(progress_);
        progress_->show();
        progressPanel_ = index;
    }
    return progress_;
}

void StatusBar::resizeEvent(QResizeEvent* e) {
    QStatusBar::resizeEvent(e);
    if (onResize)
        onResize();
}

// ---------------------------------------------------------------------------------------------
// DateTimePicker

QDateTime toQDateTime(TDateTime t) {
    const DateTimeParts p = decodeDateTime(t);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}
TDateTime fromQDateTime(const QDateTime& d) {
    DateTimeParts p;
    p.year = d.date().year();
    p.month = d.date().month();
    p.day = d.date().day();
    p.hour = d.time().hour();
    p.minute = d.time().minute();
    p.second = d.time().second();
    p.millisecond = d.time().msec();
    return encodeDateTime(p);
}

DateTimePicker::DateTimePicker(const std::string& name, Kind kind, QWidget* parent)
    : QDateTimeEdit(parent), kind_(kind) {
    setObjectName(toQt(name));
    setDisplayFormat(kind == Kind::Date ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("HH:mm"));
    setCalendarPopup(kind == Kind::Date);
    setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

void DateTimePicker::setDateTimeValue(TDateTime value) {
    const QDateTime v = toQDateTime(value);
    if (kind_ == Kind::Date)
        setDate(v.date());
    else
        setTime(v.time());
}

TDateTime DateTimePicker::dateTimeValue() const {
    return fromQDateTime(dateTime());
}

} // namespace platform::ui
