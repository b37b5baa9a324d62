#include "console/model/call_filters.h"

#include <random>
#include <utility>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/settings.h"

namespace console {

namespace {

TDirectoryViews* directoryViews() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_DirectoryViews.get() : nullptr;
}

TContactSortList& fullView(TDirectoryViews& views, WindowList listBox) {
    switch (listBox) {
    case WindowList::BusyLampList:
        return views.BusyLampView;
    case WindowList::InternalDirectoryListBox:
        return views.InternalView;
    default:
        return views.ExternalView;
    }
}

// Shows `view` in the list box (refilled in its sort column's order).
void show(TDirectoryViews& views, WindowList listBox, TContactSortList& view) {
    views.ShownIn(listBox).View = &view;
    views.Populate(listBox);
}

// Back to the full view, the filtered state of the view left behind cleared.
void showFullView(TDirectoryViews& views, WindowList listBox) {
    TContactSortList* current = views.ShownIn(listBox).View;
    TContactSortList& full = fullView(views, listBox);
    if (current == &full)
        return;
    current->FilterActive = false;
    current->FilterList.Clear();
    current->FilterCall = nullptr;
    show(views, listBox, full);
}

// A directory and what it logs and reads.
struct Directory {
    WindowList listBox;
    const char* name; // in the log lines
    WindowEdit firstSearchEdit;
    bool TRegistryObject::*filterOn;
};
constexpr Directory kDirectories[] = {
    {WindowList::BusyLampList, "BLF", WindowEdit::BusyLampSearch1, &TRegistryObject::BLFFilterOn},
    {WindowList::InternalDirectoryListBox, "Internal", WindowEdit::InternalSearch1,
     &TRegistryObject::INTFilterOn},
    {WindowList::ExternalNumbersList, "External", WindowEdit::ExternalSearch1, &TRegistryObject::EXTFilterOn},
};
constexpr int kSearchEdits = 6;

WindowEdit searchEdit(const Directory& d, int n) {
    return static_cast<WindowEdit>(static_cast<int>(d.firstSearchEdit) + n);
}

} // namespace

// Filtered views ----------------------------------------------------------------------------

void TFilterSearchList::QuickSort(int column, int low, int high) {
    try {
        if (low < 0 || high >= Count() || low >= high)
            return;
        std::vector<std::pair<std::string, TObject*>> entries;
        entries.reserve(static_cast<size_t>(high - low + 1));
        for (int i = low; i <= high; ++i) {
            auto* line = dynamic_cast<TDisplayObject*>(GetObject(i));
            entries.emplace_back(line ? MakeKey(line->GetColumnText(column)) : Key(i), GetObject(i));
        }
        static thread_local std::minstd_rand random{std::random_device{}()};
        auto sort = [this](auto& self, std::vector<std::pair<std::string, TObject*>>& e, int lo,
                           int hi) -> void {
            while (lo < hi) {
                std::uniform_int_distribution<int> pick(lo, hi);
                const std::string pivot = e[static_cast<size_t>(pick(random))].first;
                int i = lo, j = hi;
                while (i <= j) {
                    while (CompareKeys(e[static_cast<size_t>(i)].first, pivot) < 0)
                        ++i;
                    while (CompareKeys(e[static_cast<size_t>(j)].first, pivot) > 0)
                        --j;
                    if (i <= j)
                        std::swap(e[static_cast<size_t>(i++)], e[static_cast<size_t>(j--)]);
                }
                // The smaller side recursively, the larger one in the loop.
                if (j - lo < hi - i) {
                    self(self, e, lo, j);
                    lo = i;
                } else {
                    self(self, e, i, hi);
                    hi = j;
                }
            }
        };
        sort(sort, entries, 0, static_cast<int>(entries.size()) - 1);
        for (int i = high; i >= low; --i)
            Delete(i);
        for (size_t i = 0; i < entries.size(); ++i)
            InsertEntry(low + static_cast<int>(i), std::move(entries[i].first), entries[i].second);
    } catch (const std::exception& e) {
        EXCEPTION("TFilterSearchList.QuickSort", e.what());
    }
}

TCallFilter::TCallFilter(serverlink::TQDXFilterItemDetails details, std::string_view searchType)
    : Details(std::move(details)),
      BusyLampView(std::make_unique<TContactSortList>(WindowList::BusyLampList, searchType)),
      InternalView(std::make_unique<TContactSortList>(WindowList::InternalDirectoryListBox, searchType)),
      ExternalView(std::make_unique<TContactSortList>(WindowList::ExternalNumbersList, searchType)) {}

TCallFilter::~TCallFilter() {
    Lines.Clear();
    // No list box keeps showing lines that are about to go.
    if (TDirectoryViews* views = directoryViews())
        for (const Directory& d : kDirectories)
            if (views->ShownIn(d.listBox).View == &ViewFor(d.listBox))
                showFullView(*views, d.listBox);
    for (int i = FilterObjects.Count() - 1; i >= 0; --i) {
        auto* line = static_cast<TDisplayObject*>(FilterObjects.GetObject(i));
        for (TContactSortList* view : {BusyLampView.get(), InternalView.get(), ExternalView.get()})
            view->RemoveDisplayObject(line);
        if (line->Views.empty() && line->Contact) {
            TContactDetails* contact = line->Contact;
            int at = contact->DisplayObjects.IndexOfObject(line);
            if (at >= 0)
                contact->DisplayObjects.Delete(at);
        }
    }
    FilterObjects.Clear();
}

TContactSortList& TCallFilter::ViewFor(WindowList listBox) {
    switch (listBox) {
    case WindowList::BusyLampList:
        return *BusyLampView;
    case WindowList::InternalDirectoryListBox:
        return *InternalView;
    default:
        return *ExternalView;
    }
}

void GP_ForgetFilterLine(const TDisplayObject* line) {
    TConsoleContext* context = currentConsoleContext();
    if (!context || !context->G_CallFilterList)
        return;
    for (int i = 0; i < context->G_CallFilterList->Count(); ++i)
        RemoveEntryOf(context->G_CallFilterList->At(i)->FilterObjects, line->PhoneRef, line);
}

// Routines ----------------------------------------------------------------------------------

void GP_ProcessCallFilterDisplay(TCallObject* call) {
    TConsoleContext* context = currentConsoleContext();
    TDirectoryViews* views = directoryViews();
    const TRegistryObject& settings = consoleSettings();
    if (!context || !views || !settings.DisplayCallFilterBusyLamp || !context->G_CallFilterList ||
        context->G_CallFilterList->Count() == 0)
        return;
    try {
        GP_LogFields({"GP_ProcessCallFilterDisplay", "Enter"});
        TCallFilter* filter = nullptr;
        if (call && !GP_Trim(call->FilterRef).empty())
            filter = context->G_CallFilterList->Find(call->FilterRef);
        if (filter)
            GP_LogFields({"GP_ProcessCallFilterDisplay", "Call Filter",
                          std::string("FilterItemRef:" + filter->Name()).substr(0, 68)});
        for (const Directory& d : kDirectories) {
            if (!(settings.*d.filterOn))
                continue;
            TContactSortList& target = filter ? filter->ViewFor(d.listBox) : fullView(*views, d.listBox);
            if (views->ShownIn(d.listBox).View != &target)
                show(*views, d.listBox, target);
            target.FilterCall = call;
        }
        GP_LogFields({"GP_ProcessCallFilterDisplay", "Exit"});
    } catch (const std::exception& e) {
        EXCEPTION("GP_ProcessCallFilterDisplay", e.what());
    }
}

void GP_ResetDirGroupDisplay(TCallObject* call) {
    TDirectoryViews* views = directoryViews();
    try {
        GP_LogFields({"GP_ResetDirGroupDisplay", "Enter"});
        if (views && consoleSettings().DisplayCallFilterBusyLamp)
            for (const Directory& d : kDirectories)
                if (!call || views->ShownIn(d.listBox).View->FilterCall == call)
                    showFullView(*views, d.listBox);
        GP_LogFields({"GP_ResetDirGroupDisplay", "Exit"});
    } catch (const std::exception& e) {
        EXCEPTION("GP_ResetDirGroupDisplay", e.what());
    }
}

void GP_ShowFullDirectoryViews() {
    if (TDirectoryViews* views = directoryViews())
        for (const Directory& d : kDirectories)
            showFullView(*views, d.listBox);
}

void GP_ClearEdit(WindowEdit edit) {
    if (ConsoleWindow* w = consoleWindow(); w && !w->EditText(edit).empty())
        w->ClearEdit(edit);
}

void GP_ResetSearch() {
    ConsoleWindow* w = consoleWindow();
    TDirectoryViews* views = directoryViews();
    if (!w || !views)
        return;
    try {
        for (const Directory& d : kDirectories) {
            bool searching = false;
            for (int n = 0; n < kSearchEdits; ++n)
                searching = searching || !w->EditText(searchEdit(d, n)).empty();
            TLineList& lines = consoleContext().List(d.listBox);
            if (searching) {
                GP_LogFields({"GP_ResetSearch", std::string("Clearing ") + d.name + " Search"});
                for (int n = 0; n < kSearchEdits; ++n)
                    GP_ClearEdit(searchEdit(d, n));
                TContactSortList* current = views->ShownIn(d.listBox).View;
                if (current->FilterActive) {
                    current->FilterActive = false;
                    current->FilterList.Clear();
                    views->Populate(d.listBox);
                }
            } else if (lines.View().ItemIndex() >= 0) {
                GP_LogFields({"GP_ResetSearch", std::string("Clearing ") + d.name + " Selected Item"});
                lines.View().SetItemIndex(-1);
                lines.View().SetTopIndex(0);
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_ResetSearch", e.what());
    }
}

bool GP_AlreadyInList(std::string_view text, int skipIndex, const std::vector<std::string>& strings) {
    for (size_t i = 0; i < strings.size(); ++i)
        if (static_cast<int>(i) != skipIndex && AnsiCompareText(strings[i], text) == 0)
            return true;
    return false;
}

} // namespace console
