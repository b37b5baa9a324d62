#include "admin/reports/report_preview.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/ui_dialogs.h"

namespace admin {

namespace {

QToolButton* button(QWidget* parent, const char* name, const char* hint, const char* text,
                    bool checkable = false) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

// The number a masked field holds: its digits, -1 for none.
int digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

TReportPrvForm::TReportPrvForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TReportPrvForm");
    setWindowTitle("Print Preview");
    setModal(true);
    auto* bar = new QWidget(this);
    bar->setObjectName("pnlPreviewBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    spbPreviewPrint = button(bar, "spbPreviewPrint", "Print Report", "Print");
    spbPreviewWhole = button(bar, "spbPreviewWhole", "Whole Page", "Whole", true);
    spbPreviewFirst = button(bar, "spbPreviewFirst", "First Page", "|<");
    spbPreviewPrior = button(bar, "spbPreviewPrior", "Prior Page", "<");
    spbPreviewNext = button(bar, "spbPreviewNext", "Next Page", ">");
    spbPreviewLast = button(bar, "spbPreviewLast", "Last Page", ">|");
    spbPreviewWidth = button(bar, "spbPreviewWidth", "Page Width", "Width", true);
    spbPreview100Percent = button(bar, "spbPreview100Percent", "100 %", "100 %", true);
    mskPreviewPage = new QLineEdit(bar);
    mskPreviewPage->setObjectName("mskPreviewPage");
    mskPreviewPage->setInputMask("99999");
    mskPreviewPage->setMaxLength(5);
    mskPreviewPage->setFixedWidth(60);
    mskPreviewPercentage = new QLineEdit(bar);
    mskPreviewPercentage->setObjectName("mskPreviewPercentage");
    mskPreviewPercentage->setInputMask("999 %");
    mskPreviewPercentage->setFixedWidth(60);
    spbPreviewClose = button(bar, "spbPreviewClose", "Close", "Close");
    for (QWidget* w : std::initializer_list<QWidget*>{
             spbPreviewPrint, spbPreviewWhole, spbPreviewFirst, spbPreviewPrior, spbPreviewNext,
             spbPreviewLast, spbPreviewWidth, spbPreview100Percent, mskPreviewPage, mskPreviewPercentage})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(spbPreviewClose);

    ppViewer1 = new QScrollArea(this);
    ppViewer1->setObjectName("ppViewer1");
    ppViewer1->setAlignment(Qt::AlignCenter);
    ppViewer1->setBackgroundRole(QPalette::Window);
    page_label_ = new QLabel;
    page_label_->setAlignment(Qt::AlignCenter);
    ppViewer1->setWidget(page_label_);
    ppViewer1->setWidgetResizable(true);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(StatusBar);
    resize(820, 700);

    connect(spbPreviewPrint, &QToolButton::clicked, this, [this] { Print(); });
    connect(spbPreviewFirst, &QToolButton::clicked, this, [this] { FirstPage(); });
    connect(spbPreviewPrior, &QToolButton::clicked, this, [this] { PriorPage(); });
    connect(spbPreviewNext, &QToolButton::clicked, this, [this] { NextPage(); });
    connect(spbPreviewLast, &QToolButton::clicked, this, [this] { LastPage(); });
    connect(spbPreviewWhole, &QToolButton::clicked, this, [this] { zoomClicked(ZoomSetting::WholePage); });
    connect(spbPreviewWidth, &QToolButton::clicked, this, [this] { zoomClicked(ZoomSetting::PageWidth); });
    connect(spbPreview100Percent, &QToolButton::clicked, this,
            [this] { zoomClicked(ZoomSetting::Percent100); });
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this, [this] { percentageEntered(); });
    connect(mskPreviewPage, &QLineEdit::returnPressed, this, [this] { pageEntered(); });
    connect(spbPreviewClose, &QToolButton::clicked, this, [this] {
        if (busy_)
            cancelPrint_ = true;
        else
            reject();
    });
    const std::pair<QKeySequence, void (TReportPrvForm::*)()> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &TReportPrvForm::FirstPage},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), &TReportPrvForm::PriorPage},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), &TReportPrvForm::NextPage},
        {QKeySequence(Qt::CTRL | Qt::Key_End), &TReportPrvForm::LastPage}};
    for (const auto& [key, action] : keys)
        connect(new QShortcut(key, this), &QShortcut::activated, this,
                [this, action = action] { (this->*action)(); });
    showZoomButtons();
}

TReportPrvForm::~TReportPrvForm() = default;

void TReportPrvForm::SetReport(const ReportDocument& document) {
    pages_ = std::make_unique<TReportPages>(document);
    page_ = pages_->PageCount() > 0 ? 1 : 0;
    render();
}

void TReportPrvForm::LastPage() {
    GotoPage(pages_ ? pages_->PageCount() : 0);
}

void TReportPrvForm::GotoPage(int page) {
    if (!pages_ || pages_->PageCount() == 0)
        return;
    page_ = std::clamp(page, 1, pages_->PageCount());
    render();
}

double TReportPrvForm::screenDotsPerMm() const {
    return logicalDpiX() / 25.4;
}

void TReportPrvForm::SetZoomSetting(ZoomSetting setting) {
    setting_ = setting;
    render();
}

void TReportPrvForm::SetZoomPercentage(int percent) {
    setting_ = ZoomSetting::Custom;
    percent_ = std::clamp(percent, 10, 999);
    render();
}

void TReportPrvForm::zoomClicked(ZoomSetting setting) {
    SetZoomSetting(setting);
    showZoomButtons();
    spbPreviewWhole->parentWidget()->setFocus();
}

void TReportPrvForm::percentageEntered() {
    const int typed = digitsOf(mskPreviewPercentage->text());
    SetZoomPercentage(typed < 0 ? 100 : typed);
    showZoomButtons();
}

void TReportPrvForm::pageEntered() {
    const int typed = digitsOf(mskPreviewPage->text());
    if (typed < 0) {
        mskPreviewPage->setText(QString::number(page_));
        return;
    }
    GotoPage(typed);
}

void TReportPrvForm::showZoomButtons() {
    spbPreviewWhole->setChecked(setting_ == ZoomSetting::WholePage);
    spbPreviewWidth->setChecked(setting_ == ZoomSetting::PageWidth);
    spbPreview100Percent->setChecked(setting_ == ZoomSetting::Percent100);
}

void TReportPrvForm::setStatus(const QString& text) {
    StatusBar->showMessage(text);
}

void TReportPrvForm::render() {
    const double base = screenDotsPerMm();
    const QSize area = ppViewer1->viewport()->size() - QSize(16, 16);
    if (setting_ == ZoomSetting::WholePage)
        percent_ = static_cast<int>(std::floor(
            100 * std::min(area.width() / (kPageWidthMm * base), area.height() / (kPageHeightMm * base))));
    else if (setting_ == ZoomSetting::PageWidth)
        percent_ = static_cast<int>(std::floor(100 * area.width() / (kPageWidthMm * base)));
    else if (setting_ == ZoomSetting::Percent100)
        percent_ = 100;
    percent_ = std::max(percent_, 10);
    mskPreviewPercentage->setText(QString::number(percent_));
    if (!pages_ || pages_->PageCount() == 0) {
        page_label_->setPixmap(QPixmap());
        mskPreviewPage->setText(QString());
        setStatus(QString());
        return;
    }
    mskPreviewPage->setText(QString::number(page_));
    page_label_->setPixmap(QPixmap::fromImage(pages_->PageImage(page_ - 1, base * percent_ / 100.0)));
    setStatus(QString("Page %1 of %2").arg(page_).arg(pages_->PageCount()));
}

void TReportPrvForm::setBusy(bool busy) {
    busy_ = busy;
    mskPreviewPage->setEnabled(!busy);
    mskPreviewPercentage->setEnabled(!busy);
    for (QWidget* w : {spbPreviewWhole->parentWidget(), static_cast<QWidget*>(ppViewer1),
                       static_cast<QWidget*>(StatusBar)}) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
    // The new cursor shows at once, without waiting for the mouse to move.
    QCursor::setPos(QCursor::pos());
}

void TReportPrvForm::Print() {
    if (busy_ || !pages_ || pages_->PageCount() == 0)
        return;
    cancelPrint_ = false;
    setBusy(true);
    setStatus("Printing...");
    int printed = 1;
    const bool done = pages_->Print(platform::ui::programPrinter(), [this, &printed] {
        setStatus(QString("Printing page %1 of %2").arg(++printed).arg(pages_->PageCount()));
        QApplication::processEvents();
        return !cancelPrint_;
    });
    setBusy(false);
    setStatus(done           ? QString("Printed")
              : cancelPrint_ ? QString("Printing cancelled")
                             : QString("Not printed"));
}

void TReportPrvForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    render();
    showZoomButtons();
}

void TReportPrvForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (setting_ == ZoomSetting::WholePage || setting_ == ZoomSetting::PageWidth)
        render();
}

} // namespace admin
