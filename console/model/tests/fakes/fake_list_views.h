// List boxes for tests: one fake view per list of a console context, attached as the list's
// view state and observer while it lives. Each records the lines repainted (a line changed, or
// repainted without change) and keeps selection, top line and focus as plain values; focusing
// one takes the focus from the others. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/model/console_context.h"

namespace console::testing {

class FakeListViews;

class FakeListView : public TListViewState, public TLineObserver {
public:
    int itemIndex = -1, topIndex = 0, visibleLines = 10;
    bool focused = false;
    int32_t colour = 0;
    std::vector<int> invalidated;
    int resets = 0;

    int ItemIndex() const override { return itemIndex; }
    void SetItemIndex(int index) override { itemIndex = index; }
    int TopIndex() const override { return topIndex; }
    void SetTopIndex(int index) override { topIndex = index; }
    bool Focused() const override { return focused; }
    void SetFocus() override;
    int VisibleLines() const override { return visibleLines; }
    TLineRect ItemRect(int index) const override { return {0, (index - topIndex) * 16, 200, 16}; }
    void InvalidateLine(int index) override { invalidated.push_back(index); }
    int32_t Colour() const override { return colour; }

    void BeginInsertLines(int, int) override {}
    void EndInsertLines() override {}
    void BeginRemoveLines(int, int) override {}
    void EndRemoveLines() override {}
    void BeginMoveLine(int, int) override {}
    void EndMoveLine() override {}
    void LineChanged(int index) override { invalidated.push_back(index); }
    void BeginResetLines() override {}
    // A list box that is emptied loses its selection.
    void EndResetLines() override {
        itemIndex = -1;
        ++resets;
    }
    void ListDestroyed() override { list_ = nullptr; }

private:
    friend class FakeListViews;
    FakeListViews* owner_ = nullptr;
    TLineList* list_ = nullptr;
};

class FakeListViews {
public:
    explicit FakeListViews(TConsoleContext& context);
    ~FakeListViews();
    FakeListViews(const FakeListViews&) = delete;
    FakeListViews& operator=(const FakeListViews&) = delete;

    FakeListView& operator[](WindowList list) { return views_[static_cast<size_t>(list)]; }

private:
    friend class FakeListView;
    std::array<FakeListView, std::size(kWindowLists)> views_;
};

} // namespace console::testing
