// The handlers of the downloaded pages: directory groups and allocations, contacts and their
// numbers and items, the console's own views, hunt devices (park and voice-mail devices),
// directory regions and page messages. Each runs on the main thread, posted there by the
// runtime events thread in the order the pages were queued.
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/agent/qdx_agent.h"
#include "console/model/call_objects.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/download_lists.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "platform/text.h"
#include "serverlink/records/qdx_directory_records.h"

namespace console {

using namespace serverlink;
using E = TRuntimeEventType;

TDownloadLists::~TDownloadLists() {
    ConsoleAllocations.Clear();
    NumberIndex.Clear();
    GroupNumbers.Clear();
    Allocations.Clear();
    DefaultGroup = nullptr;
    DirectoryGroups.Clear();
    PresenceStatuses.Clear();
}

void TDownloadLists::ForgetNumber(const TPhoneDetails* number) {
    if (const int at = NumberIndex.IndexOfObject(number); at >= 0)
        NumberIndex.Delete(at);
    for (int i = GroupNumbers.Count() - 1; i >= 0; --i) {
        TDirectoryGroupNo* entry = GroupNumbers.At(i);
        if (entry->Number != number)
            continue;
        if (entry->Group)
            if (const int at = entry->Group->Numbers.IndexOfObject(entry); at >= 0)
                entry->Group->Numbers.Delete(at);
        GroupNumbers.Delete(i);
    }
}

namespace {

TConsoleContext& ctx() {
    return consoleContext();
}

TDownloadLists& lists() {
    TConsoleContext& c = ctx();
    if (!c.G_DownloadLists)
        c.G_DownloadLists = std::make_unique<TDownloadLists>();
    return *c.G_DownloadLists;
}

std::string clientReference() {
    agent::TQDXAgent* a = ctx().G_OperatorOBJ;
    return a ? a->P().ClientReference : std::string();
}

// The common shape of a page handler: the records from the last to the first, each applied and
// then freed unless `apply` kept it; on an exception the rest of the page is freed and the
// handler named in the log.
template <class R, class Apply> void walkPage(TRuntimeEventItem& event, const char* name, Apply apply) {
    auto* page = dynamic_cast<TRecordList<R>*>(event.EventData.get());
    if (page) {
        try {
            while (!page->Records.empty()) {
                std::unique_ptr<R> record = std::move(page->Records.back());
                page->Records.pop_back();
                if (record)
                    apply(record);
            }
        } catch (const std::exception& e) {
            EXCEPTION(std::string("TRuntimeEventsThread.") + name, e.what());
        }
    }
    event.EventData.reset();
}

// --- the console's own views ------------------------------------------------------------------

// Enters the lines in the view, in one fill. When the view is the one its list box shows (and no
// filtered search is on), a few new lines go into the list box at the place of the view's sort
// column; many refill it.
void addToView(TContactSortList& view, std::vector<TDisplayObject*> lines) {
    std::erase_if(lines, [&view](TDisplayObject* line) { return view.IndexOf(line->PhoneRef) >= 0; });
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (lines.empty())
        return;
    view.AddDisplayObjects(lines);
    TConsoleContext& c = ctx();
    TDirectoryViews::Shown& shown = c.G_DirectoryViews->ShownIn(view.ListBox);
    if (shown.View != &view || view.FilterActive)
        return;
    constexpr size_t kFewLines = 16;
    if (lines.size() > kFewLines) {
        c.G_DirectoryViews->Populate(view.ListBox);
        return;
    }
    TCustomSearchList* column = view.ColumnList(shown.SortColumn);
    TLineList& box = c.List(view.ListBox);
    for (TDisplayObject* line : lines) {
        const int at = column ? column->IndexOfObject(line) : -1;
        if (at < 0 || at > box.Count())
            box.Add(std::make_unique<TDirectoryLine>(line));
        else
            box.Insert(at, std::make_unique<TDirectoryLine>(line));
    }
}

void removeFromView(TContactSortList& view, TDisplayObject* line) {
    if (view.IndexOf(line->PhoneRef) < 0)
        return;
    view.RemoveDisplayObject(line);
    TLineList& box = ctx().List(view.ListBox);
    if (const int at = IndexOfDirectoryLine(box, line); at >= 0)
        box.Delete(at);
}

struct TPlacement {
    TPhoneDetails* Number;
    bool BusyLamp;
};

// The numbers' lines (made when a number has none) into the console's own views, one fill per
// view.
void placeNumbers(const std::vector<TPlacement>& numbers) {
    TConsoleContext& c = ctx();
    if (!c.G_DirectoryViews || numbers.empty())
        return;
    TDirectoryViews& views = *c.G_DirectoryViews;
    std::vector<TDisplayObject*> busyLamps, internals, externals;
    for (const TPlacement& p : numbers) {
        TContactDetails* contact = p.Number->Contact;
        if (!contact)
            continue;
        const bool internal = p.Number->IsInternal();
        TDisplayObject* line = contact->DisplayObjects.Find(p.Number->PhoneRef);
        const bool made = line == nullptr;
        if (made)
            line = contact->AddNumberDisplay(*p.Number, p.BusyLamp && internal);
        if (!p.BusyLamp && line->Monitored && !made)
            removeFromView(views.BusyLampView, line);
        if (p.BusyLamp && internal)
            busyLamps.push_back(line);
        (internal ? internals : externals).push_back(line);
    }
    addToView(views.BusyLampView, std::move(busyLamps));
    addToView(views.InternalView, std::move(internals));
    addToView(views.ExternalView, std::move(externals));
    if (ConsoleWindow* w = consoleServices().window)
        w->ProgressStepBy(w->Progress().step * static_cast<int>(numbers.size()));
}

} // namespace

void PlaceNumberInViews(bool busyLamp, TPhoneDetails& number, TDirectoryGroupNo* /*entry*/) {
    placeNumbers({{&number, busyLamp}});
}

namespace {

// --- directory groups and allocations ---------------------------------------------------------

void ProcessPageGroup(const TQDXDirectoryGroupDetails& r) {
    TConsoleContext& c = ctx();
    TPageLocation* location = c.G_RegionList->Find(r.GroupLocation);
    TPageGroup* group = c.G_PageGroupList->Find(r.GroupReference);
    if (!group) {
        auto made = std::make_unique<TPageGroup>();
        made->GroupRef = r.GroupReference;
        group = made.get();
        c.G_PageGroupList->Add(r.GroupReference, std::move(made));
    }
    group->Name = r.GroupName;
    group->Description = r.Description;
    group->SetLocation(location); // leaves the old location's list, joins the new one's
}

void ProcessDirGroup(TRuntimeEventItem& event) {
    walkPage<TQDXDirectoryGroupDetails>(event, "ProcessDirGroup", [](auto& r) {
        if (platform::equalsIgnoreCase(r->GroupType, "PAGE")) {
            ProcessPageGroup(*r);
            return;
        }
        TDownloadLists& l = lists();
        TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference);
        if (!group) {
            auto made = std::make_unique<TDirectoryGroup>();
            made->Reference = r->GroupReference;
            group = made.get();
            l.DirectoryGroups.Add(r->GroupReference, std::move(made));
        }
        group->Name = r->GroupName;
        group->Description = r->Description;
        if (platform::equalsIgnoreCase(group->Name, "Default"))
            l.DefaultGroup = group;
    });
}

void ProcessDirGroupNo(TRuntimeEventItem& event) {
    walkPage<TQDXDirectoryGroupNumber>(event, "ProcessDirGroupNo", [](auto& r) {
        TDownloadLists& l = lists();
        TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference);
        const int at = l.NumberIndex.IndexOf(r->NumberReference);
        auto* number = at < 0 ? nullptr : static_cast<TPhoneDetails*>(l.NumberIndex.GetObject(at));
        if (!group || !number)
            return; // not kept for later: a re-read brings it
        TDirectoryGroupNo* entry = l.GroupNumbers.Find(r->GroupNumberReference);
        if (!entry) {
            auto made = std::make_unique<TDirectoryGroupNo>();
            made->EntryRef = r->GroupNumberReference;
            entry = made.get();
            l.GroupNumbers.Add(entry->EntryRef, std::move(made));
        } else if (entry->Group && entry->Group != group) {
            if (const int old = entry->Group->Numbers.IndexOfObject(entry); old >= 0)
                entry->Group->Numbers.Delete(old);
        }
        entry->Group = group;
        entry->Number = number;
        entry->BusyLamp = platform::upperCase(r->BusyLampFlag) == "Y";
        if (group->Numbers.IndexOf(entry->EntryRef) < 0)
            group->Numbers.Add(entry->EntryRef, entry);
        for (int i = 0; i < group->Allocations.Count(); ++i) {
            auto* alloc = static_cast<TDirectoryGroupAlloc*>(group->Allocations.GetObject(i));
            if (alloc->Kind == kConsoleAllocation)
                PlaceNumberInViews(entry->BusyLamp, *number, entry);
            // Call-filter allocations place the number in the filter's views (not kept here).
        }
    });
}

void setupProgress(const char* text) {
    ConsoleWindow* w = consoleServices().window;
    if (!w)
        return;
    const std::string shown = w->StatusPanelText(2);
    if (shown != kCreatingZarazeriContacts && shown != kCreatingCallContacts)
        return;
    if (shown != text)
        w->SetStatusPanelText(2, text);
    ProgressBarState p = w->Progress();
    p.minimum = 0;
    p.maximum = ctx().G_ConfigurationDownload ? ctx().G_ConfigurationDownload->DirGroupNumberTotal : 0;
    p.position = 0;
    p.step = 1;
    w->SetProgress(p);
}

void DoDirGroupAllocProcessing(std::unique_ptr<TQDXDirectoryGroupAllocation> r, const char* text) {
    TConsoleContext& c = ctx();
    TDownloadLists& l = lists();
    setupProgress(text);
    const bool console = r->AllocationType == kConsoleAllocation;
    const bool ours = console && r->AllocatedItemReference == clientReference();
    if (TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference)) {
        if (!l.Allocations.Find(r->AllocationReference) && (!console || ours)) {
            auto made = std::make_unique<TDirectoryGroupAlloc>();
            made->Reference = r->AllocationReference;
            made->Group = group;
            made->Kind = r->AllocationType;
            made->Target = r->AllocatedItemReference;
            TDirectoryGroupAlloc* alloc = made.get();
            l.Allocations.Add(alloc->Reference, std::move(made));
            group->Allocations.Add(alloc->Reference, alloc);
            if (console) {
                l.ConsoleAllocations.Add(alloc->Reference, alloc);
                std::vector<TPlacement> numbers;
                numbers.reserve(static_cast<size_t>(group->Numbers.Count()));
                for (int i = 0; i < group->Numbers.Count(); ++i) {
                    auto* entry = static_cast<TDirectoryGroupNo*>(group->Numbers.GetObject(i));
                    numbers.push_back({entry->Number, entry->BusyLamp});
                }
                placeNumbers(numbers);
            }
            // A call-filter allocation fills the filter's views (the filters are not kept here).
        }
    } else if (TPageGroup* page = c.G_PageGroupList->Find(r->GroupReference); page && ours) {
        if (c.G_ConsolePageGroupList->IndexOf(page->GroupRef) < 0)
            c.G_ConsolePageGroupList->Add(page->GroupRef, page);
    }
    if (ConsoleWindow* w = consoleServices().window) {
        ProgressBarState p = w->Progress();
        p.position = p.maximum;
        w->SetProgress(p);
    }
}

// The first allocation of the wanted kind, taken from the page; console allocations of other
// consoles are freed on the way.
std::unique_ptr<TQDXDirectoryGroupAllocation>
GetAllocObject(std::vector<std::unique_ptr<TQDXDirectoryGroupAllocation>>& records, bool console) {
    const std::string own = clientReference();
    for (size_t i = 0; i < records.size();) {
        const bool isConsole = records[i]->AllocationType == kConsoleAllocation;
        if (isConsole && records[i]->AllocatedItemReference != own) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (isConsole == console) {
            std::unique_ptr<TQDXDirectoryGroupAllocation> r = std::move(records[i]);
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            return r;
        }
        ++i;
    }
    return nullptr;
}

void ProcessDirGroupAllocs(TRuntimeEventItem& event) {
    auto* page = dynamic_cast<TRecordList<TQDXDirectoryGroupAllocation>*>(event.EventData.get());
    try {
        if (page) {
            while (auto r = GetAllocObject(page->Records, true))
                DoDirGroupAllocProcessing(std::move(r), kCreatingZarazeriContacts);
            while (auto r = GetAllocObject(page->Records, false))
                DoDirGroupAllocProcessing(std::move(r), kCreatingCallContacts);
        }
    } catch (const std::exception& e) {
        EXCEPTION("TRuntimeEventsThread.ProcessDirGroupAllocs", e.what());
    }
    event.EventData.reset();
}

// --- contacts and numbers ---------------------------------------------------------------------

int32_t numberType(const std::string& name) {
    for (int32_t type = 1; type <= 7; ++type)
        if (platform::equalsIgnoreCase(name, NumberTypeName(type)))
            return type;
    return 0;
}

void ProcessContactDetails(TRuntimeEventItem& event) {
    walkPage<TQDXContactDetails>(event, "ProcessContactDetails", [](auto& r) {
        TContactList& contacts = *ctx().G_ContactList;
        if (contacts.FindContact(r->ContactReference))
            return;
        auto made = std::make_unique<TContactDetails>(&contacts);
        made->ContactRef = r->ContactReference;
        made->Type = r->ContactType;
        contacts.AddContact(std::move(made));
    });
}

void ProcessContactNumbers(TRuntimeEventItem& event) {
    // The page's external numbers go into their view together, after the walk.
    std::vector<TPlacement> externals;
    walkPage<TQDXContactNumber>(event, "ProcessContactNumbers", [&externals](auto& r) {
        TContactList& contacts = *ctx().G_ContactList;
        TContactDetails* contact = contacts.FindContact(r->ContactReference);
        if (!contact)
            return; // a later re-read brings it
        if (contact->Phones.Find(r->NumberReference)) {
            contacts.UpdateContactNumber(contact, r->NumberReference, -1, "", r->DeviceNumber);
            return;
        }
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = r->NumberReference;
        phone->Type = numberType(r->DeviceType);
        phone->SetNumber(r->DeviceNumber);
        phone->NumberText = r->DeviceNumber;
        TPhoneDetails* number = phone.get();
        contacts.AddContactNumber(contact, std::move(phone), -1);
        if (!contact->Phones.Find(r->NumberReference))
            return;
        lists().NumberIndex.Add(number->PhoneRef, number);
        if (!number->IsInternal())
            externals.push_back({number, false});
    });
    placeNumbers(externals);
}

void ProcessContactProperties(TRuntimeEventItem& event) {
    TContactDetails* contact = nullptr;
    walkPage<TContactItem>(event, "ProcessContactProperties", [&contact](auto& r) {
        TContactList& contacts = *ctx().G_ContactList;
        if (!contact || contact->ContactRef != r->ContactReference)
            contact = contacts.FindContact(r->ContactReference);
        if (contact)
            contacts.ApplyContactItem(contact, r->PropertyReference, r->Sequence, r->PropertyData,
                                      r->ItemReference);
    });
}

void ProcessContactPropertyDetails(TRuntimeEventItem& event) {
    walkPage<serverlink::TContactProperty>(event, "ProcessContactPropertyDetails", [](auto& r) {
        TContactPropertiesList& properties = *ctx().G_ContactPropertiesList;
        if (properties.Find(r->PropertyReference))
            return;
        auto made = std::make_unique<console::TContactProperty>();
        made->PropertyRef = r->PropertyReference;
        made->Name = r->PropertyName;
        made->Size = r->PropertySize;
        made->KeywordSearch = r->KeywordSearch;
        made->Permanent = r->Permanent;
        properties.Add(made->PropertyRef, std::move(made));
    });
}

// --- hunt devices, regions, page messages -----------------------------------------------------

void ProcessParkDevices(const TQDXHuntDeviceDetails& r) {
    TConsoleContext& c = ctx();
    TParkDevice* park = c.G_ParkDeviceList->Find(r.DeviceName);
    if (!park) {
        TInternalDevice* device =
            c.G_InternalDeviceList ? c.G_InternalDeviceList->Find(r.DeviceName) : nullptr;
        if (!device)
            return;
        park = c.G_ParkDeviceList->AddOwned(std::make_unique<TParkDevice>(device));
        device->ParkDevice = park;
    }
    TInternalDevice* device = park->Device;
    if (!device)
        return;
    const std::string old = device->ResourceGroupRef;
    device->ResourceGroupRef = r.ResourceGroupReference;
    if (!old.empty() && old != r.ResourceGroupReference)
        if (TQDXResourceGroup* group = c.G_ResourceGroupList->Find(old))
            group->ParkDevices.RemoveDevice(park);
    if (old.empty() && r.ResourceGroupReference.empty())
        return;
    JoinResourceGroup(*park, r.ResourceGroupReference);
}

void ProcessVoiceMailDevices(const TQDXHuntDeviceDetails& r) {
    TConsoleContext& c = ctx();
    if (!c.G_InternalDeviceList)
        return;
    TInternalDevice* device = c.G_InternalDeviceList->Find(r.DeviceName);
    if (!device) {
        auto made = std::make_unique<TInternalDevice>();
        made->DeviceNumber = r.DeviceName;
        device = made.get();
        c.G_InternalDeviceList->Add(r.DeviceName, std::move(made));
    }
    device->VoiceMailDevice = true;
    device->ResourceGroupRef = r.ResourceGroupReference;
}

TCallObject* selectedCall() {
    TConsoleContext& c = ctx();
    for (WindowList which : {WindowList::CurrentCallList, WindowList::HoldQueueList, WindowList::CallList}) {
        TLineList& list = c.List(which);
        const TListViewState& view = list.View();
        if (!view.Focused())
            continue;
        const int at = view.ItemIndex();
        if (at < 0 || at >= list.Count())
            continue;
        if (auto* line = dynamic_cast<TBaseCallDisplayObject*>(list.Line(at)))
            return line->Call;
    }
    return nullptr;
}

void RefreshParkDevicesListbox() {
    try {
        const TRegistryObject& s = consoleSettings();
        if (!s.AllowCallParking)
            return;
        if (!s.OnlyShowCallRelatedParkDevices)
            PopulateParkDeviceList(*ctx().G_ParkDeviceList);
        else if (TCallObject* call = selectedCall())
            GP_ProcessCallParkDisplay(call);
    } catch (const std::exception& e) {
        EXCEPTION("RefreshParkDevicesListbox", e.what());
    }
}

void ProcessHuntDevices(TRuntimeEventItem& event) {
    walkPage<TQDXHuntDeviceDetails>(event, "ProcessHuntDevices", [](auto& r) {
        switch (r->DeviceType) {
        case 5: {
            TDownloadLists& l = lists();
            if (l.Kind5Devices.IndexOf(r->DeviceName) < 0) {
                auto kept = std::make_unique<THuntDeviceRecord>();
                kept->Record = std::move(*r);
                const std::string key = kept->Record.DeviceName;
                l.Kind5Devices.Add(key, std::move(kept));
            }
            break;
        }
        case 6:
            try {
                ProcessParkDevices(*r);
            } catch (const std::exception& e) {
                EXCEPTION("ProcessParkDevices", e.what());
            }
            break;
        case 7:
            try {
                ProcessVoiceMailDevices(*r);
            } catch (const std::exception& e) {
                EXCEPTION("ProcessVoiceMailDevices", e.what());
            }
            break;
        default:
            break;
        }
    });
    RefreshParkDevicesListbox();
}

void ProcessDirRegions(TRuntimeEventItem& event) {
    walkPage<TDirectoryRegion>(event, "ProcessDirRegions", [](auto& r) {
        TRegionList& regions = *ctx().G_RegionList;
        TPageLocation* location = regions.Find(r->RegionReference);
        if (!location) {
            auto made = std::make_unique<TPageLocation>();
            made->RegionRef = r->RegionReference;
            location = made.get();
            regions.Add(r->RegionReference, std::move(made));
        }
        location->RegionName = r->RegionName;
    });
}

// Adds or moves an object of a display-order list to its sequence.
template <class Item>
Item* placeInOrder(TDisplayOrderList<Item>& list, const std::string& ref, int32_t sequence,
                   const std::function<std::unique_ptr<Item>()>& make) {
    const int at = list.IndexOf(ref);
    if (at < 0) {
        std::unique_ptr<Item> made = make();
        Item* item = made.get();
        item->DisplaySequence = sequence;
        list.AddItem(ref, sequence, std::move(made));
        return item;
    }
    Item* item = list.At(at);
    if (item->DisplaySequence != sequence) {
        std::unique_ptr<Item> taken = list.TakeItem(at);
        taken->DisplaySequence = sequence;
        list.AddItem(ref, sequence, std::move(taken));
    }
    return item;
}

void ProcessPageMessageHeaders(TRuntimeEventItem& event) {
    walkPage<TMessageGroup>(event, "ProcessPageMessageHeaders", [](auto& r) {
        if (r->Category != "REQ")
            return;
        TPageMessage* m =
            placeInOrder<TPageMessage>(*ctx().G_PageMessageList, r->GroupReference, r->DisplaySequence, [&r] {
                auto made = std::make_unique<TPageMessage>();
                made->MessageRef = r->GroupReference;
                return made;
            });
        m->Description = r->Description;
        m->Category = r->Category;
        m->Type = r->Type;
        m->Timeout = r->Timeout;
        m->DisplayName = r->DisplayName;
        m->AutoOpen = r->AutoOpen == "Y";
    });
}

void ProcessPageMessageItems(TRuntimeEventItem& event) {
    walkPage<TMessageGroupItem>(event, "ProcessPageMessageItems", [](auto& r) {
        TPageMessage* m = ctx().G_PageMessageList->Find(r->GroupReference);
        if (!m)
            return;
        TPageMessageItem* item =
            placeInOrder<TPageMessageItem>(m->Items, r->ItemReference, r->DisplaySequence, [&r] {
                auto made = std::make_unique<TPageMessageItem>();
                made->ItemRef = r->ItemReference;
                return made;
            });
        item->Message = m;
        item->Priority = r->Priority;
        item->DisplayName = r->DisplayName;
        item->DefaultContent = r->DefaultContent;
        item->FreeText = r->FreeText == "Y";
    });
}

// --- presence ---------------------------------------------------------------------------------

void ProcessPresenceStatus(TRuntimeEventItem& event) {
    walkPage<TPresenceStatus>(event, "ProcessPresenceStatus", [](auto& r) {
        TDisplayOrderList<TDSKPresenceStatus>& statuses = lists().PresenceStatuses;
        TDSKPresenceStatus* status = statuses.Find(r->StatusReference);
        const bool made = status == nullptr;
        std::unique_ptr<TDSKPresenceStatus> fresh;
        if (made) {
            fresh = std::make_unique<TDSKPresenceStatus>();
            fresh->StatusRef = r->StatusReference;
            status = fresh.get();
        }
        status->DisplayName = r->DisplayName;
        status->Sequence = r->DisplaySequence;
        status->Priority = r->Priority;
        // An existing status keeps its place.
        if (made)
            statuses.AddItem(status->StatusRef, status->Sequence, std::move(fresh));
    });
}

} // namespace

void InstallDownloadHandlers(TRuntimeEventsThread& thread, TConfigurationDownload& download) {
    thread.SetHandler(E::retDirGroup, ProcessDirGroup);
    thread.SetHandler(E::retDirGroupNo, ProcessDirGroupNo);
    thread.SetHandler(E::retDirGroupAlloc, ProcessDirGroupAllocs);
    thread.SetHandler(E::retContactDetails, ProcessContactDetails);
    thread.SetHandler(E::retContactNumbers, ProcessContactNumbers);
    thread.SetHandler(E::retContactItemDetails, ProcessContactProperties);
    thread.SetHandler(E::retContactPropertyDetails, ProcessContactPropertyDetails);
    thread.SetHandler(E::retParkDevices, ProcessHuntDevices);
    thread.SetHandler(E::retDirRegionDetails, ProcessDirRegions);
    thread.SetHandler(E::retPresenceStatus, ProcessPresenceStatus);
    thread.SetHandler(E::retPageMessageHdrDetails, ProcessPageMessageHeaders);
    thread.SetHandler(E::retPageMessageItmDetails, ProcessPageMessageItems);
    thread.SetHandler(E::retExtStatusPanel,
                      [&download](TRuntimeEventItem&) { download.ProcessExtStatusPanel(); });
    thread.SetHandler(E::retDownLoadCompleteStatusPanel,
                      [&download](TRuntimeEventItem&) { download.ProcessDownloadCompleteStatusPanel(); });
    thread.SetHandler(E::retStatusPanelRemoveStatus,
                      [&download](TRuntimeEventItem&) { download.ProcessStatusPanelRemoveStatus(); });
}

} // namespace console
