// The presence status editor ("&Presence Management..."): the statuses a contact's presence can
// be set to, their order, and the presence service's date style. Qt-free controller on the frame
// of editor_frame.h; its view is presence_status_form.h. The rows are the statuses in the order
// the list shows them, which becomes their Display_Seq only by "U&pdate". See docs/admin.md
// "The editors". Main thread only.
#pragma once

#include <string>

#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_rows.h"
#include "admin/tables/status_records.h"

namespace admin {

// What the " Status Details " group shows; requirement codes "R", "O", "N" or, for an unknown
// stored code, empty (its combo then shows nothing).
struct TPresenceFields {
    std::string Name;
    bool DND = false;
    std::string ExpiryDate = "N", ExpiryTime = "N", AltNumber = "N", FreeFormat = "N";
};

class TPresenceStatusEditor final : public TEditorFrame {
public:
    static constexpr int kPresenceRefKind = 41;
    static constexpr const char* kDateStyleProperty = "DATE_FORMATPSTATUSRV";

    explicit TPresenceStatusEditor(TAdminContext& context) : TEditorFrame(context) {}

    bool FormInitialise();
    int ConfirmAbandonChanges() override;

    // ---- Status page ----
    // One column "Presence Status"; the record is the status.
    TEditorRows Rows{{"Presence Status"}};
    // Rebuilds the rows from the graph in Display_Seq order and shows the first (none when empty).
    void FillStatusList();
    TPresenceStatus* Current() const { return current_; }
    int CurrentRow() const { return current_ == nullptr ? -1 : Rows.RowOf(current_); }
    TPresenceFields Fields;
    bool DetailsChanged() const { return detailsChanged_; }
    bool OrderChanged() const { return orderChanged_; }
    void Edited() { detailsChanged_ = true; }
    // A click on a row (-1 none); false when the user stayed.
    bool SelectRow(int row);
    bool New();
    bool ApplyStatusDetails();
    bool Delete();
    // Swaps the selected row with another (a move button or a drop); the order is stored by
    // UpdateOrder only.
    bool Exchange(int row, int other);
    bool MoveUp() { return Exchange(CurrentRow(), CurrentRow() - 1); }
    bool MoveDown() { return Exchange(CurrentRow(), CurrentRow() + 1); }
    void UpdateOrder();

    // ---- General page ----
    // The stored style is European ("dd-mm-yyyy"); any other value, or none, shows American.
    bool StoredEuropean() const;
    bool European = false;
    bool DateStylePending() const { return dateStylePending_; }
    void DateStyleClicked(bool european) {
        European = european;
        dateStylePending_ = true;
    }
    void ShowDateFormat() {
        European = StoredEuropean();
        dateStylePending_ = false;
    }
    void UpdateDateFormat();

    // Which page a No brought to the front: 0 General, 1 Status.
    int FocusPage = -1;

private:
    void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) override;
    void show(TPresenceStatus* status);

    TPresenceStatus* current_ = nullptr;
    bool detailsChanged_ = false, orderChanged_ = false, dateStylePending_ = false;
};

// Requirement codes and their combo texts: "R" "Required", "O" "Optional", "N" "Not Required";
// other codes have no text, other texts no code.
std::string RequirementText(std::string_view code);
std::string RequirementCode(std::string_view text);

inline constexpr const char* kPresenceStatusExists = "This status already exists.";

} // namespace admin
