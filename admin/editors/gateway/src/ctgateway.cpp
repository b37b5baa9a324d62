/*
 * Opens the gateway editor and moves its site-wide settings between the loaded graph and the
 * fields of the form. FormInitialise loads the graph, then ShowGeneralProperties copies the stored
 * defaults into the fields and clears the pending flags of those pages. Each Update method checks
 * what was typed, sets FocusControl when it refuses, and on success writes to the graph in memory
 * and marks it modified. OK checks the break hours overflow, asks about changes still pending and
 * wants a default queue before it hands over to the frame. Save is where the graph goes to the SQL
 * master.
 */
#include "admin/gateway/ctgateway.h"

#include <algorithm>
#include <cstdlib>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/sql/sql_layer.h"
#include "admin/sql/status_texts.h"
#include "admin/tables/environment_records.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// Spells the PropertyName and PropertyUnique that UpdateGeneral gives a new property, joined
// without a separator. A change to either of those values has to be made here too.
constexpr const char* kGatewayTopicKey = "Topic URLTOPIC";

// The hours are widened to 64 bits before the multiplication, because from 597 hours on the
// product no longer fits 32 bits. 0 hours, 1 minute and 30 seconds give 90000.
int64_t gatewayMilliseconds(int hours, int minutes, int seconds) {
    return int64_t(hours) * 3600000 + int64_t(minutes) * 60000 + int64_t(seconds) * 1000;
}

// The reverse of gatewayMilliseconds for showing a stored time: 3725000 ms gives 1 hour, 2 minutes
// and 5 seconds. A negative time shows as zero and a part of a second is dropped. Hours above
// maxHours are cut to it while minutes and seconds keep their values, so 25 hours show as 23.
void gatewaySplitTime(int32_t ms, int& hours, int& minutes, int& seconds, int maxHours = 23) {
    ms = std::max(ms, 0);
    hours = std::min(ms / 3600000, maxHours);
    minutes = ms / 60000 % 60;
    seconds = ms / 1000 % 60;
}

// Refuses with the text and names the control to focus.
// Where the site's defaults are set, for a refusal that names one of them.
constexpr const char* kDefaultSettingsPlace = "\n\rIt is set on General > Default Settings.";

// The result is false in every case, so a check can refuse with a single return statement. The
// control's name is set before the box is shown.
bool gatewayRefuse(std::string& focus, const char* control, const std::string& text) {
    focus = control;
    inform(text);
    return false;
}

} // namespace

// Returns false when the opening fails, with no field filled. The steps after Open read the graph
// and so cannot run before it.
bool TCTGatewayEditor::FormInitialise() {
    TEditorOpening opening;
    opening.Title = "Vel Plexa Gateway Configuration";
    opening.Load = [this](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
        // The load reports into the frame's own graph and status. When RunLoadInfo is set it is
        // handed the loader in place of the plain Start call, and it must have completed the load
        // by the time it returns.
        TGatewayLoadInfo info(context_);
        info.SetLoadDetails(&graph, &status, "CTGATEWAY", &master);
        if (RunLoadInfo)
            RunLoadInfo(info);
        else
            info.Start();
        // A load that ended early leaves a partly filled graph, so it is turned into a cancelled
        // status whatever the status was before.
        if (!info.Completed())
            status = kStatusLoadCancelled;
    };
    // The save rewrites only the queues this editor lists as changed.
    context_.ChangedQueuesOnly = true;
    // Queues listed by an earlier session in the same context would otherwise be taken as changed
    // in this one.
    context_.ChangedQueues.clear();
    if (!Open(opening))
        return false;
    // Must come before ShowGeneralProperties, which accepts a stored default queue only when it
    // finds it among these choices.
    fillDefaultChoices();
    ShowGeneralProperties();
    FillResourceGroupList();
    GroupPending = DevicesPending = DefaultGroupPending = HuntGroupPending = false;
    NewDDI = DDIEdited = NewCLI = CLIEdited = false;
    return true;
}

bool TCTGatewayEditor::DeviceNumbers() const {
    return Registry() != nullptr && Registry()->DeviceConfiguration == "Device Numbers";
}

// Sorts the queues into the two default lists by trimmed type: INTRQ goes to the data list, CALLQ
// and SRVQ go to neither, and the other types go to the main list. The pointers belong to the
// graph, so the lists hold good only while its queues do.
void TCTGatewayEditor::fillDefaultChoices() {
    DefaultQueueChoices.clear();
    DefaultDataQueueChoices.clear();
    for (const auto& queue : Graph()->Queues) {
        TQDXQueueDetails* q = queue.get();
        const std::string type = trimmed(q->QueueType);
        if (type != "CALLQ" && type != "SRVQ" && type != "INTRQ")
            DefaultQueueChoices.push_back(q);
        else if (type == "INTRQ")
            DefaultDataQueueChoices.push_back(q);
    }
}

// Fills the fields from the graph's default details, and discards what was typed and not updated.
// It also writes to the graph, see the three values set first.
void TCTGatewayEditor::ShowGeneralProperties() {
    TQDXDefaultDetails& d = Graph()->DefaultDetails;
    // These three are set to fixed values in the graph itself whenever the page is shown, so what
    // was loaded for them is replaced.
    d.Security_Level = 1;
    d.Offer_Delay = 1;
    d.Music_On_Hold = "N";
    TGatewayGeneralFields& g = General;
    gatewaySplitTime(d.Answer_Delay, g.AnswerHours, g.AnswerMinutes, g.AnswerSeconds);
    gatewaySplitTime(d.Wrapup_Time, g.WrapHours, g.WrapMinutes, g.WrapSeconds);
    gatewaySplitTime(d.Data_Answer_Delay, g.DataHours, g.DataMinutes, g.DataSeconds);
    g.ExternalAccess = d.External_Prefix;
    g.MinDigits = std::to_string(d.Min_Int_Device_Digit_Size);
    g.MaxDigits = std::to_string(d.Max_Int_Device_Digit_Size);
    g.FAC = d.FAC_Code;
    g.CMC = d.CMC_Code;
    g.TopicURL = Graph()->GeneralProperties.GetValue(kGatewayTopicKey);
    // The default stays unchosen when the stored type is not RQUE, the queue is gone, or its type
    // keeps it out of the choices. OK then refuses until a queue is chosen, provided there are
    // choices.
    DefaultQueue = nullptr;
    if (trimmed(d.Default_Redirection_Type) == "RQUE")
        if (TQDXQueueDetails* q = Graph()->Queues.FindByRef(d.Default_Redirection_Dest))
            if (std::find(DefaultQueueChoices.begin(), DefaultQueueChoices.end(), q) !=
                DefaultQueueChoices.end())
                DefaultQueue = q;
    DefaultDataQueue = nullptr;
    if (trimmed(d.Default_Data_Redirection_Type) == "RQUE")
        if (TQDXQueueDetails* q = Graph()->Queues.FindByRef(d.Default_Data_Redirection_Dest))
            if (std::find(DefaultDataQueueChoices.begin(), DefaultDataQueueChoices.end(), q) !=
                DefaultDataQueueChoices.end())
                DefaultDataQueue = q;
    DefaultGroupChoices.clear();
    for (int i = 0; i < Graph()->ResourceGroups.Count(); ++i)
        DefaultGroupChoices.push_back(Graph()->ResourceGroups.Items(i));
    // A stored reference that matches no group falls back to the list's own default group, which
    // can itself be null.
    DefaultGroupChoice = Graph()->ResourceGroups.ByKey(trimmed(d.Resource_Group_Unique));
    if (DefaultGroupChoice == nullptr)
        DefaultGroupChoice = Graph()->ResourceGroups.DefaultGroup;
    HuntGroupHead = d.Main_Device_Group;
    // The graph stores a type code and a reference or number, while the page works with the type's
    // text and a name. UpdateBreakHoursOverflow converts both back.
    BHDestType = DestinationCodeToType(*Graph(), trimmed(d.Default_BHDevice_Type), d.Default_BHDevice_Number);
    BHDest = ResolveDestinationName(*Graph(), d.Default_BHDevice_Type, d.Default_BHDevice_Number);
    HostServers[0] = d.Campaign_Server_Name;
    HostServers[1] = d.InboundScript_Server_Name;
    HostServers[2] = d.WebChat_Server_Name;
    HostServers[3] = d.WebCollab_Server_Name;
    HostServers[4] = d.Web_Directory_Server_Name;
    // The recall timers are read from the service queue, not from the default details, and only
    // when the site has service queue devices. Otherwise RecallTimers keeps what it held. These
    // timers may show up to 24 hours, where the delays above stop at 23.
    if (const TQDXQueueDetails* q = serviceQueue(); q != nullptr && Registry()->ServiceQueueDevices) {
        const int32_t timers[4] = {q->HoldRecallTimer, q->TransferRecallTimer, q->CamponRecallTimer,
                                   q->ParkRecallTimer};
        for (int i = 0; i < 4; ++i)
            gatewaySplitTime(timers[i], RecallTimers[i][0], RecallTimers[i][1], RecallTimers[i][2], 24);
    }
    if (Registry()->CallParkDevices)
        AssignCallParkingLocations();
    // The fields now match the graph, so none of these pages counts as changed.
    HostServersPending = RecallTimersPending = false;
    GeneralPending = DefaultGroupPending = HuntGroupPending = BHPending = false;
}

// Reads the leading number of a typed time part and brings it into 0 to maximum. With a maximum of
// 59, "75" gives 59, "-5" gives 0, "12abc" gives 12, and "abc" or an empty text gives 0. A number
// too large for long is limited by strtol and then cut to the maximum.
int TCTGatewayEditor::ClampTimeText(const std::string& text, int maximum) {
    const std::string t = trimmed(text);
    char* end = nullptr;
    const long value = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || end == t.c_str())
        return 0;
    return static_cast<int>(std::clamp<long>(value, 0, maximum));
}

// All checks come before the first write, so a refusal leaves the default details and the topic
// property as they were. Only the first failed check is reported.
bool TCTGatewayEditor::UpdateGeneral() {
    GeneralPending = false;
    const TGatewayGeneralFields& g = General;
    std::string& f = FocusControl;
    // The three times are compared in milliseconds, so 0:00:00 is refused and 0:00:01 is the
    // shortest accepted.
    if (gatewayMilliseconds(g.AnswerHours, g.AnswerMinutes, g.AnswerSeconds) < 1000)
        return gatewayRefuse(f, "AnswerDelaySecondsUpDown",
                             "CT Answer Delay should be 1 second or more,\n\rusers must be given sufficient "
                             "time to answer a call.");
    if (gatewayMilliseconds(g.DataHours, g.DataMinutes, g.DataSeconds) < 1000)
        return gatewayRefuse(f, "DataAnswerDelaySecondsUpDown",
                             "Data Answer Delay should be 1 second or more,\n\ragents must be given "
                             "sufficient time to answer a call.");
    if (gatewayMilliseconds(g.WrapHours, g.WrapMinutes, g.WrapSeconds) < 1000)
        return gatewayRefuse(f, "WrapUpSecondsUpDown", "Default Wrap Up Time should be 1 second or more.");
    const std::string minText = trimmed(g.MinDigits), maxText = trimmed(g.MaxDigits);
    if (minText.empty())
        return gatewayRefuse(
            f, "MinInternalDeviceDigitLengthEdit",
            "A numeric value must be entered for the Minimum Internal Device Number of digits.");
    if (!validDeviceNumber(minText))
        return gatewayRefuse(f, "MinInternalDeviceDigitLengthEdit",
                             "Minimum Internal Device Number Of digits must not contain non numeric "
                             "characters.\n\rPlease enter a valid number.");
    if (maxText.empty())
        return gatewayRefuse(
            f, "MaxInternalDeviceDigitLengthEdit",
            "A numeric value must be entered for the Maximum Internal Device Number of digits.");
    if (!validDeviceNumber(maxText))
        return gatewayRefuse(f, "MaxInternalDeviceDigitLengthEdit",
                             "Maximum Internal Device Number Of Digits must not contain non numeric "
                             "characters.\n\rPlease enter a valid number.");
    // Both texts have passed validDeviceNumber by now, so atoi is not given an empty text or one
    // that check refuses.
    const int minimum = std::atoi(minText.c_str()), maximum = std::atoi(maxText.c_str());
    if (minimum == 0)
        return gatewayRefuse(f, "MinInternalDeviceDigitLengthEdit",
                             "Minimum Internal Device Number of digits must be greater than zero.\n\rPlease "
                             "enter a valid number.");
    if (maximum == 0)
        return gatewayRefuse(f, "MaxInternalDeviceDigitLengthEdit",
                             "Maximum Internal Device Number of digits must be greater than zero.\n\rPlease "
                             "enter a valid number.");
    // Equal lengths have a refusal of their own, so the minimum must be strictly below the
    // maximum: 3 and 4 pass, 4 and 4 do not, nor do 5 and 4.
    if (minimum == maximum)
        return gatewayRefuse(
            f, "MinInternalDeviceDigitLengthEdit",
            "Minimum Intrernal Device Digit length cannot be equal to Maximum Internal Device "
            "Digit length.");
    if (maximum < minimum)
        return gatewayRefuse(f, "MinInternalDeviceDigitLengthEdit",
                             "Minimum Internal Device Number of Digits cannot be greater than\n\rMaximum "
                             "Internal device number of digits size.\n\rPlease enter a valid number.");
    // Whatever the edit accepts, the prefix is dialled: it must be a number.
    if (!validDeviceNumber(trimmed(g.ExternalAccess)))
        return gatewayRefuse(f, "ExternalAccessNoEdit",
                             "External number cannot contain non numeric value(s).");

    TQDXDefaultDetails& d = Graph()->DefaultDetails;
    // The sum is computed in 64 bits and stored in 32. The longest time the page shows, 23:59:59,
    // is 86399000 ms and fits well.
    d.Answer_Delay =
        static_cast<int32_t>(gatewayMilliseconds(g.AnswerHours, g.AnswerMinutes, g.AnswerSeconds));
    d.Data_Answer_Delay =
        static_cast<int32_t>(gatewayMilliseconds(g.DataHours, g.DataMinutes, g.DataSeconds));
    d.Wrapup_Time = static_cast<int32_t>(gatewayMilliseconds(g.WrapHours, g.WrapMinutes, g.WrapSeconds));
    d.External_Prefix = g.ExternalAccess.substr(0, 20);
    d.Min_Int_Device_Digit_Size = minimum;
    d.Max_Int_Device_Digit_Size = maximum;
    Log("CTGateway General Properties UpDate :  Date/Time(" + LogDateTime() + ")");
    Log("UpdateDataObject() : Answer_Delay=" + std::to_string(d.Answer_Delay) + ", DataAnswerDelay=" +
        std::to_string(d.Data_Answer_Delay) + ", Wrapup_Time=" + std::to_string(d.Wrapup_Time) +
        ", External_Prefix=" + d.External_Prefix + ", Date/Time(" + LogDateTime() + ")");
    Log("UpdateDataObject() : Min_Int_Device_Digit_Size=" + std::to_string(minimum) + ", Date/Time(" +
        LogDateTime() + ")");
    Log("UpdateDataObject() : Max_Int_Device_Digit_Size=" + std::to_string(maximum) + ", Date/Time(" +
        LogDateTime() + ")");
    // The two codes are taken over only under this setting. Without it the stored codes stay,
    // whatever the fields hold.
    if (Registry()->SuffixHashForExternalOut == "YES") {
        d.FAC_Code = trimmed(g.FAC);
        d.CMC_Code = trimmed(g.CMC);
        Log("UpdateDataObject() : FAC_Code=" + d.FAC_Code + " CMC_Code=" + d.CMC_Code + " Date/Time(" +
            LogDateTime() + ")");
    }
    const std::string url = trimmed(g.TopicURL);
    TEnvironmentPropertyList& properties = Graph()->GeneralProperties;
    // The property may not exist yet in the loaded list. The first update then adds it with its
    // type, and later ones find it by key and change only the value.
    if (properties.ByKey(TEnvironmentPropertyList::KeyOf(kGatewayTopicKey)) == nullptr) {
        auto p = std::make_unique<TEnvironmentProperty>();
        p->PropertyName = "Topic URL";
        p->PropertyUnique = "TOPIC";
        p->PropertyData = url.substr(0, 255);
        p->PropertyType = "CNSLA";
        properties.Add(std::move(p));
        Log("UpdateDataObject() : Topic URL Add=" + url + " Date/Time(" + LogDateTime() + ")");
    } else {
        properties.SetValue(kGatewayTopicKey, url);
        Log("UpdateDataObject() : Topic URL Update=" + url + " Date/Time(" + LogDateTime() + ")");
    }
    MarkModified();
    return true;
}

// Asks one question for all the pages it covers, and none when nothing is pending. No leaves the
// flags alone. Yes only clears flags and runs the abandon hooks: the graph keeps what earlier
// updates wrote to it.
int TCTGatewayEditor::ConfirmAbandonChanges() {
    const bool pending = GeneralPending || DDIEdited || CLIEdited || GroupPending || DefaultGroupPending ||
                         HuntGroupPending || PriorityPending || HostServersPending || RecallTimersPending ||
                         ParkPending[0] || ParkPending[1] || KeywordEdited || BHPending ||
                         KeywordFieldsPending || (StructurePending && StructurePending()) ||
                         (GroupsPending && GroupsPending()) || (ExternalCLIPending && ExternalCLIPending());
    if (pending && !askYes(kGatewayGeneralQuestion))
        return editor_detail::kAnswerNo;
    GeneralPending = DDIEdited = NewDDI = CLIEdited = NewCLI = GroupPending = DefaultGroupPending =
        HuntGroupPending = false;
    PriorityPending = HostServersPending = RecallTimersPending = KeywordEdited = NewKeyword = false;
    ParkPending[0] = ParkPending[1] = BHPending = false;
    KeywordFieldsPending = false;
    if (StructureAbandon)
        StructureAbandon();
    if (GroupsAbandon)
        GroupsAbandon();
    if (ExternalCLIAbandon)
        ExternalCLIAbandon();
    return editor_detail::kAnswerYes;
}

bool TCTGatewayEditor::OK() {
    FocusControl.clear();
    // The overflow is checked as it stands in the fields, before the question, so a refusal here
    // leaves the pending changes as they were.
    if (!checkBreakHoursOverflow(true))
        return false;
    if (ConfirmAbandonChanges() != editor_detail::kAnswerYes)
        return false;
    // A site with no queue fit to be the default passes, since there would be nothing to choose.
    if (!DefaultQueueChoices.empty() && DefaultQueue == nullptr)
        return gatewayRefuse(FocusControl, "DefaultQueueComboBox",
                             std::string("You must specify a default destination queue.") +
                                 kDefaultSettingsPlace);
    return TEditorFrame::OK();
}

void TCTGatewayEditor::Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
    master.SaveGatewayStaticDetails(graph, status);
}

// The routing filter of a default queue sits on the queue its QueueLink names, not on the default
// queue itself. This takes the filter of the given type off the old default's linked queue and
// puts one on the new default's. False means a new reference could not be had.
bool TCTGatewayEditor::moveDefaultQueueFilter(TQDXQueueDetails* from, TQDXQueueDetails* to,
                                              const char* type) {
    TQDXQueueList& queues = Graph()->Queues;
    if (from != nullptr)
        if (TQDXQueueDetails* linked = queues.FindByRef(from->QueueLink))
            DeleteQueueFilterByType(*linked->Filters, type);
    TQDXQueueDetails* linked = to == nullptr ? nullptr : queues.FindByRef(to->QueueLink);
    // With no linked queue, or one that already has such a filter, there is nothing to add, and
    // that counts as success. When old and new default share a linked queue the filter was deleted
    // just above, so it is made anew.
    if (linked == nullptr || FindQueueFilterByType(*linked->Filters, type) != nullptr)
        return true;
    // Both references are fetched before the filter is built, so a failure cannot leave a filter
    // without its item on the queue.
    const std::string filterRef = NewReference(3);
    if (filterRef.empty())
        return false;
    const std::string itemRef = NewReference(6);
    if (itemRef.empty())
        return false;
    auto filter = std::make_unique<TQDXQueueFilter>();
    filter->OwnerRef = linked->QueueRef;
    filter->FilterRef = filterRef;
    filter->FilterType = type;
    filter->ProcessType = std::string_view(type) == "NOQM" ? "TEL" : "INT";
    if (const TQDXReasonCodeDetails* code = Graph()->QFLReasonCodes.FindByCode(type))
        filter->FilterDesc = code->Description;
    // The item keeps a plain pointer to its filter. Moving the unique_ptr into the list later does
    // not move the filter itself, so that pointer stays good.
    auto item = std::make_unique<TQDXQueueFilterItem>(filter.get());
    item->ItemRef = itemRef;
    item->FilterRef = filterRef;
    item->FilterData = linked->QueueLocation;
    item->RouteTag = "Default destination routing";
    // When the graph has no default group, the item is added without a group reference being set
    // here.
    if (const TResourceGroup* g = Graph()->ResourceGroups.DefaultGroup)
        item->ResourceGroupRef = g->ResourceGroupRef;
    filter->Items.Add(std::move(item));
    linked->Filters->Add(std::move(filter));
    return true;
}

bool TCTGatewayEditor::UpdateDefaultQueues() {
    HourglassCursor hourglass;
    TQDXDefaultDetails& d = Graph()->DefaultDetails;
    TQDXQueueList& queues = Graph()->Queues;
    // "None" leaves the stored default as it is.
    if (DefaultQueue != nullptr) {
        // The old default is looked up through the stored reference, so this has to run before the
        // next lines overwrite it. On failure the stored default is unchanged.
        if (!moveDefaultQueueFilter(queues.FindByRef(d.Default_Redirection_Dest), DefaultQueue, "NOQM"))
            return false;
        d.Default_Redirection_Dest = DefaultQueue->QueueRef;
        d.Default_Redirection_Type = "RQUE";
    }
    if (DefaultDataQueue != nullptr) {
        if (!moveDefaultQueueFilter(queues.FindByRef(d.Default_Data_Redirection_Dest), DefaultDataQueue,
                                    "NODM"))
            return false;
        d.Default_Data_Redirection_Dest = DefaultDataQueue->QueueRef;
        d.Default_Data_Redirection_Type = "RQUE";
    }
    MarkModified();
    return true;
}

bool TCTGatewayEditor::UpdateDefaultResourceGroup() {
    DefaultGroupPending = false;
    TResourceGroup* g = DefaultGroupChoice;
    if (g == nullptr)
        return gatewayRefuse(FocusControl, "DefResourceComboBox", "You must enter a default resource group.");
    // Only these four kinds count: a group with one trunk device passes, while one holding just
    // service queue, parking or voicemail devices is refused. Entries still pending on the device
    // page are not in these lists and do not count.
    if (g->Devices.GatewayDevices.Count() + g->Devices.TrunkDevices.Count() +
            g->Devices.PreQueueDevices.Count() + g->Devices.OtherDevices.Count() ==
        0)
        return gatewayRefuse(FocusControl, "DefResourceComboBox",
                             "You must have devices assigned to this resource group before it can be used as "
                             "the default");
    Graph()->DefaultDetails.Resource_Group_Unique = g->ResourceGroupRef;
    MarkModified();
    return true;
}

// Shared by the page's own update and by OK. It reads the fields only and writes nothing but
// FocusControl.
bool TCTGatewayEditor::checkBreakHoursOverflow(bool atOK) {
    const std::string type = trimmed(BHDestType), dest = trimmed(BHDest);
    // At OK the setting may be pages away from the one shown.
    const std::string where = atOK ? kDefaultSettingsPlace : "";
    if (type.empty() || type == kDestNone)
        return gatewayRefuse(FocusControl, "DefaultForwardDestTypeCombo",
                             "Default Break Hours Overflow destination type must be selected." + where);
    // On the page a device type without a number is let through here and refused further down with
    // a text about devices. At OK this test catches it, so that the message can say where the
    // setting is.
    if ((atOK || type != kDestDevice) && (dest.empty() || dest == kDestNone))
        return gatewayRefuse(FocusControl, "DefaultForwardDestCombo",
                             "Default Break Hours Overflow destination must be selected" + where);
    // The remaining checks concern a dialled number and do not apply to destinations picked by
    // name.
    if (type != kDestDevice)
        return true;
    if (dest.empty() || dest == kDestNone)
        return gatewayRefuse(FocusControl, "DefaultForwardDestCombo", "A device must be entered.");
    if (DeviceNumbers() && !validDeviceNumber(dest))
        return gatewayRefuse(FocusControl, "DefaultForwardDestCombo",
                             "Overflow destination device number must not contain non numeric "
                             "characters.\n\rPlease enter a valid number");
    if (IsHuntGroupHeadNumber(dest, *Graph()))
        return gatewayRefuse(FocusControl, "DefaultForwardDestCombo",
                             "Queue overflow destination cannot be hunt group header.\n\rPlease enter a "
                             "different device number.");
    return true;
}

bool TCTGatewayEditor::UpdateBreakHoursOverflow() {
    FocusControl.clear();
    if (!checkBreakHoursOverflow(false))
        return false;
    TQDXDefaultDetails& d = Graph()->DefaultDetails;
    d.Default_BHDevice_Type = DestinationTypeToCode(BHDestType);
    // The name shown is turned back into the reference the graph stores, cut to 40 characters.
    d.Default_BHDevice_Number = ResolveDestinationRef(*Graph(), BHDestType, trimmed(BHDest)).substr(0, 40);
    BHPending = false;
    MarkModified();
    return true;
}

bool TCTGatewayEditor::UpdateHuntGroupHead() {
    HuntGroupPending = false;
    const std::string head = trimmed(HuntGroupHead);
    const std::string version = trimmed(Registry()->Version);
    auto refuse = [&](const char* text) { return gatewayRefuse(FocusControl, "MainDeviceGroupEdit", text); };
    // The two versions named here skip every check, so even a blank header is stored for them. The
    // third version, tested below, skips two: a device of the group's own gateway list and a queue
    // location are both accepted as its header.
    if (version != "Alcatel" && version != "VS2000") {
        const bool tarsel = version == "Tarsel";
        const TResourceGroupList& groups = Graph()->ResourceGroups;
        if (head.empty())
            return refuse("Hunt group header must not be blank.\n\rPlease enter a hunt group header");
        if (!tarsel && groups.IsGatewayDevice(head))
            return refuse("Hunt group head number must not be a device in the hunt group device list.");
        if (groups.IsTrunkDevice(head))
            return refuse("Hunt group head number must not be a trunk device.");
        if (groups.IsPreQueueDevice(head))
            return refuse("Hunt group head number must not be a Pre CT Gateway device.");
        if (groups.IsOtherDevice(head))
            return refuse("Hunt group head number must not be an Other Host PBX device.");
        if (groups.IsServiceDevice(head))
            return refuse("Hunt group head number must not be a Service Queue device.");
        if (groups.IsParkDevice(head))
            return refuse("Hunt group head number must not be a Call Parking device.");
        if (!tarsel && Graph()->Queues.FindByLocation(head) != nullptr)
            return refuse(
                "Hunt group header cannot be the same as a queue location.\n\rPlease enter a different "
                "device number.");
        if (Graph()->Agents.FindByLocation(head) != nullptr)
            return refuse(
                "Hunt group header cannot be the same as an agent location.\n\rPlease enter a different "
                "device number.");
    }
    Graph()->DefaultDetails.Main_Device_Group = head.substr(0, 40);
    MarkModified();
    return true;
}

} // namespace admin
