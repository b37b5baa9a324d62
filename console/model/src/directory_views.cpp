#include "console/model/directory_views.h"

#include <algorithm>
#include <functional>

#include "console/agent/qdx_agent.h"
#include "console/model/call_lists.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/search_thread.h"
#include "platform/thread.h"

namespace console {

namespace {

bool hasList(int column) {
    return column >= 0 && column < kColumnCount && column != 6 && column != 7;
}

} // namespace

namespace {

// The order of two lines whose keys are equal: by the first name, the last name, then the
// reference, so that a sort's ties come out alike in every run (not in the lines' address order).
int compareTies(TCompareFunction compare, const TObject* a, const TObject* b) {
    const auto& x = static_cast<const TDisplayObject&>(*a);
    const auto& y = static_cast<const TDisplayObject&>(*b);
    for (DisplayText text : {DisplayText::FirstName, DisplayText::LastName})
        if (const int c = compare(x.Text(text), y.Text(text)); c != 0)
            return c;
    return x.PhoneRef.compare(y.PhoneRef);
}

} // namespace

// A column list filled in one go from the keys of its lines, laid side by side. Its keys are
// stored with the pad settings' runs of spaces packed: most of a key is padding. Lines with equal
// keys lie in the order of compareTies.
class TColumnSearchList : public TCustomSearchList {
public:
    TColumnSearchList() { PackSpaceRunsOfKeys(); }
    using TCustomSearchList::FillFromBlock;

    // As Add, among the equal keys in the order of their ties (found by a binary search: a list
    // whose lines have no text in the column holds one long run of equal keys).
    int Place(std::string_view key, TObject* line) {
        std::string stored = MakeKey(key);
        const int end = FindInsertPosition(key);
        int after = end < 0 ? Count() : end;
        const int first = IndexOf(key);
        int at = first < 0 ? after : first;
        while (at < after) {
            const int middle = at + (after - at) / 2;
            if (compareTies(CompareFunction(), line, GetObject(middle)) < 0)
                after = middle;
            else
                at = middle + 1;
        }
        const int position = at == Count() ? -1 : at;
        InsertEntry(at, std::move(stored), line);
        return position;
    }

    // Each item as Place enters it.
    void AddAllInOrder(const std::vector<TCustomSearchValue>& items) {
        for (const TCustomSearchValue& item : items)
            Place(item.Key, item.Obj);
    }
};

TContactSortList::TContactSortList(WindowList listBox, std::string_view searchType) : ListBox(listBox) {
    sharedWith_.fill(-1);
    for (int column = 0; column < kColumnCount; ++column) {
        if (!hasList(column))
            continue;
        columns_[static_cast<size_t>(column)] = std::make_unique<TColumnSearchList>();
        columns_[static_cast<size_t>(column)]->SetSearchType(searchType);
    }
    for (TCustomSearchList* list : {&NumberIndex, &FirstNameKeywords, &LastNameKeywords, &DepartmentKeywords,
                                    &Keywords, static_cast<TCustomSearchList*>(&FilterList)})
        list->SetSearchType(searchType);
}

TDirectoryLock::TDirectoryLock() NO_THREAD_SAFETY_ANALYSIS : lock_(nullptr) {
    // Taken only where there is a contact list; which lock that is is known only now.
    if (const TConsoleContext* context = currentConsoleContext(); context && context->G_ContactList)
        lock_ = &context->G_ContactList->Lock;
    if (lock_)
        lock_->enter();
}

TDirectoryLock::~TDirectoryLock() NO_THREAD_SAFETY_ANALYSIS {
    if (lock_)
        lock_->leave();
}

TContactSortList::~TContactSortList() {
    if (const TConsoleContext* context = currentConsoleContext(); context && context->G_SearchThread)
        context->G_SearchThread->ForgetView(this);
    ClearLists();
}

TCustomSearchList* TContactSortList::ReturnSearchList(int column) {
    return GP_ReturnSearchList(column, *this);
}

TCustomSearchList* TContactSortList::SearchField(int column) {
    switch (column) {
    case 0:
        return &FirstNameKeywords;
    case 1:
        return &LastNameKeywords;
    case 4:
        return &DepartmentKeywords;
    default:
        return nullptr;
    }
}

TCustomSearchList* TContactSortList::ColumnList(int column) {
    return hasList(column) ? columns_[static_cast<size_t>(ListColumn(column))].get() : nullptr;
}

int TContactSortList::ListColumn(int column) const {
    const int shared = hasList(column) ? sharedWith_[static_cast<size_t>(column)] : -1;
    return shared >= 0 ? shared : column;
}

void TContactSortList::ownColumnList(int column) {
    int& shared = sharedWith_[static_cast<size_t>(column)];
    if (shared < 0)
        return;
    TCustomSearchList& own = *columns_[static_cast<size_t>(column)];
    own.Clear();
    own.CopyEntriesOf(*columns_[static_cast<size_t>(shared)]);
    shared = -1;
}

int TContactSortList::AddToColumn(int column, std::string_view key, TDisplayObject* line) {
    return static_cast<TColumnSearchList*>(ColumnList(column))->Place(key, line);
}

void TContactSortList::ColumnTextChanging(int textColumn) {
    if (!hasList(textColumn))
        return;
    TDirectoryLock directory;
    ownColumnList(textColumn);
    for (int column = 0; column < kColumnCount; ++column)
        if (sharedWith_[static_cast<size_t>(column)] == textColumn)
            ownColumnList(column);
}

TCustomSearchList& TContactSortList::KeywordList(KeywordKind kind) {
    switch (kind) {
    case KeywordKind::FirstName:
        return FirstNameKeywords;
    case KeywordKind::LastName:
        return LastNameKeywords;
    case KeywordKind::Department:
        return DepartmentKeywords;
    case KeywordKind::Keyword:
        break;
    }
    return Keywords;
}

void TContactSortList::AddDisplayObject(TDisplayObject* line) {
    AddDisplayObjects({line});
}

void TContactSortList::AddDisplayObjects(const std::vector<TDisplayObject*>& lines) {
    TDirectoryLock directory;
    // The lists' items are gathered from the lines: each list's own walk over them.
    auto gather = [&lines](auto itemsOfLine) {
        std::vector<TCustomSearchValue> items;
        items.reserve(lines.size());
        for (TDisplayObject* line : lines)
            itemsOfLine(*line, items);
        return items;
    };
    // The lines' keyword copies go into the keyword lists of their kinds.
    auto keywordsOf = [&gather](KeywordKind kind) {
        return gather([kind](TDisplayObject& line, std::vector<TCustomSearchValue>& items) {
            line.KeywordCopies.forEach([&](const TLineKeywords::Copy& copy) {
                if (copy.Kind == kind && !copy.Text.empty())
                    items.push_back({std::string(copy.Text), &line});
            });
        });
    };
    const std::function<void()> fills[] = {
        [&] {
            AddAll(gather([](TDisplayObject& line, auto& items) {
                items.push_back({line.PhoneRef, &line});
            }));
        },
        [&] {
            NumberIndex.AddAll(gather([](TDisplayObject& line, auto& items) {
                items.push_back({line.GetNumber(), &line});
            }));
        },
        [&] { FirstNameKeywords.AddAll(keywordsOf(KeywordKind::FirstName)); },
        [&] { LastNameKeywords.AddAll(keywordsOf(KeywordKind::LastName)); },
        [&] { DepartmentKeywords.AddAll(keywordsOf(KeywordKind::Department)); },
        [&] { Keywords.AddAll(keywordsOf(KeywordKind::Keyword)); },
        [&] {
            for (TDisplayObject* line : lines)
                line->Views.push_back(this);
        },
    };
    // Separate lists (and the lines' own view lists): gathered and filled side by side.
    platform::parallelFor(std::size(fills), [&fills](size_t i) { fills[i](); });
    fillColumns(lines);
}

void TContactSortList::CopyLinesOf(const TContactSortList& other) {
    TDirectoryLock directory;
    if (Count() > 0)
        throw std::logic_error("CopyLinesOf on a view with lines");
    std::vector<std::pair<TCustomSearchList*, const TCustomSearchList*>> copies = {
        {this, &other},
        {&NumberIndex, &other.NumberIndex},
        {&FirstNameKeywords, &other.FirstNameKeywords},
        {&LastNameKeywords, &other.LastNameKeywords},
        {&DepartmentKeywords, &other.DepartmentKeywords},
        {&Keywords, &other.Keywords}};
    sharedWith_ = other.sharedWith_;
    for (size_t column = 0; column < columns_.size(); ++column)
        if (columns_[column] && other.columns_[column] && sharedWith_[column] < 0)
            copies.emplace_back(columns_[column].get(), other.columns_[column].get());
    // Separate lists: copied side by side; then the lines learn their view.
    platform::parallelFor(copies.size(),
                          [&copies](size_t i) { copies[i].first->CopyEntriesOf(*copies[i].second); });
    for (int i = 0; i < Count(); ++i)
        static_cast<TDisplayObject*>(GetObject(i))->Views.push_back(this);
}

void TContactSortList::FollowTwin(const TContactSortList& twin, const std::vector<TDisplayObject*>& lines,
                                  const std::function<void()>& addToTwin) {
    TDirectoryLock directory;
    ++Generation;
    const int before = Count();
    std::vector<TDisplayObject*> held;
    held.reserve(static_cast<size_t>(before));
    for (int i = 0; i < before; ++i)
        held.push_back(static_cast<TDisplayObject*>(GetObject(i)));
    for (TCustomSearchList* list : {static_cast<TCustomSearchList*>(this), &NumberIndex, &FirstNameKeywords,
                                    &LastNameKeywords, &DepartmentKeywords, &Keywords})
        list->Clear();
    for (auto& list : columns_)
        if (list)
            list->Clear();
    addToTwin();
    if (static_cast<size_t>(twin.Count()) != held.size() + lines.size()) {
        // Not the same lines after all: the view is made again from its own.
        for (TDisplayObject* line : held)
            line->Views.erase(this);
        sharedWith_.fill(-1);
        held.insert(held.end(), lines.begin(), lines.end());
        AddDisplayObjects(held);
        return;
    }
    std::vector<std::pair<TCustomSearchList*, const TCustomSearchList*>> shares = {
        {this, &twin},
        {&NumberIndex, &twin.NumberIndex},
        {&FirstNameKeywords, &twin.FirstNameKeywords},
        {&LastNameKeywords, &twin.LastNameKeywords},
        {&DepartmentKeywords, &twin.DepartmentKeywords},
        {&Keywords, &twin.Keywords}};
    sharedWith_ = twin.sharedWith_;
    for (size_t column = 0; column < columns_.size(); ++column)
        if (columns_[column] && twin.columns_[column] && sharedWith_[column] < 0)
            shares.emplace_back(columns_[column].get(), twin.columns_[column].get());
    for (auto& [list, from] : shares)
        list->CopyEntriesOf(*from);
    for (TDisplayObject* line : lines)
        line->Views.push_back(this);
}

bool TContactSortList::SameListsAs(const TContactSortList& other) const {
    if (sharedWith_ != other.sharedWith_ || !SharesEntriesWith(other) ||
        !NumberIndex.SharesEntriesWith(other.NumberIndex) ||
        !FirstNameKeywords.SharesEntriesWith(other.FirstNameKeywords) ||
        !LastNameKeywords.SharesEntriesWith(other.LastNameKeywords) ||
        !DepartmentKeywords.SharesEntriesWith(other.DepartmentKeywords) ||
        !Keywords.SharesEntriesWith(other.Keywords))
        return false;
    for (size_t column = 0; column < columns_.size(); ++column)
        if (sharedWith_[column] < 0 && (!columns_[column]) != (!other.columns_[column]))
            return false;
        else if (sharedWith_[column] < 0 && columns_[column] &&
                 !columns_[column]->SharesEntriesWith(*other.columns_[column]))
            return false;
    return true;
}

void TContactSortList::fillColumns(const std::vector<TDisplayObject*>& lines) {
    std::vector<int> columns;
    for (int column = 0; column < kColumnCount; ++column)
        if (ColumnList(column))
            columns.push_back(column);
    auto keysOf = [&lines](int column) {
        std::vector<std::string> keys;
        keys.reserve(lines.size());
        for (TDisplayObject* line : lines)
            keys.push_back(line->GetColumnText(column));
        return keys;
    };
    if (columns_[0]->Count() > 0) { // column 0 never shares: the first of the empty columns
        // A shared list stays shared while the new lines leave its columns empty too.
        std::array<bool, kColumnCount> filled{};
        for (const TDisplayObject* line : lines)
            for (int column : columns)
                filled[static_cast<size_t>(column)] |= !line->Text(static_cast<DisplayText>(column)).empty();
        for (int column : columns)
            if (const int shared = sharedWith_[static_cast<size_t>(column)];
                shared >= 0 && (filled[static_cast<size_t>(column)] || filled[static_cast<size_t>(shared)]))
                ownColumnList(column);
        std::erase_if(columns, [this](int column) { return SharesColumnList(column); });
        // Independent lists: merged side by side.
        platform::parallelFor(columns.size(), [&](size_t task) {
            const int column = columns[task];
            std::vector<std::string> keys = keysOf(column);
            std::vector<TCustomSearchValue> items;
            items.reserve(lines.size());
            for (size_t i = 0; i < lines.size(); ++i)
                items.push_back({std::move(keys[i]), lines[i]});
            static_cast<TColumnSearchList*>(ColumnList(column))->AddAllInOrder(std::move(items));
        });
        return;
    }
    // Into empty lists the lines go in key order. A column that no line fills sorts by its
    // secondary text alone, so the empty columns of one secondary share one order (and one list:
    // what was shared before the view emptied is decided again). The columns are independent
    // lists: they are filled side by side.
    sharedWith_.fill(-1);
    std::array<int, kColumnCount> representative{};
    std::array<int, kColumnCount> emptyOfSecondary;
    emptyOfSecondary.fill(-1);
    // One walk over the lines for every column: each line is read once, not once a column.
    std::array<bool, kColumnCount> used{};
    for (const TDisplayObject* line : lines)
        for (int column : columns)
            used[static_cast<size_t>(column)] |= !line->Text(static_cast<DisplayText>(column)).empty();
    for (int column : columns) {
        representative[static_cast<size_t>(column)] = column;
        if (used[static_cast<size_t>(column)])
            continue;
        int& first = emptyOfSecondary[static_cast<size_t>(SecondarySortColumn(column))];
        if (first < 0)
            first = column;
        representative[static_cast<size_t>(column)] = first;
    }
    std::vector<int> sorted;
    for (int column : columns)
        if (representative[static_cast<size_t>(column)] == column)
            sorted.push_back(column);
    // Each sorted column's keys are made once, into one block in the order of the lines; the
    // block is the list's key store, and a copy of it that of each column sharing the order.
    struct Keys {
        std::string block;
        std::vector<uint32_t> starts, order;
    };
    std::array<Keys, kColumnCount> keys;
    platform::parallelFor(sorted.size(), [&](size_t task) {
        const int column = sorted[task];
        Keys& k = keys[static_cast<size_t>(column)];
        const TDisplayObject::ColumnKeyForm form(column);
        k.starts.reserve(lines.size() + 1);
        std::string key;
        for (const TDisplayObject* line : lines) {
            k.starts.push_back(static_cast<uint32_t>(k.block.size()));
            key.clear();
            line->AppendColumnText(form, key);
            PackSpaceRuns(key, k.block);
        }
        k.starts.push_back(static_cast<uint32_t>(k.block.size()));
        std::vector<std::string_view> views;
        views.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            views.push_back(std::string_view(k.block).substr(k.starts[i], k.starts[i + 1] - k.starts[i]));
        const TCompareFunction stored = ColumnList(column)->StoredCompareFunction();
        const TCompareFunction plain = ColumnList(column)->CompareFunction();
        k.order = StableSortOrder(views, stored);
        // Equal keys in the order of their ties.
        for (size_t first = 0; first < k.order.size();) {
            size_t end = first + 1;
            while (end < k.order.size() && stored(views[k.order[first]], views[k.order[end]]) == 0)
                ++end;
            if (end - first > 1)
                std::stable_sort(
                    k.order.begin() + static_cast<std::ptrdiff_t>(first),
                    k.order.begin() + static_cast<std::ptrdiff_t>(end),
                    [&](uint32_t a, uint32_t b) { return compareTies(plain, lines[a], lines[b]) < 0; });
            first = end;
        }
    });
    const std::vector<TObject*> objects(lines.begin(), lines.end());
    auto fill = [&](int column, std::string block) {
        const Keys& k = keys[static_cast<size_t>(representative[static_cast<size_t>(column)])];
        static_cast<TColumnSearchList*>(ColumnList(column))
            ->FillFromBlock(std::move(block), k.starts, k.order, objects);
    };
    for (int column : columns)
        if (const int shared = representative[static_cast<size_t>(column)]; shared != column)
            sharedWith_[static_cast<size_t>(column)] = shared;
    platform::parallelFor(sorted.size(), [&](size_t task) {
        const int column = sorted[task];
        fill(column, std::move(keys[static_cast<size_t>(column)].block));
    });
}

void TContactSortList::RemoveDisplayObject(TDisplayObject* line) {
    TDirectoryLock directory;
    if (!RemoveEntryOf(*this, line->PhoneRef, line))
        return;
    ++Generation;
    line->Views.erase(this);
    RemoveEntryOf(NumberIndex, line->GetNumber(), line);
    for (int column = 0; column < kColumnCount; ++column)
        if (TCustomSearchList* list = ColumnList(column); list && !SharesColumnList(column))
            RemoveEntryOf(*list, line->GetColumnText(column), line);
    line->KeywordCopies.forEach(
        [&](const TLineKeywords::Copy& copy) { RemoveEntryOf(KeywordList(copy.Kind), copy.Text, line); });
    RemoveEntryOf(FilterList, {}, line);
}

void TContactSortList::ClearLists() {
    TDirectoryLock directory;
    ++Generation;
    for (int i = 0; i < Count(); ++i)
        ObjectAs<TDisplayObject>(i)->Views.erase(this);
    Clear();
    for (auto& list : columns_)
        if (list)
            list->Clear();
    sharedWith_.fill(-1);
    for (TCustomSearchList* list : {&NumberIndex, &FirstNameKeywords, &LastNameKeywords, &DepartmentKeywords,
                                    &Keywords, static_cast<TCustomSearchList*>(&FilterList)})
        list->Clear();
    FilterActive = false;
}

bool RemoveEntryOf(TCustomSearchList& list, std::string_view key, const TObject* obj) {
    const int i = list.IndexOfEntry(key, obj);
    if (i < 0)
        return false;
    list.Delete(i);
    return true;
}

TCustomSearchList* GP_ReturnSearchList(int column, TContactSortList& view) {
    return view.ColumnList(column & 0x7F);
}

bool GP_IsInternalNumber(std::string_view number) {
    try {
        auto notBlank = std::find_if(number.begin(), number.end(), [](char c) { return c != ' '; });
        if (notBlank == number.end())
            return false;
        const TConsoleContext* context = currentConsoleContext();
        int32_t digits =
            context && context->G_OperatorOBJ ? context->G_OperatorOBJ->P().InternalDeviceDigits : 0;
        return static_cast<int32_t>(ReturnNumericOnlyString(number).size()) <= digits;
    } catch (const std::exception& e) {
        EXCEPTION("GP_IsInternalNumber", e.what());
        return false;
    }
}

TDirectoryViews::TDirectoryViews(std::string_view searchType)
    : BusyLampView(WindowList::BusyLampList, searchType),
      InternalView(WindowList::InternalDirectoryListBox, searchType),
      ExternalView(WindowList::ExternalNumbersList, searchType), shown_{Shown{&BusyLampView},
                                                                        Shown{&InternalView},
                                                                        Shown{&ExternalView}} {}

TDirectoryViews::Shown& TDirectoryViews::ShownIn(WindowList listBox) {
    switch (listBox) {
    case WindowList::BusyLampList:
        return shown_[0];
    case WindowList::InternalDirectoryListBox:
        return shown_[1];
    case WindowList::ExternalNumbersList:
        return shown_[2];
    default:
        throw std::invalid_argument("not a directory list box");
    }
}

void TDirectoryViews::Populate(WindowList listBox) {
    Shown& shown = ShownIn(listBox);
    TLineList& lines = consoleContext().List(listBox);
    const TCustomSearchList* source = shown.View->ColumnList(shown.SortColumn);
    const int count = source ? source->Count() : 0;
    std::vector<std::unique_ptr<TObject>> made;
    made.reserve(static_cast<size_t>(count));
    // A column list carries the view's lines and nothing else: no cast to check (a checked cast
    // of every line of a long directory was most of the time the main loop stood here).
    for (int i = 0; i < count; ++i)
        made.push_back(std::make_unique<TDirectoryLine>(static_cast<TDisplayObject*>(source->GetObject(i))));
    lines.Replace(std::move(made));
}

} // namespace console
