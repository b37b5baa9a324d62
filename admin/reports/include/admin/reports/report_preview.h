// The print preview of the reports: a tool bar of page and zoom controls over the page viewer
// and a status bar. Main thread only.
#pragma once

#include <QDialog>

#include <memory>

#include "admin/reports/report_render.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace admin {

class TReportPrvForm : public QDialog {
public:
    enum class ZoomSetting { WholePage, PageWidth, Percent100, Custom };

    explicit TReportPrvForm(QWidget* parent = nullptr);
    ~TReportPrvForm() override;

    // Attaches the report's pages (none for a run that produced nothing) and shows the first.
    void SetReport(const ReportDocument& document);
    const TReportPages* Pages() const { return pages_.get(); }

    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(page_ - 1); }
    void NextPage() { GotoPage(page_ + 1); }
    void LastPage();
    void GotoPage(int page);
    void SetZoomSetting(ZoomSetting setting);
    void SetZoomPercentage(int percent);
    // Prints on the program's printer; "Close" while it runs stops it.
    void Print();

    int CurrentPage() const { return page_; }
    int ZoomPercentage() const { return percent_; }
    ZoomSetting CurrentZoomSetting() const { return setting_; }
    bool Busy() const { return busy_; }

    QToolButton* spbPreviewPrint;
    QToolButton* spbPreviewWhole;
    QToolButton* spbPreviewFirst;
    QToolButton* spbPreviewPrior;
    QToolButton* spbPreviewNext;
    QToolButton* spbPreviewLast;
    QToolButton* spbPreviewWidth;
    QToolButton* spbPreview100Percent;
    QLineEdit* mskPreviewPage;
    QLineEdit* mskPreviewPercentage;
    QToolButton* spbPreviewClose;
    QScrollArea* ppViewer1;
    QStatusBar* StatusBar;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void zoomClicked(ZoomSetting setting);
    void percentageEntered();
    void pageEntered();
    void setBusy(bool busy);
    void showZoomButtons();
    void setStatus(const QString& text);
    // Dots per millimetre at 100 %.
    double screenDotsPerMm() const;

    std::unique_ptr<TReportPages> pages_;
    QLabel* page_label_;
    int page_ = 0;
    int percent_ = 100;
    ZoomSetting setting_ = ZoomSetting::WholePage;
    bool busy_ = false;
    bool cancelPrint_ = false;
};

} // namespace admin
