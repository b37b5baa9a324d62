#include "console/model/call_lists.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "console/model/call_model_links.h"
#include "console/model/console_log.h"
#include "console/model/time_thread.h"

namespace console {

TCriticalSections G_CriticalSections;

namespace {

ConsoleWindow& window() {
    ConsoleWindow* w = consoleServices().window;
    if (w == nullptr)
        throw std::logic_error("No console window");
    return *w;
}

TBaseCallDisplayObject* lineAt(ConsoleWindow& w, WindowList list, int index) {
    return AsCallLine(w.ListObject(list, index));
}

// A line whose call was freed sorts first.
std::string_view sortKeyAt(ConsoleWindow& w, WindowList list, int index) {
    TBaseCallDisplayObject* line = lineAt(w, list, index);
    return line && line->Call ? std::string_view(line->Call->GetSortKey()) : std::string_view();
}

int insertSorted(ConsoleWindow& w, WindowList list, TBaseCallDisplayObject* line) {
    const std::string_view key = line->Call ? std::string_view(line->Call->GetSortKey()) : std::string_view();
    const int position = InsertPosition(key, list);
    if (position < 0)
        w.ListAdd(list, "", line);
    else
        w.ListInsert(list, position, "", line);
    return position;
}

void logRemoval(const char* routine, WindowList list, int32_t ipCallID, bool found) {
    if (found)
        GP_LogFields({routine, std::string("Remove call from list:") + WindowListName(list),
                      "IP Call ID:" + std::to_string(ipCallID)});
    else
        GP_LogFields({routine, std::string("Unable to remove call from list:") + WindowListName(list),
                      "IP Call ID not found:" + std::to_string(ipCallID)});
}

template <class Line> int indexOfCallID(WindowList list, int32_t ipCallID) {
    ConsoleWindow& w = window();
    const int count = w.ListCount(list);
    for (int i = 0; i < count; ++i) {
        const auto* line = AsLine<Line>(w.ListObject(list, i));
        if (line != nullptr && line->IPCallID == ipCallID)
            return i;
    }
    return -1;
}

} // namespace

int InsertPosition(std::string_view sortKey, WindowList list) {
    ConsoleWindow& w = window();
    return SortedInsertIndex(sortKey, w.ListCount(list), [&](int i) { return sortKeyAt(w, list, i); });
}

int GP_CLAddNewCall(WindowList list, TCallDisplayObject* line) {
    platform::Locker lock(G_CriticalSections.CallListLock);
    ConsoleWindow& w = window();
    if (list == WindowList::CurrentCallList) {
        if (w.ListCount(list) == 0)
            callModelLinks().ResetSearch();
        return w.ListAdd(list, "", line);
    }
    const int position = insertSorted(w, list, line);
    if (list == WindowList::CallList && GP_LoggingOn())
        GP_LogFields({"GP_CLAddNewCall", "Position:" + std::to_string(position),
                      "Added Queue Call IPID : " + std::to_string(line->IPCallID)});
    return position;
}

int CLIndexOfCallID(WindowList list, int32_t ipCallID) {
    return indexOfCallID<TCallDisplayObject>(list, ipCallID);
}

bool GP_CLDeleteCall(WindowList list, int32_t ipCallID) {
    platform::Locker lock(G_CriticalSections.CallListLock);
    ConsoleWindow& w = window();
    const int index = CLIndexOfCallID(list, ipCallID);
    if (index < 0) {
        logRemoval("GP_CLDeleteCall", list, ipCallID, false);
        return false;
    }
    TBaseCallDisplayObject* line = lineAt(w, list, index);
    w.ListDelete(list, index);
    logRemoval("GP_CLDeleteCall", list, ipCallID, true);
    delete line; // clears its call's pointer to it
    if (list == WindowList::CurrentCallList && w.ListCount(list) == 0)
        callModelLinks().ResetSearch();
    return true;
}

void GP_CLClearList(WindowList list) {
    platform::Locker lock(G_CriticalSections.CallListLock);
    ConsoleWindow& w = window();
    w.ListBeginUpdate(list);
    try {
        for (int i = w.ListCount(list) - 1; i >= 0; --i) {
            delete w.ListObject(list, i);
            w.ListDelete(list, i);
        }
    } catch (...) {
        w.ListEndUpdate(list);
        throw;
    }
    w.ListEndUpdate(list);
}

int GP_HLAddCall(WindowList list, THeldCallDisplayObject* line) {
    platform::Locker lock(G_CriticalSections.HeldListLock);
    ConsoleWindow& w = window();
    const int position = insertSorted(w, list, line);
    if (G_TimeThread)
        G_TimeThread->AddTimeObject(line->IPCallID, 0, "", 0);
    GP_LogFields({"GP_HLAddCall", "Position:" + std::to_string(position), "Added Service Queue Call To Screen",
                  "IPID:" + std::to_string(line->IPCallID)});
    return position;
}

int HLIndexOfCallID(WindowList list, int32_t ipCallID) {
    return indexOfCallID<THeldCallDisplayObject>(list, ipCallID);
}

void GP_HLDeleteCall(WindowList list, int32_t ipCallID) {
    platform::Locker lock(G_CriticalSections.HeldListLock);
    ConsoleWindow& w = window();
    const int index = HLIndexOfCallID(list, ipCallID);
    if (index < 0) {
        logRemoval("GP_HLDeleteCall", list, ipCallID, false);
        return;
    }
    logRemoval("GP_HLDeleteCall", list, ipCallID, true);
    if (G_TimeThread)
        G_TimeThread->CancelTimeObject(ipCallID);
    TBaseCallDisplayObject* line = lineAt(w, list, index);
    if (line != nullptr && line->Call != nullptr)
        line->Call->OnScreen = false;
    delete line;
    w.ListDelete(list, index);
    if (w.ListCount(list) > 0)
        w.SetListItemIndex(list, 0);
}

void GP_HLClearList(WindowList list) {
    platform::Locker lock(G_CriticalSections.HeldListLock);
    ConsoleWindow& w = window();
    for (int i = w.ListCount(list) - 1; i >= 0; --i) {
        delete w.ListObject(list, i);
        w.ListDelete(list, i);
    }
    if (G_TimeThread)
        G_TimeThread->ClearTimeObjects();
}

std::string GP_HLIndexOfExt(WindowList list, const std::string& extension) {
    ConsoleWindow& w = window();
    const std::string wanted = GP_Trim(extension);
    std::string result;
    const int count = w.ListCount(list);
    for (int i = 0; i < count; ++i) {
        const auto* line = AsLine<THeldCallDisplayObject>(w.ListObject(list, i));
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
