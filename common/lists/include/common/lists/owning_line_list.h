// A list of lines as a model: it owns its lines and keeps their order; whoever shows it (the Qt
// adapter of platform/ui, a test) only shows them. Its observers are told of every insert,
// removal, move, change of one line and reset, before and after. What the list asks of the list
// box that shows it (selection, top line, focus, visible part, a line's rectangle, repainting a
// line) is its view state, set by whoever shows the list. No Qt; any program links it.
// See docs/lists_and_models.md. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/lists/object.h"
#include "platform/tiered_vector.h"

namespace console {

// Told of every change of a list. Rows are those of the list before the change for the
// "Begin" calls and after it for the "End" calls, as Qt's models count them.
class TLineObserver {
public:
    virtual ~TLineObserver() = default;
    virtual void BeginInsertLines(int first, int last) = 0;
    virtual void EndInsertLines() = 0;
    virtual void BeginRemoveLines(int first, int last) = 0;
    virtual void EndRemoveLines() = 0;
    // The line at `from` ends up at `to`.
    virtual void BeginMoveLine(int from, int to) = 0;
    virtual void EndMoveLine() = 0;
    virtual void LineChanged(int index) = 0;
    virtual void BeginResetLines() = 0;
    virtual void EndResetLines() = 0;
    // The list is going away; the observer forgets it.
    virtual void ListDestroyed() = 0;
};

struct TLineRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// What the model reads of, and does to, the list box that shows a list beyond its lines.
class TListViewState {
public:
    virtual ~TListViewState() = default;
    virtual int ItemIndex() const = 0; // -1: no selection
    virtual void SetItemIndex(int index) = 0;
    virtual int TopIndex() const = 0;
    virtual void SetTopIndex(int index) = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;
    // Lines that fit in the list box.
    virtual int VisibleLines() const = 0;
    virtual TLineRect ItemRect(int index) const = 0;
    // Repaints one line now (the line did not change, its look did).
    virtual void InvalidateLine(int index) = 0;
    // The list box's background colour.
    virtual int32_t Colour() const = 0;
};

class TOwningLineList {
public:
    TOwningLineList();
    virtual ~TOwningLineList();
    TOwningLineList(const TOwningLineList&) = delete;
    TOwningLineList& operator=(const TOwningLineList&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    // An index outside 0..Count()-1 raises std::out_of_range.
    TObject* Line(int index) const;
    int IndexOf(const TObject* line) const;
    // The first index whose line `pred` is false of, for a `pred` true of the lines before some
    // index and false from there on: the binary search of a sorted list, which searches the
    // chunks first instead of reaching each probe's line through the chunk starts.
    template <class Pred> int PartitionPoint(Pred pred) const {
        return static_cast<int>(lines_.partitionPoint([&](TObject* const& line) { return pred(*line); }));
    }

    // Returns the new line's index.
    int Add(std::unique_ptr<TObject> line);
    // 0..Count(); Count() appends.
    void Insert(int index, std::unique_ptr<TObject> line);
    // Removes the line and hands it to the caller.
    std::unique_ptr<TObject> Take(int index);
    // Removes and frees the line (after the paint in progress, when there is one).
    void Delete(int index);
    // The line at `from` ends up at `to`.
    void Move(int from, int to);
    // The line's texts changed: its observers repaint it.
    void Changed(int index);
    // Frees every line, as one reset.
    void Clear();
    // Frees every line and takes `lines` in their order, as one reset: a long list is filled
    // without a notice for each line.
    void Replace(std::vector<std::unique_ptr<TObject>> lines);

    void AddObserver(TLineObserver* observer);
    void RemoveObserver(TLineObserver* observer);

    // The view state of the list box showing the list; without one, a list box that shows
    // nothing and selects nothing.
    TListViewState& View() const;
    void SetView(TListViewState* view) { view_ = view; }

    // While a paint runs, lines deleted are kept until it ends, so that the painter never meets
    // a freed line. Nests.
    void BeginPaint() { ++painting_; }
    void EndPaint();

protected:
    // Derived lists keep their indexes with these; `line` is in the list when they run.
    virtual void Inserted(TObject&) {}
    virtual void Removing(TObject&) {}
    // The index of a line the list holds; -1 when it holds none such. A linear search here.
    virtual int FindIndex(const TObject* line) const;
    // Equal to `line`, the line at `index`.
    bool IsAt(int index, const TObject* line) const {
        return index >= 0 && index < Count() && lines_[static_cast<size_t>(index)] == line;
    }

private:
    template <class Notify> void notify(Notify&& notify);
    void retire(std::unique_ptr<TObject> line);

    // Owned: each line came in as a std::unique_ptr and leaves as one (Take) or is freed here.
    // Kept as plain pointers in chunks, so that a middle insert or removal moves little.
    platform::TieredVector<TObject*> lines_;
    std::vector<TLineObserver*> observers_;
    TListViewState* view_ = nullptr;
    int painting_ = 0;
    std::vector<std::unique_ptr<TObject>> retired_; // deleted during a paint
};

} // namespace console
