// The frame the smaller configuration editors share (users, reason codes, completion codes,
// presence statuses): the opening through OpenEditorDatabases, the modified flag, "&OK" and
// "&Cancel", new unique references and the operation log. Qt-free; each editor's controller
// derives from it and gives its pending questions and its save. See docs/admin.md "The editors".
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "admin/editors/editor_opening.h"
#include "admin/tables/config_graphs.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

// A save's outcome shown: its failure text (the save was rolled back whole, the editor stays with
// its changes to try again) or the restart message. True when it was saved.
bool TellSaved(int32_t status);
// "&OK" of the editors over a graph of their own: the pending questions (`confirm`, 6 to go on),
// then under the hourglass the save when something was applied (`modified`). True when the
// editor is to close.
bool SaveAfterQuestions(const std::function<int()>& confirm, const std::function<bool()>& modified,
                        const std::function<void(int32_t& status)>& save);

class TEditorFrame {
public:
    explicit TEditorFrame(TAdminContext& context);
    virtual ~TEditorFrame();
    TEditorFrame(const TEditorFrame&) = delete;
    TEditorFrame& operator=(const TEditorFrame&) = delete;

    std::string Caption() const { return caption_; }
    TQDXStaticDetails* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }

    // The pending questions in their order; 7 at the first No, else 6.
    virtual int ConfirmAbandonChanges() = 0;
    // "&OK": after the pending questions, saves when something was applied. True when the editor
    // is to close: a failed save is rolled back whole, shows its text and keeps the editor open
    // with its changes. An editor with checks of its own before the save overrides it.
    virtual bool OK();
    // "&Cancel": true when the editor is to close.
    bool Cancel();

protected:
    // Opens the databases and loads the graph; false (everything freed) on a refusal.
    bool Open(const TEditorOpening& opening);
    virtual void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) = 0;
    // A reference of the kind; empty, with the editors' message shown, when none could be had.
    std::string NewReference(int kind);
    void Log(const std::string& line);

    TAdminContext& context_;

private:
    std::string caption_;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TQDXStaticDetails> graph_;
    bool modified_ = false;
};

} // namespace admin
