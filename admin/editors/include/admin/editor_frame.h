// The frame the smaller configuration editors share (users, reason codes, completion codes,
// presence statuses): the opening through OpenEditorDatabases, the modified flag, "&OK" and
// "&Cancel", new unique references and the operation log. Qt-free; each editor's controller
// derives from it and gives its pending questions and its save. See docs/admin.md "The editors".
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "admin/config_graphs.h"
#include "admin/editor_opening.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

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
