#include "console/model/line_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/model/call_objects.h"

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

const char* WindowListName(WindowList list) {
    switch (list) {
    case WindowList::CallList:
        return "CallList";
    case WindowList::CurrentCallList:
        return "CurrentCallList";
    case WindowList::HoldQueueList:
        return "HoldQueueList";
    case WindowList::QueuesListBox:
        return "QueuesListBox";
    case WindowList::BusyLampList:
        return "BusyLampList";
    case WindowList::InternalDirectoryListBox:
        return "InternalDirectoryListBox";
    case WindowList::ExternalNumbersList:
        return "ExternalNumbersList";
    case WindowList::ParkedDevicesList:
        return "ParkedDevicesList";
    case WindowList::SpeedDialListBox:
        return "SpeedDialListBox";
    }
    return "";
}

TLineList::TLineList(WindowList which) : which_(which) {}

TLineList::~TLineList() {
    // Derived indexes are gone by now; only the lines and the observers are left.
    for (TLineObserver* observer : std::vector<TLineObserver*>(observers_))
        observer->ListDestroyed();
    while (!lines_.empty()) {
        std::unique_ptr<TObject> line(lines_.back());
        lines_.pop_back();
    }
}

template <class Notify> void TLineList::notify(Notify&& notify) {
    // An observer may leave while it is told.
    for (TLineObserver* observer : std::vector<TLineObserver*>(observers_))
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            notify(*observer);
}

TObject* TLineList::Line(int index) const {
    checkIndex(index, Count());
    return lines_[static_cast<size_t>(index)];
}

int TLineList::IndexOf(const TObject* line) const {
    return line == nullptr ? -1 : FindIndex(line);
}

int TLineList::FindIndex(const TObject* line) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == line)
            return static_cast<int>(i);
    return -1;
}

int TLineList::Add(std::unique_ptr<TObject> line) {
    const int index = Count();
    Insert(index, std::move(line));
    return index;
}

void TLineList::Insert(int index, std::unique_ptr<TObject> line) {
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

std::unique_ptr<TObject> TLineList::Take(int index) {
    checkIndex(index, Count());
    notify([&](TLineObserver& o) { o.BeginRemoveLines(index, index); });
    Removing(*lines_[static_cast<size_t>(index)]);
    std::unique_ptr<TObject> line(lines_[static_cast<size_t>(index)]);
    lines_.erase(static_cast<size_t>(index));
    notify([](TLineObserver& o) { o.EndRemoveLines(); });
    return line;
}

void TLineList::retire(std::unique_ptr<TObject> line) {
    if (painting_ > 0)
        retired_.push_back(std::move(line));
}

void TLineList::Delete(int index) {
    retire(Take(index));
}

void TLineList::Move(int from, int to) {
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

void TLineList::Changed(int index) {
    checkIndex(index, Count());
    notify([&](TLineObserver& o) { o.LineChanged(index); });
}

void TLineList::Clear() {
    notify([](TLineObserver& o) { o.BeginResetLines(); });
    // From the last, as the lines were always freed.
    while (!lines_.empty()) {
        Removing(*lines_.back());
        std::unique_ptr<TObject> line(lines_.back());
        lines_.pop_back();
        retire(std::move(line));
    }
    notify([](TLineObserver& o) { o.EndResetLines(); });
}

void TLineList::AddObserver(TLineObserver* observer) {
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TLineList::RemoveObserver(TLineObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

TListViewState& TLineList::View() const {
    return view_ != nullptr ? *view_ : noView();
}

void TLineList::EndPaint() {
    if (painting_ > 0 && --painting_ == 0)
        retired_.clear();
}

namespace {

const int32_t* lineCallID(const TObject& line) {
    if (const auto* queued = AsLine<TCallDisplayObject>(&line))
        return &queued->IPCallID;
    if (const auto* held = AsLine<THeldCallDisplayObject>(&line))
        return &held->IPCallID;
    return nullptr;
}

// A line whose call was freed sorts first.
TCallSortOrder sortOrderOf(const TObject& line) {
    const TBaseCallDisplayObject* callLine = AsCallLine(const_cast<TObject*>(&line));
    return callLine && callLine->Call ? callLine->Call->GetSortOrder() : TCallSortOrder{};
}

} // namespace

TCallLineList::TCallLineList(WindowList which, bool sorted) : TLineList(which), sorted_(sorted) {}

void TCallLineList::Inserted(TObject& line) {
    if (const int32_t* id = lineCallID(line))
        byCallID_.emplace(*id, &line);
}

void TCallLineList::Removing(TObject& line) {
    const int32_t* id = lineCallID(line);
    if (id == nullptr)
        return;
    auto [first, last] = byCallID_.equal_range(*id);
    for (auto it = first; it != last; ++it)
        if (it->second == &line) {
            byCallID_.erase(it);
            return;
        }
}

int TCallLineList::FindIndex(const TObject* line) const {
    if (!sorted_)
        return TLineList::FindIndex(line);
    return SortedIndexOf(
        sortOrderOf(*line), Count(), [this](int i) { return sortOrderOf(*Line(i)); },
        [this, line](int i) { return IsAt(i, line); });
}

int TCallLineList::indexOfCallID(int32_t ipCallID, const std::type_info& type) const {
    auto [first, last] = byCallID_.equal_range(ipCallID);
    int found = -1;
    for (auto it = first; it != last; ++it) {
        const TObject& line = *it->second;
        if (typeid(line) != type)
            continue;
        const int index = FindIndex(it->second);
        if (index >= 0 && (found < 0 || index < found))
            found = index;
    }
    return found;
}

} // namespace console
