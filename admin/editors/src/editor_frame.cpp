/*
 * Holds the shared life cycle of an editor: opening its databases, asking about unsaved changes,
 * saving, and handing out references. Open fills the registry data, the SQL master and the graph,
 * which the later calls work on, so OK and NewReference need an Open that succeeded. The modified
 * flag decides whether OK writes and whether Cancel asks.
 */
#include "admin/editors/editor_frame.h"

#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "admin/sql/status_texts.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;

TEditorFrame::TEditorFrame(TAdminContext& context) : context_(context) {}
TEditorFrame::~TEditorFrame() = default;

bool TEditorFrame::Open(const TEditorOpening& opening) {
    assertMainThread();
    HourglassCursor hourglass;
    modified_ = false;
    try {
        if (OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return true;
    } catch (const std::exception&) {
    }
    // A refusal and an exception both end here. The three are released in the reverse of the order
    // in which OpenEditorDatabases makes them, so no half-opened state remains.
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

// Turns a write status into a message and a result: 0 is success, and a caller that gets false
// keeps its editor open.
bool TellSaved(int32_t status) {
    if (status != 0) {
        inform(ReturnWriteErrorText(status));
        return false;
    }
    inform(kRestartMessage);
    return true;
}

bool SaveAfterQuestions(const std::function<int()>& confirm, const std::function<bool()>& modified,
                        const std::function<void(int32_t& status)>& save) {
    assertMainThread();
    if (confirm() != static_cast<int>(ModalAnswer::Yes))
        return false;
    HourglassCursor hourglass;
    // Asked after confirm, so that whatever confirm changes or drops is taken into account. With
    // nothing modified the call succeeds without a save or a message.
    if (!modified())
        return true;
    int32_t status = 0;
    save(status);
    return TellSaved(status);
}

bool TEditorFrame::OK() {
    assertMainThread();
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    if (!modified_)
        return true;
    HourglassCursor hourglass;
    int32_t status = 0;
    Save(*master_, *graph_, status);
    return TellSaved(status);
}

bool TEditorFrame::Cancel() {
    assertMainThread();
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    // The question is put only when something was modified; otherwise Cancel succeeds at once.
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

std::string TEditorFrame::NewReference(int kind) {
    std::string ref;
    GetUniqueReference(kind, *master_, ref);
    // Failure can show as an empty text or as the kUniqueFailed marker. Both become an empty
    // string, so callers need only test for that.
    if (ref.empty() || ref == kUniqueFailed) {
        inform(kNoReferenceMessage);
        return {};
    }
    return ref;
}

void TEditorFrame::Log(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

} // namespace admin
