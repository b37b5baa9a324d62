// The list box of a console list: a line view showing one list of the console context through
// the Qt adapter, and the list's view state while it shows it. GUI (main) thread only.
#pragma once

#include <memory>

#include "console/model/line_list.h"
#include "platform/ui_line_view.h"

namespace console {

class TLineListView : public platform::ui::LineListView, public TListViewState {
public:
    // Shows `lines` and becomes their view state until destroyed.
    explicit TLineListView(TLineList& lines, QWidget* parent = nullptr);
    ~TLineListView() override;

    int ItemIndex() const override { return itemIndex(); }
    void SetItemIndex(int index) override { setItemIndex(index); }
    int TopIndex() const override { return topIndex(); }
    void SetTopIndex(int index) override { setTopIndex(index); }
    bool Focused() const override { return hasFocus(); }
    void SetFocus() override { setFocus(); }
    int VisibleLines() const override { return visibleLines(); }
    TLineRect ItemRect(int index) const override;
    void InvalidateLine(int index) override { invalidateLine(index); }
    // The background colour with red in the low byte.
    int32_t Colour() const override;

private:
    using Adapter = platform::ui::LineListModel<TLineList, TLineObserver>;
    TLineList& lines_;
    std::unique_ptr<Adapter> adapter_;
};

} // namespace console
