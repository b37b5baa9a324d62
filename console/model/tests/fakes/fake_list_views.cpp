/*
 * Ties one fake list box to each list of a context for the lifetime of FakeListViews, and lets a
 * view that gains focus clear the others through its owner.
 */
#include "fakes/fake_list_views.h"

namespace console::testing {

void FakeListView::SetFocus() {
    if (owner_ != nullptr)
        for (FakeListView& view : owner_->views_)
            view.focused = false;
    focused = true;
}

FakeListViews::FakeListViews(TConsoleContext& context) {
    for (WindowList list : kWindowLists) {
        FakeListView& view = (*this)[list];
        view.owner_ = this;
        view.list_ = &context.List(list);
        view.list_->SetView(&view);
        view.list_->AddObserver(&view);
    }
}

FakeListViews::~FakeListViews() {
    for (FakeListView& view : views_)
        if (view.list_ != nullptr) {
            view.list_->RemoveObserver(&view);
            view.list_->SetView(nullptr);
        }
}

} // namespace console::testing
