#include "console/model/directory_views.h"

#include <algorithm>

#include "console/agent/qdx_agent.h"
#include "console/model/call_lists.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"

namespace console {

namespace {

bool hasList(int column) {
    return column >= 0 && column < kColumnCount && column != 6 && column != 7;
}

} // namespace

TContactSortList::TContactSortList(WindowList listBox, std::string_view searchType) : ListBox(listBox) {
    for (int column = 0; column < kColumnCount; ++column) {
        if (!hasList(column))
            continue;
        columns_[static_cast<size_t>(column)] = std::make_unique<TCustomSearchList>();
        columns_[static_cast<size_t>(column)]->SetSearchType(searchType);
    }
    for (TCustomSearchList* list :
         {&NumberIndex, &FirstNameKeywords, &LastNameKeywords, &DepartmentKeywords, &Keywords, &FilterList})
        list->SetSearchType(searchType);
}

TCustomSearchList* TContactSortList::ColumnList(int column) {
    return hasList(column) ? columns_[static_cast<size_t>(column)].get() : nullptr;
}

void TContactSortList::AddDisplayObject(TDisplayObject* line) {
    AddDisplayObjects({line});
}

void TContactSortList::AddDisplayObjects(const std::vector<TDisplayObject*>& lines) {
    std::vector<TCustomSearchValue> own, numbers;
    own.reserve(lines.size());
    numbers.reserve(lines.size());
    for (TDisplayObject* line : lines) {
        own.push_back({line->PhoneRef, line});
        numbers.push_back({line->GetNumber(), line});
        line->Views.push_back(this);
    }
    AddAll(std::move(own));
    NumberIndex.AddAll(std::move(numbers));
    for (int column = 0; column < kColumnCount; ++column) {
        TCustomSearchList* list = ColumnList(column);
        if (!list)
            continue;
        std::vector<TCustomSearchValue> items;
        items.reserve(lines.size());
        for (TDisplayObject* line : lines)
            items.push_back({line->GetColumnText(column), line});
        list->AddAll(std::move(items));
    }
    // The keyword copies the lines hold go into the keyword lists they stand for.
    auto addKeywords = [](TCustomSearchList& target, const std::vector<TDisplayObject*>& from,
                          std::unique_ptr<TKeywordList> TDisplayObject::*which) {
        std::vector<TCustomSearchValue> items;
        for (TDisplayObject* line : from) {
            TKeywordList& copies = *(line->*which);
            for (int i = 0; i < copies.Count(); ++i)
                if (!copies.At(i)->Text().empty())
                    items.push_back({copies.At(i)->Text(), copies.At(i)});
        }
        target.AddAll(std::move(items));
    };
    addKeywords(FirstNameKeywords, lines, &TDisplayObject::FirstNameKeywords);
    addKeywords(LastNameKeywords, lines, &TDisplayObject::LastNameKeywords);
    addKeywords(DepartmentKeywords, lines, &TDisplayObject::DepartmentKeywords);
    addKeywords(Keywords, lines, &TDisplayObject::Keywords);
}

void TContactSortList::RemoveDisplayObject(TDisplayObject* line) {
    if (!RemoveEntryOf(*this, line->PhoneRef, line))
        return;
    std::erase(line->Views, this);
    RemoveEntryOf(NumberIndex, line->GetNumber(), line);
    for (int column = 0; column < kColumnCount; ++column)
        if (TCustomSearchList* list = ColumnList(column))
            RemoveEntryOf(*list, line->GetColumnText(column), line);
    auto removeKeywords = [](TCustomSearchList& target, TKeywordList& copies) {
        for (int i = 0; i < copies.Count(); ++i)
            RemoveEntryOf(target, copies.At(i)->Text(), copies.At(i));
    };
    removeKeywords(FirstNameKeywords, *line->FirstNameKeywords);
    removeKeywords(LastNameKeywords, *line->LastNameKeywords);
    removeKeywords(DepartmentKeywords, *line->DepartmentKeywords);
    removeKeywords(Keywords, *line->Keywords);
    RemoveEntryOf(FilterList, {}, line);
}

void TContactSortList::ClearLists() {
    for (int i = 0; i < Count(); ++i)
        std::erase(ObjectAs<TDisplayObject>(i)->Views, this);
    Clear();
    for (auto& list : columns_)
        if (list)
            list->Clear();
    for (TCustomSearchList* list :
         {&NumberIndex, &FirstNameKeywords, &LastNameKeywords, &DepartmentKeywords, &Keywords, &FilterList})
        list->Clear();
    FilterActive = false;
}

bool RemoveEntryOf(TCustomSearchList& list, std::string_view key, const TObject* obj) {
    // Equal keys lie together from the first one on; a key gone stale is found by the walk.
    for (int i = list.IndexOf(key);
         i >= 0 && i < list.Count() && list.CompareFunction()(list.Key(i), key) == 0; ++i) {
        if (list.GetObject(i) == obj) {
            list.Delete(i);
            return true;
        }
    }
    int i = list.IndexOfObject(obj);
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
    lines.Clear();
    TCustomSearchList* source = shown.View->ColumnList(shown.SortColumn);
    if (!source)
        return;
    for (int i = 0; i < source->Count(); ++i)
        lines.Add(std::make_unique<TDirectoryLine>(source->ObjectAs<TDisplayObject>(i)));
}

} // namespace console
