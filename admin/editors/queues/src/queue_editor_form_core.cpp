// The view parts the queue editors' views share (queue_editor_form_core.h).
#include "queue_editor_form_core.h"

#include <QVBoxLayout>

#include "admin/editors/view_parts.h"
#include "platform/ui_text.h"

namespace admin::form_detail {

// Makes the hidden, parentless panel that its caller must own, and moves an editor to a page or
// control by name.
QWidget* newEditorPanel(const char* name, QVBoxLayout*& layout) {
    auto* panel = new QWidget;
    panel->setObjectName(name);
    panel->hide();
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    return panel;
}

// The flag ends false whatever it was before, so call this outside any other fill.
void focusQueueSubPage(platform::ui::PageControl& pages, int queuesPage, platform::ui::PageControl& subPages,
                       const std::string& subPage, bool& loading) {
    loading = true;
    pages.setActivePage(queuesPage);
    // Without a matching tab title the current sub-page stays.
    for (int i = 0; i < subPages.count(); ++i)
        if (platform::ui::fromQt(subPages.tabText(i)) == subPage)
            subPages.setActivePage(i);
    loading = false;
}

// Searches nested children too; an unknown name leaves the focus alone.
void focusNamedControl(QWidget& panel, const std::string& control) {
    if (auto* w = panel.findChild<QWidget*>(qt(control)))
        w->setFocus();
}

} // namespace admin::form_detail
