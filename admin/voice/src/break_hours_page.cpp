// The Break Hours page of the voice configuration: the queue editors' break-hours component and
// its view on the voice sessions, so a voice session's breaks follow the same rules as a queue's
// (docs/admin.md "The voice editor").
#include <QVBoxLayout>

#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/ui_controls.h"

namespace admin {

QWidget* TSQRConfigForm::buildBreakHours() {
    BusinessHours = std::make_unique<TBusinessHours>(TBusinessHoursSetup{});
    BreakHoursPage = std::make_unique<TBusinessHoursForm>(*BusinessHours);
    // The voice sessions have no break-hours templates: their sub-pages stay hidden.
    platform::ui::PageControl& pages = *BreakHoursPage->NightServiceSubPageControl;
    for (int i = 1; i < pages.count(); ++i)
        pages.setPageVisible(i, false);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BreakHoursPage->Page());
    return page;
}

void TSQRConfigForm::ShowBreakHours() {
    TSQRStaticDetails* graph = editor_.Graph();
    if (graph && BusinessHours->Setup().Queues != &graph->Queues) {
        TBusinessHoursSetup setup;
        setup.Master = editor_.Master();
        setup.Graph = *graph;
        setup.Queues = &graph->Queues;
        setup.Reasons = &graph->BreakReasonCodes;
        setup.Defaults = &graph->DefaultDetails;
        setup.Registry = editor_.Registry();
        setup.QueueTypes = {"AUTO"};
        setup.ConfirmAbandonChanges = [this] { return editor_.ConfirmAbandonChanges(); };
        setup.SetModified = [this] { editor_.SetConfigChanged(true); };
        setup.SetBreakChanged = [this](bool on) { editor_.SetMark(VoiceMark::Break, on); };
        BusinessHours->SetUp(std::move(setup));
    }
    BreakHoursPage->Load();
}

} // namespace admin
