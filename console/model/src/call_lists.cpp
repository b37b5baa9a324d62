#include "console/model/call_lists.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "console/model/call_model_links.h"
#include "console/model/console_log.h"
#include "console/model/time_thread.h"

namespace console {

namespace {

TCallLineList& lines(WindowList list) {
    return consoleContext().CallLines(list);
}

TBaseCallDisplayObject* lineAt(const TLineList& lines, int index) {
    return AsCallLine(lines.Line(index));
}

// A line whose call was freed sorts first.
std::string_view sortKeyAt(const TLineList& lines, int index) {
    TBaseCallDisplayObject* line = lineAt(lines, index);
    return line && line->Call ? std::string_view(line->Call->GetSortKey()) : std::string_view();
}
TCallSortOrder sortOrderOf(const TObject& line) {
    const TBaseCallDisplayObject* callLine = AsCallLine(const_cast<TObject*>(&line));
    return callLine && callLine->Call ? callLine->Call->GetSortOrder() : TCallSortOrder{};
}
TCallSortOrder sortOrderAt(const TLineList& lines, int index) {
    return sortOrderOf(*lines.Line(index));
}

template <class Line> int insertSorted(WindowList list, std::unique_ptr<Line> line) {
    TLineList& l = lines(list);
    const TCallSortOrder order = line->Call ? line->Call->GetSortOrder() : TCallSortOrder{};
    const int low = l.PartitionPoint([order](const TObject& at) { return sortOrderOf(at) < order; });
    const int position =
        SortedInsertIndexFrom(order, low, l.Count(), [&](int i) { return sortOrderAt(l, i); });
    l.Insert(position < 0 ? l.Count() : position, std::move(line));
    return position;
}

void logRemoval(const char* routine, WindowList list, int32_t ipCallID, bool found) {
    if (!GP_LoggingOn()) // the texts are not built for nothing
        return;
    if (found)
        GP_LogFields({routine, std::string("Remove call from list:") + WindowListName(list),
                      "IP Call ID:" + std::to_string(ipCallID)});
    else
        GP_LogFields({routine, std::string("Unable to remove call from list:") + WindowListName(list),
                      "IP Call ID not found:" + std::to_string(ipCallID)});
}

} // namespace

int InsertPosition(std::string_view sortKey, WindowList list) {
    const TLineList& l = lines(list);
    return SortedInsertIndex(sortKey, l.Count(), [&](int i) { return sortKeyAt(l, i); });
}

int GP_CLAddNewCall(WindowList list, std::unique_ptr<TCallDisplayObject> line) {
    platform::Locker lock(consoleContext().G_CriticalSections.CallListLock);
    TLineList& l = lines(list);
    if (list == WindowList::CurrentCallList) {
        if (l.Count() == 0)
            callModelLinks().ResetSearch();
        // The operator sees how long the call has been at the position, as for a held call.
        if (TConsoleContext& context = consoleContext(); context.G_TimeThread && line->IPCallID > 0)
            context.G_TimeThread->AddTimeObject(line->IPCallID, 0, "", 0);
        return l.Add(std::move(line));
    }
    const int32_t ipCallID = line->IPCallID;
    const int position = insertSorted(list, std::move(line));
    if (list == WindowList::CallList && GP_LoggingOn())
        GP_LogFields({"GP_CLAddNewCall", "Position:" + std::to_string(position),
                      "Added Queue Call IPID : " + std::to_string(ipCallID)});
    return position;
}

int CLIndexOfCallID(WindowList list, int32_t ipCallID) {
    return lines(list).IndexOfCallID<TCallDisplayObject>(ipCallID);
}

bool GP_CLDeleteCall(WindowList list, int32_t ipCallID) {
    platform::Locker lock(consoleContext().G_CriticalSections.CallListLock);
    TLineList& l = lines(list);
    const int index = CLIndexOfCallID(list, ipCallID);
    if (index < 0) {
        logRemoval("GP_CLDeleteCall", list, ipCallID, false);
        return false;
    }
    l.Delete(index); // clears its call's pointer to it
    logRemoval("GP_CLDeleteCall", list, ipCallID, true);
    if (TConsoleContext& context = consoleContext();
        list == WindowList::CurrentCallList && context.G_TimeThread)
        context.G_TimeThread->CancelTimeObject(ipCallID);
    if (list == WindowList::CurrentCallList && l.Count() == 0)
        callModelLinks().ResetSearch();
    return true;
}

void GP_CLClearList(WindowList list) {
    platform::Locker lock(consoleContext().G_CriticalSections.CallListLock);
    lines(list).Clear();
}

int GP_HLAddCall(WindowList list, std::unique_ptr<THeldCallDisplayObject> line) {
    TConsoleContext& context = consoleContext();
    platform::Locker lock(context.G_CriticalSections.HeldListLock);
    const int32_t ipCallID = line->IPCallID;
    const int position = insertSorted(list, std::move(line));
    if (context.G_TimeThread)
        context.G_TimeThread->AddTimeObject(ipCallID, 0, "", 0);
    GP_LogFields({"GP_HLAddCall", "Position:" + std::to_string(position),
                  "Added Service Queue Call To Screen", "IPID:" + std::to_string(ipCallID)});
    return position;
}

int HLIndexOfCallID(WindowList list, int32_t ipCallID) {
    return lines(list).IndexOfCallID<THeldCallDisplayObject>(ipCallID);
}

void GP_HLDeleteCall(WindowList list, int32_t ipCallID) {
    TConsoleContext& context = consoleContext();
    platform::Locker lock(context.G_CriticalSections.HeldListLock);
    TLineList& l = lines(list);
    const int index = HLIndexOfCallID(list, ipCallID);
    if (index < 0) {
        logRemoval("GP_HLDeleteCall", list, ipCallID, false);
        return;
    }
    logRemoval("GP_HLDeleteCall", list, ipCallID, true);
    if (context.G_TimeThread)
        context.G_TimeThread->CancelTimeObject(ipCallID);
    TBaseCallDisplayObject* line = lineAt(l, index);
    if (line != nullptr && line->Call != nullptr)
        line->Call->OnScreen = false;
    l.Delete(index);
    if (l.Count() > 0)
        l.View().SetItemIndex(0);
}

void GP_HLClearList(WindowList list) {
    TConsoleContext& context = consoleContext();
    platform::Locker lock(context.G_CriticalSections.HeldListLock);
    lines(list).Clear();
    if (context.G_TimeThread)
        context.G_TimeThread->ClearTimeObjects();
}

std::string GP_HLIndexOfExt(WindowList list, const std::string& extension) {
    const TLineList& l = lines(list);
    const std::string wanted = GP_Trim(extension);
    std::string result;
    for (int i = 0; i < l.Count(); ++i) {
        const auto* line = AsLine<THeldCallDisplayObject>(l.Line(i));
        if (line == nullptr)
            continue;
        std::string own = GP_Trim(line->Extension);
        if (const size_t dash = own.find('-'); dash != std::string::npos)
            own = GP_Trim(own.substr(0, dash));
        if (own == wanted)
            result += std::to_string(i) + ",";
    }
    return result;
}

std::string ReturnNumericOnlyString(std::string_view text, std::string_view extra) {
    std::string result;
    for (char c : text)
        if ((c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos)
            result += c;
    return result;
}

std::string GP_GetNextUniqueRef(const std::string& reference) {
    try {
        std::string letters, digits;
        for (char c : reference)
            (c >= '0' && c <= '9' ? digits : letters) += c;
        if (digits.empty())
            throw std::invalid_argument("'" + reference + "' is not a valid integer value");
        uint64_t number = 0;
        for (char c : digits) {
            if (number > (std::numeric_limits<uint64_t>::max() - 9) / 10)
                throw std::out_of_range("'" + digits + "' is not a valid integer value");
            number = number * 10 + static_cast<uint64_t>(c - '0');
        }
        std::string next = std::to_string(number + 1);
        if (next.size() < digits.size())
            next.insert(0, digits.size() - next.size(), '0');
        return letters + next;
    } catch (const std::exception& e) {
        EXCEPTION("GP_GetNextUniqueRef", e.what());
        return {};
    }
}

} // namespace console
