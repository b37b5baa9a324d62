/*
 * Turns call objects into the rows of the console's call lists. The two update routines take a
 * call and a mode that adds, refreshes or removes its row, which is found again by IPCallID. Texts
 * are picked from the call's status, data and cause; selection, focus, timers and tool buttons are
 * then adjusted to the new state of the lists. Helpers throw when the window or settings are
 * absent, and the public routines log what reaches them. The last routine moves the selection of a
 * directory list to match typed text, or hands the text on as a search request.
 */
#include "console/model/call_display.h"

#include <exception>
#include <memory>
#include <optional>

#include "console/model/call_lists.h"
#include "console/model/call_model_links.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/message_boxes.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_object.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"

namespace console {

namespace {

// Compared exactly with a call's ServiceQReason, so they must match the data and are not
// translated here.
constexpr const char* kReasonHeld = "Held";
constexpr const char* kReasonCampon = "Campon";
constexpr const char* kReasonTransfer = "Transfer";
constexpr const char* kReasonTransferBusy = "Transfer Busy";
constexpr const char* kReasonParked = "Parked";

// Throws instead of returning null, so helpers can use the result unchecked; the exception ends
// the whole update and is logged by the public routine.
ConsoleWindow& window() {
    ConsoleWindow* w = consoleServices().window;
    if (w == nullptr)
        throw std::logic_error("No console window");
    return *w;
}

// The monitored device of an extension, or none.
TInternalDevice* internalDevice(const std::string& extension) {
    const TInternalDeviceList* devices = consoleContext().G_InternalDeviceList.get();
    return devices ? devices->Find(extension) : nullptr;
}

const TRegistryObject& settings() {
    if (!consoleContext().G_Operator_Registry)
        throw std::logic_error("No settings");
    return *consoleContext().G_Operator_Registry;
}

TCallLineList& lines(WindowList list) {
    return consoleContext().CallLines(list);
}

TListViewState& view(WindowList list) {
    return consoleContext().List(list).View();
}

// Needs the window for the lookup, so text building fails with it. Strings compared with what the
// window shows must go through here too.
std::string t(std::string_view english) {
    return window().ConsoleText(english);
}

std::string bracketed(const std::string& text) {
    return "(" + text + ")";
}

// "(" first ")" when first is set, else "(" second ")" when that is set, else nothing.
std::string bracketedEither(const std::string& first, const std::string& second) {
    if (!first.empty())
        return bracketed(first);
    if (!second.empty())
        return bracketed(second);
    return {};
}

std::string spacedEither(const std::string& first, const std::string& second) {
    const std::string text = bracketedEither(first, second);
    // The leading space comes only with a bracket, so callers can append the result without
    // leaving a stray space.
    return text.empty() ? text : " " + text;
}

std::string internalOrExternal(const TCallObject& call) {
    return t(call.IsInternal() ? "Internal" : "External");
}

// Both parts must hold: a recall or hold-timeout CallData in another category is not a recall.
bool isRecall(const TCallObject& call) {
    return (call.CallData == kCallDataRecall || call.CallData == kCallDataHoldTimeout) &&
           (call.CallCategory == 3 || call.CallCategory == 1);
}

bool hasReplyType(const TCallObject& call) {
    return call.PageReply && !call.PageReply->ReplyType.empty();
}

std::string replyText(const TCallObject& call) {
    return call.PageReply ? t(call.PageReply->GetResponseText()) : std::string();
}

// Who called: the contact of the number and the page group of the call.
struct Caller {
    // Both may be set; the row code looks at the contact first and uses the page group only
    // without one.
    std::optional<CallerContact> contact;
    std::optional<std::string> pageGroup;
};

Caller findCaller(const std::string& number, const TCallObject& call) {
    Caller caller;
    if (!number.empty())
        caller.contact = FindCallerContact(number);
    if (!call.PageForGroup.empty())
        caller.pageGroup = PageGroupName(call.PageForGroup);
    return caller;
}

int queuedCallsLeft() {
    const TConsoleContext& context = consoleContext();
    // Without queues the count is 0, so missing queues do not keep the window from being
    // minimised.
    return context.G_QueuesList ? context.G_QueuesList->AllQueues().Calls.Count() : 0;
}

// Called after the row is deleted, so the counts no longer include it. minimiseOnClear is the
// call's own flag, which callers copy before the deletion.
void minimiseWhenAllGone(bool minimiseOnClear) {
    ConsoleWindow& w = window();
    if (settings().AutoMinimize && queuedCallsLeft() == 0 && lines(WindowList::HoldQueueList).Count() == 0 &&
        lines(WindowList::CurrentCallList).Count() == 0 && minimiseOnClear)
        w.MinimizeApplication();
}

TCallObject* selectedCall(WindowList list) {
    const TLineList& l = lines(list);
    const int index = l.View().ItemIndex();
    // The index is checked against the count as well, so a selection beyond the last row gives
    // null, as does a row that is not a call line.
    if (index < 0 || index >= l.Count())
        return nullptr;
    const auto* line = AsCallLine(l.Line(index));
    return line ? line->Call : nullptr;
}

void refreshFilterAndPark(TCallObject* call) {
    CallModelLinks& links = callModelLinks();
    links.ProcessCallFilterDisplay(call);
    GP_ProcessCallParkDisplay(call);
}

void selectLine(WindowList list, const TObject* line) {
    const TLineList& l = lines(list);
    const int index = l.IndexOf(line);
    // A line that is not in the list leaves the selection where it was.
    if (index >= 0)
        l.View().SetItemIndex(index);
}

bool lineIsSelected(WindowList list, const TObject* line) {
    const TLineList& l = lines(list);
    // A line lies in its list once: the selected row holds it or it is not selected.
    const int index = l.View().ItemIndex();
    return index >= 0 && index < l.Count() && l.Line(index) == line;
}

// The line's texts changed: whoever shows the list repaints it. `where` is where the line was
// found before; it is looked up again when it has moved since.
void lineChanged(WindowList list, const TObject* line, int where) {
    TLineList& l = lines(list);
    // The bounds test comes first because rows may have gone since the lookup; only when the row
    // is no longer at that place is the list searched.
    const int index = where >= 0 && where < l.Count() && l.Line(where) == line ? where : l.IndexOf(line);
    if (index >= 0)
        l.Changed(index);
}

// The recall text of a queued or current line.
std::string recallText(const TCallObject& call) {
    // The order decides the text: hold timeout, then a page reply, then a colleague who did not
    // answer. An instigation that names no colleague is shown as it came.
    if (call.CallData == kCallDataHoldTimeout)
        return t("Hold Timeout") + " " + (call.CallForName.empty() ? "" : bracketed(call.CallForName));
    const std::string instigation = GP_Trim(call.InstigationData);
    if (hasReplyType(call))
        return replyText(call) + spacedEither(call.CallForName, call.XFerToDisplayNo);
    if (std::optional<std::string> colleague = callModelLinks().ColleagueName(instigation))
        return t("No Reply") + " " + *colleague;
    return instigation;
}

// Tries colleagues before operators and falls back to the reference itself, so the reader sees
// something even for an unknown diverter.
std::string diverterName(const std::string& ref) {
    CallModelLinks& links = callModelLinks();
    if (std::optional<std::string> name = links.ColleagueName(ref))
        return *name;
    if (std::optional<std::string> name = links.OperatorName(ref))
        return *name;
    return ref;
}

std::string revertText(const TCallObject& call) {
    const std::string& revert = call.RevertStatus;
    if (revert == "Held")
        return t("Retrieved") + " " + t("From Hold ") + bracketedEither(call.CallForName, call.CallForExt);
    if (revert == "From Park")
        return t("Retrieved") + " " + t("From Park") + bracketedEither(call.CallForName, call.CallForExt);
    if (revert == "Call Reclaim")
        return t("Call Reclaim") + spacedEither(call.CallForName, call.XFerToDisplayNo);
    if (revert == "Campon")
        return t("Campon") + spacedEither(call.CallForName, call.XFerToDisplayNo);
    // A status not listed above is shown untranslated.
    return revert;
}

// A failure shown in the state column when the line has a number, else in the caller column.
void placeFailure(TCallDisplayObject& line, const std::string& text) {
    if (!line.Number.empty()) {
        line.StateText = text;
    } else {
        line.StateText.clear();
        line.CallerText = text;
    }
}

// Runs after the normal texts and overwrites them. The first match wins, so the off-hook tests
// come before the CallData ones: CTCallState 14 with FAC data puts "FAC Required" in the caller
// column and never reaches placeFailure.
void applyFailureTexts(const TCallObject& call, TCallDisplayObject& line) {
    if (call.CTCallState == 2 || call.CTCallState == 12 || call.CallStatus == kCallStatusOriginated ||
        call.CallStatus == kCallStatusDialling) {
        line.CallerText = t("Off Hook");
        line.CompanyText.clear();
        line.StateText.clear();
    } else if (call.CTCallState == 14 || call.CallStatus == kCallStatusCallToneChange) {
        line.CallerText = t(call.CallData == kCallDataFAC   ? "FAC Required"
                            : call.CallData == kCallDataCMC ? "CMC Required"
                                                            : "Off Hook");
        line.CompanyText.clear();
        line.StateText.clear();
    } else if (call.CallData == kCallDataBusy || call.CallData == kCallDataTrunksBusy) {
        placeFailure(line, t("Busy"));
        int32_t dialling = 0;
        // "Busy" is already placed and is replaced when the window's dialling record is for this
        // call. Which of the call's two ids the record is compared with depends on
        // ServerBasedCallControl.
        if (window().DiallingRecordActive(dialling) &&
            dialling == (settings().ServerBasedCallControl ? call.IPCallID : call.CTCallID))
            placeFailure(line, t("Do Not Disturb"));
    } else if (call.CallData == kCallDataInvalidDestination) {
        placeFailure(line, t("Invalid Destination"));
    } else if (call.CallData == kCallDataReorderTone) {
        placeFailure(line, t("Failed"));
    } else if (call.CallData == kCallDataFAC) {
        placeFailure(line, t(call.CallFailed ? "FAC Failure" : "FAC Required"));
    } else if (call.CallData == kCallDataCMC) {
        placeFailure(line, t(call.CallFailed ? "CMC Failure" : "CMC Required"));
    }
    // Stands outside the chain, so a paging call shows "Paging" in the state column whatever was
    // put there above.
    if (call.CallInstance == kCallInstancePaging)
        line.StateText = t("Paging");
}

// Shows the phone-on image while a current call is connected or consulting, and refreshes the
// tool buttons.
void finishUpdate(WindowList list) {
    ConsoleWindow& w = window();
    bool found = false;
    const TLineList& current = lines(WindowList::CurrentCallList);
    for (int i = 0; i < current.Count() && !found; ++i) {
        const auto* line = AsLine<TCallDisplayObject>(current.Line(i));
        found =
            line && line->Call && (line->Call->CallStatus == kCallStatusConnected || line->Call->EnquiryCall);
    }
    if ((found && !w.ImageVisible(WindowImage::OpPhoneOn)) ||
        (!found && list == WindowList::CurrentCallList)) {
        w.SetImageVisible(WindowImage::OpPhoneOn, true);
        w.SetImageVisible(WindowImage::OpPhoneOOSImage, false);
        GP_ClosePendingErrorBox();
    }
    callModelLinks().SetupToolButtonState();
}

void removeCallLine(TCallObject& call, WindowList list) {
    ConsoleWindow& w = window();
    CallModelLinks& links = callModelLinks();
    const bool minimise = call.MinimiseOnClear;
    // The deletion is the left operand on purpose: it must run for whichever list is given, while
    // the selection handling is only for current calls.
    if (GP_CLDeleteCall(list, call.IPCallID) && list == WindowList::CurrentCallList) {
        const int left = lines(list).Count();
        if (left > 0) {
            // Selects the last row that remains: with 3 left, index 2.
            view(list).SetItemIndex(left - 1);
        } else {
            w.SetStrippedNumberText("");
            // With no current call left, auto-answer is armed only if a queued or held call is
            // waiting, and not when it is already running.
            if (settings().AutoAnswerCalls && !links.AutoAnswerTimerRunning() &&
                (lines(WindowList::CallList).Count() > 0 || lines(WindowList::HoldQueueList).Count() > 0))
                links.StartAutoAnswerTimer();
        }
    }
    minimiseWhenAllGone(minimise);
    // The selection may now be on a different call, so the filter and park displays are brought in
    // line with that one; without a selected call the group display is reset.
    if (TCallObject* selected = selectedCall(list))
        refreshFilterAndPark(selected);
    else
        links.ResetDirGroupDisplay(&call);
}

// False when the routine stops without a line to show or refresh.
bool updateCallLine(TCallObject& call, int mode, WindowList list) {
    ConsoleWindow& w = window();
    const TRegistryObject& s = settings();
    CallModelLinks& links = callModelLinks();

    // A new line stays the routine's until the list takes it.
    std::unique_ptr<TCallDisplayObject> created;
    // Points at either the new row or the one found in the list, so the code below fills both
    // alike. found stays -1 for a new row.
    TCallDisplayObject* line = nullptr;
    int found = -1;
    if (mode == kDisplayAdd) {
        created = std::make_unique<TCallDisplayObject>();
        line = created.get();
        line->Link(&call);
        line->VoiceOn = call.VoiceOn;
        line->IPCallID = call.IPCallID;
        // Set when the row is added and not touched by updates: 125 seconds give 2 minutes and 5
        // seconds.
        line->QueuedMinutes = call.CallQueuedTime / 60;
        line->QueuedSeconds = call.CallQueuedTime % 60;
    } else {
        found = CLIndexOfCallID(list, call.IPCallID);
        if (found < 0) {
            GP_LogFields({"GP_UpdateCallDisplay", "No call found to update"});
            return false;
        }
        line = AsLine<TCallDisplayObject>(lines(list).Line(found));
        if (line == nullptr)
            return false;
    }

    // The whole condition chooses DDI for a call ringing out; one going to a park device or
    // voicemail keeps its CLI.
    const std::string number =
        call.Ringingout && !call.ToParkDevice && !call.ToVoiceMail ? call.DDI : call.CLI;
    line->Number = number;
    if (!s.StripDigitProcessing) {
        // Without digit stripping the shown number follows the call at each update. With it, the
        // first nonempty value is kept, taken from the window's stripped text if there is one and
        // otherwise from the full number.
        line->DisplayNumber = number;
    } else if (line->DisplayNumber.empty()) {
        const std::string stripped = w.StrippedNumberText();
        line->DisplayNumber = stripped.empty() ? number : stripped;
    }

    const Caller caller = findCaller(number, call);
    std::string nameText;
    if (caller.contact) {
        line->ContactRef = caller.contact->Ref;
        line->ContactName = caller.contact->FullName;
        // A contact without a full name shows its company in the name's place, and the company
        // column is then not filled from it, so the company does not appear twice.
        if (caller.contact->FullName.empty()) {
            nameText = caller.contact->Company + " ";
        } else {
            nameText = caller.contact->FullName + " ";
            line->CompanyText = caller.contact->Company;
        }
    } else if (caller.pageGroup) {
        nameText = *caller.pageGroup;
    }

    const bool recall = isRecall(call);
    const std::string recallShown = recall ? recallText(call) : std::string();
    const bool diverted = !call.DivertedByRef.empty();

    call.OnScreen = true;
    bool showTexts = true;
    if (call.CallStatus == kCallStatusQueued) {
        const std::string shown = w.ShownQueue();
        // A queued call gets its texts only while the window shows its own queue or all queues.
        // The status and failure texts further down are skipped for queued calls in either case.
        if (shown == t(kAllQueuesText) || shown == call.DeliveryQueueRef) {
            if (w.FormVisible(WindowForm::UnavailableForm) && !s.NoTonesWhenUnavailable)
                w.Beep();
            if (GP_Trim(call.CLI) == GP_Trim(s.UserExt)) {
                // The operator's own call waiting in a queue is never shown.
                if (created) {
                    // Drops the row before a list has seen it and takes back the OnScreen mark set
                    // above. The false result also keeps the caller from running finishUpdate.
                    created.reset();
                    call.OnScreen = false;
                }
                return false;
            }
            line->StateText = internalOrExternal(call);
            line->CallerText = nameText;
        }
        showTexts = false;
    }
    if (showTexts) {
        switch (call.CallStatus) {
        case kCallStatusAlerting:
            line->StateText = t(call.EnquiryCall ? "Calling" : "Ringing");
            break;
        case kCallStatusConnected:
            line->StateText = t("Talking");
            break;
        case kCallStatusHeld:
            line->StateText = t("Held");
            break;
        default:
            // Other statuses leave the state text as it was, for the conference and failure steps
            // below to replace.
            break;
        }
        if (!call.EnquiryCall) {
            // One reason is shown, in this order of weight: a call that is both a recall and
            // diverted shows the recall text. An enquiry call gets no new reason.
            if (recall)
                line->ReasonText = recallShown;
            else if (diverted)
                line->ReasonText = t("Diverted") + " " + bracketed(diverterName(call.DivertedByRef));
            else if (!call.RevertStatus.empty())
                line->ReasonText = revertText(call);
        }
        line->CallerText = internalOrExternal(call) + " " + nameText;
        // Comes after the ordinary texts because it replaces them: the controller's row stands for
        // the conference and carries the operator's own extension, not a caller's number.
        if (call.ConferenceController) {
            line->StateText = t("Conference Controller");
            line->CallerText.clear();
            line->CompanyText.clear();
            line->Number = s.UserExt;
        } else if (call.ConferenceParty) {
            line->StateText = t("Conference");
        }
        applyFailureTexts(call, *line);
    }

    // The list takes ownership here, leaving created empty. line is still used below to select and
    // compare the row, so it must not be deleted in between.
    if (created)
        GP_CLAddNewCall(list, std::move(created));
    else
        lineChanged(list, line, found);

    if (call.CallStatus == kCallStatusQueued) {
        // The running check keeps a stream of queue updates from starting the timer again and
        // again and so putting off the answer.
        if (s.AutoAnswerCalls && !links.AutoAnswerTimerRunning() &&
            lines(WindowList::CurrentCallList).Count() == 0)
            links.StartAutoAnswerTimer();
    } else {
        // The first row of a list, or an enquiry call, takes focus and selection. Other rows leave
        // the operator's selection alone.
        if (lines(list).Count() == 1 || call.EnquiryCall) {
            view(list).SetFocus();
            selectLine(list, line);
        }
        if (list == WindowList::CurrentCallList) {
            // With two current calls, the one that reports being connected becomes the selected
            // one, even if the other was selected before.
            if (lines(list).Count() == 2 && call.CallStatus == kCallStatusConnected) {
                view(list).SetFocus();
                selectLine(list, line);
            }
            // An update to a current call means the operator is occupied, so pending auto-answer
            // is called off.
            if (links.AutoAnswerTimerRunning())
                links.StopAutoAnswerTimer();
            if (!links.RingTimerMarkedRunning()) {
                links.StopRingTimer();
                w.StopSound();
                links.StartRingTimer();
            }
        }
    }
    // Only a new row that is both selected and in the focused list refreshes these displays, as
    // they describe the selected call.
    if (mode == kDisplayAdd && view(list).Focused() && lineIsSelected(list, line))
        refreshFilterAndPark(&call);
    return true;
}

// The held text of a recall; empty for reasons that have none.
std::string heldRecallText(const TCallObject& call) {
    // Gives the state text of a reverted held call. The hold timeout is tested before the reply,
    // so a call with both shows "Hold Timeout".
    const std::string& reason = call.ServiceQReason;
    if (call.CallData == kCallDataHoldTimeout || reason == kReasonHeld)
        return t("Hold Timeout") + " " + bracketedEither(call.CallForName, call.CallForExt);
    if (hasReplyType(call)) {
        std::string text = replyText(call);
        const std::string& type = call.PageReply->ReplyType;
        // For these three reply types a cause of 15 or 10 replaces the reply's own text: type
        // "NOW" with cause 10 for Ann gives "Page Timeout (Ann)". Other types keep the reply text
        // whatever the cause.
        if (type == "VMAIL" || type == "CAMPON" || type == "NOW") {
            if (call.CallCause == 15)
                text = t("Error sending call");
            else if (call.CallCause == 10)
                text = t("Page Timeout");
        }
        return text + spacedEither(call.CallForName, call.XFerToDisplayNo);
    }
    if (reason == kReasonCampon)
        return t(call.UserDisplayCampon ? "Campon" : "Campon Timeout") + " " +
               bracketedEither(call.CallForName, call.XFerToDisplayNo);
    if (reason == kReasonTransfer || reason == kReasonTransferBusy) {
        // Unlisted causes count as no reply. With cause 3, no name and transfer number 2105 the
        // result is "Busy (2105)".
        const char* cause = call.CallCause == 3    ? "Busy"
                            : call.CallCause == 15 ? "Invalid Destination"
                            : call.CallCause == 39 ? "FAC Failure"
                            : call.CallCause == 40 ? "CMC Failure"
                                                   : "No Reply";
        return t(cause) + " " + bracketedEither(call.CallForName, call.XFerToDisplayNo);
    }
    if (reason == kReasonParked)
        return t("Park Timeout") + " " + bracketedEither(call.CallForName, call.CallForExt);
    return {};
}

// Decides whether an add or update touches the held list at all. A Campon call qualifies by its
// reason only with UserDisplayCampon; a Transfer or Parked one needs the paging instance or recall
// data.
bool getsHeldLine(const TCallObject& call) {
    return call.ServiceQReason == kReasonHeld || call.CallInstance == kCallInstancePaging ||
           call.CallData == kCallDataRecall || call.CallData == kCallDataHoldTimeout ||
           (call.ServiceQReason == kReasonCampon && call.UserDisplayCampon);
}

// Chooses the number whose device the row follows: the extension the call was for after hold or
// park, the transfer target after a transfer or campon. A page reply supplies one only for a
// recall.
std::string heldExtension(const TCallObject& call, bool recall) {
    const std::string& reason = call.ServiceQReason;
    if (call.CallData == kCallDataHoldTimeout || reason == kReasonHeld || reason == kReasonParked)
        return call.CallForExt;
    if (reason == kReasonCampon || reason == kReasonTransfer || reason == kReasonTransferBusy)
        return call.XFerToDisplayNo;
    if (recall && hasReplyType(call))
        return call.PageForExt;
    return {};
}

void removeHeldLine(TCallObject& call) {
    CallModelLinks& links = callModelLinks();
    // Cleared first, because auto-answer picks held calls by this flag and this one is leaving the
    // list.
    call.Recall = false;
    const bool minimise = call.MinimiseOnClear;
    GP_HLDeleteCall(WindowList::HoldQueueList, call.IPCallID);
    links.SetupToolButtonState();
    minimiseWhenAllGone(minimise);
    // Unlike removal from the other lists, the displays are touched only when the held list has
    // the focus, so they are not pulled away from a call selected elsewhere.
    if (view(WindowList::HoldQueueList).Focused()) {
        if (TCallObject* selected = selectedCall(WindowList::HoldQueueList))
            refreshFilterAndPark(selected);
        else
            links.ResetDirGroupDisplay(&call);
    }
}

void updateHeldLine(TCallObject& call, int mode) {
    constexpr WindowList held = WindowList::HoldQueueList;
    ConsoleWindow& w = window();
    const TRegistryObject& s = settings();
    CallModelLinks& links = callModelLinks();

    // A call that does not qualify leaves its Recall flag and an existing row unchanged.
    if (!getsHeldLine(call))
        return;
    const Caller caller = findCaller(call.CLI, call);
    const bool recall = isRecall(call);
    const std::string heldText = recall ? heldRecallText(call) : std::string();
    // Set on each accepted update, so a call that stops being a recall is no longer a candidate
    // for auto-answer.
    call.Recall = recall;

    std::unique_ptr<THeldCallDisplayObject> created;
    THeldCallDisplayObject* line = nullptr;
    int found = -1;
    if (mode == kDisplayAdd) {
        created = std::make_unique<THeldCallDisplayObject>();
        line = created.get();
        // Starting value for a new row. A recall for transfer, hold or park sets its own below; a
        // campon recall has no branch there and keeps the value the row already has.
        line->RecallPriority = s.AutoAnswerHoldRecallPriority;
        line->RouteTag = call.RouteTag;
        line->Link(&call);
        call.OnScreen = true;
    } else {
        found = HLIndexOfCallID(held, call.IPCallID);
        if (found < 0) {
            GP_LogFields({"GP_UpdateHeldCallDisplay", "No call found to update"});
            return;
        }
        line = AsLine<THeldCallDisplayObject>(lines(held).Line(found));
        if (line == nullptr)
            return;
    }

    line->HeldNotes = call.HeldNotes;
    line->CallForName = call.CallForName;
    line->CLI = call.CLI;
    line->IPCallID = call.IPCallID;
    const std::string extension = heldExtension(call, recall);
    // The device is looked up again only when the extension differs, which spares a search on
    // updates that merely change texts.
    if (created || extension != line->Extension) {
        line->Extension = extension;
        line->Device = extension.empty() ? nullptr : internalDevice(extension);
    }

    if (caller.contact) {
        line->FirstName = caller.contact->FirstName;
        line->LastName = caller.contact->LastName;
        line->Company = caller.contact->Company;
    } else if (caller.pageGroup) {
        line->FirstName = *caller.pageGroup;
        // Cleared so that a row reused by an update does not combine this name with the surname
        // and company of an earlier contact.
        line->LastName.clear();
        line->Company.clear();
    } else {
        line->FirstName = internalOrExternal(call);
        line->LastName.clear();
        line->Company.clear();
    }

    const std::string& reason = call.ServiceQReason;
    if (recall) {
        // May be empty, since a recall can have a reason without a text; the state column is then
        // blank.
        line->StateText = heldText;
        if (reason == kReasonTransfer || reason == kReasonTransferBusy)
            line->RecallPriority = s.AutoAnswerTransferRecallPriority;
        else if (reason == kReasonHeld)
            line->RecallPriority = s.AutoAnswerHoldRecallPriority;
        else if (reason == kReasonParked)
            line->RecallPriority = s.AutoAnswerParkRecallPriority;
    } else if (!reason.empty()) {
        // The service reason outranks a page reply here and is shown as received. Only with
        // neither does the row say whether the call is internal or external.
        line->StateText = reason;
    } else if (hasReplyType(call)) {
        line->StateText = replyText(call);
    } else {
        line->StateText = internalOrExternal(call);
    }

    if (created) {
        GP_HLAddCall(held, std::move(created));
        TListViewState& current = view(WindowList::CurrentCallList);
        // A current call with nothing selected in its list gets the selection first; otherwise the
        // new held row is selected in its own list.
        if (lines(WindowList::CurrentCallList).Count() > 0 && current.ItemIndex() < 0)
            current.SetItemIndex(0);
        else
            selectLine(held, line);
        // A call this operator has just put on hold does not bring the window up. The same reason
        // with another client's InstigatorRef does.
        if (s.PopupOnQueuedCalls && (reason != kReasonHeld || call.InstigatorRef != GP_OwnClientReference()))
            GP_MaximizeApp(1);
        if (view(held).Focused() && lineIsSelected(held, line))
            refreshFilterAndPark(&call);
    } else {
        lineChanged(held, line, found);
    }
    TListViewState& heldView = view(held);
    if (heldView.ItemIndex() >= 0 && heldView.Focused())
        links.SetupToolButtonState();

    if (recall) {
        if (s.PopupOnQueuedCalls)
            GP_MaximizeApp(1);
        // Started for updates as well as new rows, because a held call usually becomes a recall
        // while its row already exists.
        links.StartRevertedSoundTimer();
        // Arms auto-answer only while the operator has no current call; the timer routine then
        // compares the recall priorities set above.
        if (s.AutoAnswerCalls && !links.AutoAnswerTimerRunning() &&
            lines(WindowList::CurrentCallList).Count() == 0)
            links.StartAutoAnswerTimer();
    }
    // Runs the click handling for the selected held row, but not while a current call exists and
    // the focus is elsewhere, so a held update does not take over from the active call.
    if (heldView.ItemIndex() >= 0 && (heldView.Focused() || lines(WindowList::CurrentCallList).Count() == 0))
        w.HoldQueueListClick();
}

} // namespace

void GP_UpdateCallDisplay(TCallObject* call, int mode, WindowList list) {
    try {
        if (call == nullptr)
            return;
        if (call->CallStatus == kCallStatusQueued) {
            const std::string serviceQueue = ServiceQueueRef();
            // Service queue calls are ignored while the window shows all queues. The nonempty test
            // comes first, so a call without a queue reference is not mistaken for one when no
            // service queue is set.
            if (!serviceQueue.empty() && call->DeliveryQueueRef == serviceQueue &&
                window().ShownQueue() == t(kAllQueuesText))
                return;
        }
        if (mode == kDisplayRemove)
            removeCallLine(*call, list);
        else if (!updateCallLine(*call, mode, list))
            return;
        // Reached after removals too, since the loss of a row can change the phone image and the
        // tool buttons as much as a new one.
        finishUpdate(list);
    } catch (const std::exception& e) {
        EXCEPTION("GP_UpdateCallDisplay", e.what());
    }
}

// Does not go through finishUpdate: the held routines refresh the tool buttons themselves and
// leave the phone image alone.
void GP_UpdateHeldCallDisplay(TCallObject* call, int mode) {
    try {
        if (call == nullptr)
            return;
        if (mode == kDisplayRemove)
            removeHeldLine(*call);
        else
            updateHeldLine(*call, mode);
    } catch (const std::exception& e) {
        EXCEPTION("GP_UpdateHeldCallDisplay", e.what());
    }
}

void GP_RemoveCallFromScreen(int32_t ipCallID) {
    try {
        // The id is tried in both lists, so the caller need not know where the call lies. Only the
        // rows go: the timer, minimise and selection steps of the remove modes are not run here.
        GP_CLDeleteCall(WindowList::CurrentCallList, ipCallID);
        GP_HLDeleteCall(WindowList::HoldQueueList, ipCallID);
    } catch (const std::exception& e) {
        EXCEPTION("GP_RemoveCallFromScreen", e.what());
    }
}

void GP_FindDisplayItem(TDirectorySearchView& view, bool filterOn, bool searchOn, const std::string& text,
                        int column, int& lastColumn, WindowList listBox,
                        const std::function<void(TCustomSearchList*)>& sortCallback) {
    try {
        TListViewState& shown = consoleContext().List(listBox).View();
        const std::string wanted = GP_Trim(text);
        bool columnChanged = false;
        if (!wanted.empty()) {
            // The column is remembered only when there is text, so emptying the box is not a
            // change. With lastColumn 0, typing in column 1 sets the flag once and stores 1; the
            // next letter finds them equal.
            columnChanged = column != lastColumn;
            lastColumn = column;
        }
        // Empty text with neither search nor filter on means there is nothing to match, so the
        // selection is taken away.
        if (!searchOn && !filterOn && wanted.empty()) {
            shown.SetItemIndex(-1);
            return;
        }
        TCustomSearchList* columnList = view.ReturnSearchList(column);
        // Only these three columns have a search field of their own; for others the request
        // carries null unless a filter supplies the field.
        TCustomSearchList* searchField =
            (column == 0 || column == 1 || column == 4) ? view.SearchField(column) : nullptr;
        // Sorting must come before the nearest match is looked up, as the index found refers to
        // the sorted order. With search or filter on, the callback travels in the request instead.
        if (columnChanged && !searchOn && !filterOn && sortCallback)
            sortCallback(columnList);
        if (searchOn || filterOn) {
            TDirectorySearchRequest request;
            request.Column = column;
            request.ShowDuplicates = settings().ShowFilterSearchDuplicateContacts;
            request.ListBox = listBox;
            // The filter field wins when both search and filter are on.
            request.Field = filterOn ? view.FilterField() : searchField;
            request.ColumnList = columnList;
            request.View = &view;
            request.Text = wanted;
            request.SortCallback = sortCallback;
            callModelLinks().RequestDirectorySearch(request);
            return;
        }
        if (columnList == nullptr)
            return;
        const int nearest = columnList->FindNearest(wanted);
        // A negative result means no match and leaves the selection alone. An unchanged match is
        // skipped too, so the list does not jump under the operator with each letter typed.
        if (nearest >= 0 && nearest != shown.ItemIndex()) {
            shown.SetItemIndex(nearest);
            shown.SetTopIndex(nearest);
            callModelLinks().SetupToolButtonState();
        }
    } catch (const std::exception& e) {
        EXCEPTION("GP_FindDisplayItem", e.what());
    }
}

} // namespace console
