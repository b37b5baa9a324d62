// The view parts every queue editor's view shares over its controller (queue_editor_core.h): the
// overflow rows of the queue shown, and the focus on a control of a queue sub-page. Templates
// over the editor, whose graph, registry, queue and flags they read. Internal to the library.
// Main thread only.
#pragma once

#include <QWidget>

#include <string>

#include "admin/overflow_editing.h"
#include "platform/ui_controls.h"
#include "queue_pair_form_parts.h"

namespace admin::form_detail {

// The overflow rows of the queue the editor shows (null: emptied, the defaults of a new queue
// kept unless edited), none selected, without counting as an edit.
template <class Editor>
void showQueueOverflows(TOverflowControls& c, bool& loading, Editor& editor, const TQDXQueueDetails* queue) {
    loading = true;
    if (queue != nullptr)
        FillOverflowListView(*c.list, *queue->Overflows, *editor.Graph());
    else
        UpdateSelectedOverflow(0, false, false, editor.Registry(), "", *editor.Graph(), c);
    c.list->setSelectedRow(-1);
    loading = false;
    ShowOverflowEditor(queue != nullptr, editor.QueueIsNew(), c);
}

// The rows written into the queue.
template <class Editor>
void storeQueueOverflows(const TOverflowControls& c, Editor& editor, TQDXQueueDetails& queue) {
    ReadQueueOverflowsFromListView(*editor.Graph(), *c.list, queue);
}

// An overflow row chosen: shown in the row editor; showing it is no edit of the queue, whose
// flag (`queueFlag`) stays as it was. False while the controls are being filled.
template <class Editor, class K>
bool showChosenOverflow(TOverflowControls& c, bool& loading, Editor& editor, K queueFlag) {
    if (loading)
        return false;
    const bool pending = editor.Pending(queueFlag);
    const TQDXQueueDetails* queue = editor.CurrentQueue();
    showOverflowRow(c, loading, queue != nullptr, editor.QueueIsNew(), editor.Registry(),
                    queue == nullptr ? std::string() : queue->QueueRef, *editor.Graph());
    editor.SetPending(queueFlag, pending);
    return true;
}

// The queues page and its sub-page of the title shown (no page change counts as the user's), then
// the control of the name in `panel` focused.
void focusQueueSubPage(platform::ui::PageControl& pages, int queuesPage, platform::ui::PageControl& subPages,
                       const std::string& subPage, bool& loading);
void focusNamedControl(QWidget& panel, const std::string& control);

} // namespace admin::form_detail
