#include "common/lists/owning_line_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

namespace {

// The list box of a list nobody shows.
class TNoView final : public TListViewState {
public:
    int ItemIndex() const override { return -1; }
    void SetItemIndex(int) override {}
    int TopIndex() const override { return 0; }
    void SetTopIndex(int) override {}
    bool Focused() const override { return false; }
    void SetFocus() override {}
    int VisibleLines() const override { return 0; }
    TLineRect ItemRect(int) const override { return {}; }
    void InvalidateLine(int) override {}
    int32_t Colour() const override { return 0; }
};

TNoView& noView() {
    static TNoView view; // holds no state
    return view;
}

void checkIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

TOwningLineList::TOwningLineList() = default;

TOwningLineList::~TOwningLineList() {
    // Derived indexes are gone by now; only the lines and the observers are left.
    for (TLineObserver* observer : std::vector<TLineObserver*>(observers_))
        observer->ListDestroyed();
    while (!lines_.empty()) {
        std::unique_ptr<TObject> line(lines_.back());
        lines_.pop_back();
    }
}

template <class Notify> void TOwningLineList::notify(Notify&& notify) {
    // An observer may leave while it is told.
    for (TLineObserver* observer : std::vector<TLineObserver*>(observers_))
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            notify(*observer);
}

TObject* TOwningLineList::Line(int index) const {
    checkIndex(index, Count());
    return lines_[static_cast<size_t>(index)];
}

int TOwningLineList::IndexOf(const TObject* line) const {
    return line == nullptr ? -1 : FindIndex(line);
}

int TOwningLineList::FindIndex(const TObject* line) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == line)
            return static_cast<int>(i);
    return -1;
}

int TOwningLineList::Add(std::unique_ptr<TObject> line) {
    const int index = Count();
    Insert(index, std::move(line));
    return index;
}

void TOwningLineList::Insert(int index, std::unique_ptr<TObject> line) {
    checkIndex(index, Count() + 1);
    if (!line)
        throw std::invalid_argument("No line to insert");
    notify([&](TLineObserver& o) { o.BeginInsertLines(index, index); });
    TObject& added = *line;
    lines_.insert(static_cast<size_t>(index), line.get());
    line.release(); // the list's now
    Inserted(added);
    notify([](TLineObserver& o) { o.EndInsertLines(); });
}

std::unique_ptr<TObject> TOwningLineList::Take(int index) {
    checkIndex(index, Count());
    notify([&](TLineObserver& o) { o.BeginRemoveLines(index, index); });
    Removing(*lines_[static_cast<size_t>(index)]);
    std::unique_ptr<TObject> line(lines_[static_cast<size_t>(index)]);
    lines_.erase(static_cast<size_t>(index));
    notify([](TLineObserver& o) { o.EndRemoveLines(); });
    return line;
}

void TOwningLineList::retire(std::unique_ptr<TObject> line) {
    if (painting_ > 0)
        retired_.push_back(std::move(line));
}

void TOwningLineList::Delete(int index) {
    retire(Take(index));
}

void TOwningLineList::Move(int from, int to) {
    checkIndex(from, Count());
    checkIndex(to, Count());
    if (from == to)
        return;
    notify([&](TLineObserver& o) { o.BeginMoveLine(from, to); });
    TObject* moved = lines_[static_cast<size_t>(from)];
    lines_.erase(static_cast<size_t>(from));
    lines_.insert(static_cast<size_t>(to), moved);
    notify([](TLineObserver& o) { o.EndMoveLine(); });
}

void TOwningLineList::Changed(int index) {
    checkIndex(index, Count());
    notify([&](TLineObserver& o) { o.LineChanged(index); });
}

void TOwningLineList::Clear() {
    Replace({});
}

void TOwningLineList::Replace(std::vector<std::unique_ptr<TObject>> lines) {
    for (const auto& line : lines)
        if (!line)
            throw std::invalid_argument("No line to insert");
    notify([](TLineObserver& o) { o.BeginResetLines(); });
    // From the last, as the lines were always freed.
    while (!lines_.empty()) {
        Removing(*lines_.back());
        std::unique_ptr<TObject> line(lines_.back());
        lines_.pop_back();
        retire(std::move(line));
    }
    for (auto& line : lines) {
        TObject& added = *line;
        lines_.push_back(line.release()); // the list's now
        Inserted(added);
    }
    notify([](TLineObserver& o) { o.EndResetLines(); });
}

void TOwningLineList::AddObserver(TLineObserver* observer) {
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TOwningLineList::RemoveObserver(TLineObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

TListViewState& TOwningLineList::View() const {
    return view_ != nullptr ? *view_ : noView();
}

void TOwningLineList::EndPaint() {
    if (painting_ > 0 && --painting_ == 0)
        retired_.clear();
}

} // namespace console
