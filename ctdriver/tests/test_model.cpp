// The driver's object model: list base, sorted arrays, connection ownership, the name map and
// the naming helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "environment.h"
#include "objects.h"
#include "trace.h"

using namespace ctdriver;

namespace {

struct Item : TDLNode {
    explicit Item(int v) : value(v) {}
    int value;
};

// Follows the next links from the head and returns the numbers in list order. The cast down from
// TDLNode is unchecked, so use it only on lists that hold nothing but Item nodes.
std::vector<int> values(const TDLList& list) {
    std::vector<int> out;
    for (TDLNode* n = list.head(); n; n = n->next)
        out.push_back(static_cast<Item*>(n)->value);
    return out;
}

TEST(DriverList, LinksInsertsMovesAndRemoves) {
    TOwningList<Item> list;
    Item* a = new Item(1);
    Item* b = new Item(2);
    Item* c = new Item(3);
    // On an empty list the new node becomes both head and tail. Of the other modes used below, 1
    // puts b in front of a and 3 puts c behind the node passed as third argument, which gives 2,
    // 1, 3.
    list.Add(a, 2);
    EXPECT_EQ(list.head(), a);
    EXPECT_EQ(list.tail(), a);
    // A refused mode has to leave b unlinked, because the same node is added for real just below;
    // the count staying at 1 shows that neither call took it.
    list.Add(b, 0); // no such mode
    list.Add(b, 4);
    EXPECT_EQ(list.Count(), 1);
    list.Add(b, 1);
    list.Add(c, 3, a);
    EXPECT_EQ(values(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.ItemAt(3), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_EQ(list.ItemAt(2), c);
    // This node lives on the stack and is never added, since the owning list would delete it.
    Item outsider(9);
    EXPECT_EQ(list.IndexOf(&outsider), -1);
    list.Move(b, c);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 2}));
    // Remove unlinks the node, clears both of its links and leaves freeing it to the caller, hence
    // the delete below. The nodes a and b stay behind for Clear().
    EXPECT_EQ(list.Remove(c), 2);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(list.tail(), b);
    delete c;
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DriverSortedArray, OrdersGrowsByOneEntryAndRemoves) {
    TSortedArray handles(TSortedArray::Keys::Unsigned);
    int x[8] = {};
    // Each value points at the element of x with the same number as its key, so the pointer
    // returned by ItemAt tells which key was sorted to that place.
    for (uint32_t k : {5u, 1u, 3u})
        handles.Insert(k, &x[k]);
    EXPECT_EQ(handles.ItemAt(0), &x[1]);
    EXPECT_EQ(handles.ItemAt(1), &x[3]);
    EXPECT_EQ(handles.ItemAt(2), &x[5]);
    EXPECT_EQ(handles.ItemAt(3), nullptr);
    // The size counts eight bytes an entry, so 80 is room for ten. These three and the seven of
    // the next loop fill it exactly; the two keys after that add one entry each, giving 88 and
    // then 96.
    EXPECT_EQ(handles.capacityBytes(), 80u);
    for (uint32_t k = 10; k < 17; ++k)
        handles.Insert(k, &x[0]);
    EXPECT_EQ(handles.capacityBytes(), 80u);
    handles.Insert(0x80000000u, &x[2]);
    handles.Insert(0x7FFFFFFFu, &x[4]);
    EXPECT_EQ(handles.capacityBytes(), 96u);
    EXPECT_EQ(handles.ItemAt(11), &x[2]); // unsigned order: after 0x7FFFFFFF
    EXPECT_EQ(handles.Remove(99u), 0);
    EXPECT_EQ(handles.Count(), 12);
    EXPECT_EQ(handles.Remove(3u), 1);
    EXPECT_EQ(handles.Find(3u), nullptr);
    // Reset drops the entries but keeps the memory, so the capacity remains at its 96 bytes.
    handles.Reset();
    EXPECT_EQ(handles.Count(), 0);
    EXPECT_EQ(handles.capacityBytes(), 96u);

    TSortedArray names(TSortedArray::Keys::Text);
    const char* keys[] = {"1000", "1000 ", "Abc", "abc"};
    for (const char* k : keys)
        names.Insert(k, const_cast<char*>(k));
    // The probe has a buffer of its own, so this lookup succeeds only if the characters are
    // compared and not the pointers. A trailing space and the case of letters both make a
    // different key.
    std::string probe = "1000";
    EXPECT_EQ(names.Find(probe.c_str()), keys[0]);
    EXPECT_EQ(names.Find("1000 "), keys[1]);
    EXPECT_EQ(names.Find("abc"), keys[3]);
    EXPECT_EQ(names.Find("ABC"), nullptr);
}

// Both pointers are borrowed: the line list owns the objects, and they dangle once the line is
// freed. With several names, address is the last one created.
struct Fixture {
    TLineObjNode* line;
    TAddrObjNode* address;
};

// Builds a line with addresses numbered from 0 in the order of the names, enters the names in the
// list's map and hands the line to the list, which owns it from then on.
Fixture makeLine(TLineList& lines, int32_t id, const char* lineName, std::vector<const char*> addressNames) {
    auto* line = new TLineObjNode(id);
    copyName(line->name, lineName);
    TAddrObjNode* last = nullptr;
    int32_t a = 0;
    for (const char* n : addressNames) {
        auto* address = new TAddrObjNode(line, a++);
        copyName(address->name, n);
        // The map holds one address per name, the newest. An older holder is taken out before the
        // new one goes in, and the two are linked both ways so that the name can later be handed
        // back.
        if (auto* old = lines.addressByName(address->name)) {
            lines.addressNames.RemoveEntry(old->name, old);
            address->olderDuplicate = old;
            old->newerDuplicate = address;
        }
        lines.addressNames.Insert(address->name, address);
        line->addresses.append(address);
        last = address;
    }
    lines.append(line);
    return {line, last};
}

TEST(DriverObjects, ConnectionsOutliveOnlyTheirLastOwner) {
    TLineList lines;
    TCallList calls;
    Fixture f = makeLine(lines, 0, "L", {"1000"});
    auto* call = new TCallObj;
    call->CallID = 7;
    calls.append(call);
    // The connection is entered on both sides, in the address and in the call, and lives until the
    // second of them lets go.
    TConnection* c = attachConnection(f.address, call, 0x42);
    EXPECT_EQ(call->callHandleOn("1000"), 0x42u);
    EXPECT_EQ(calls.connectionByCallHandle(0x42)->connection, c);
    EXPECT_FALSE(call->detachedFromAddresses());

    // Freeing the line as a whole leaves the call with a connection that no longer points at it.
    lines.Clear();
    ASSERT_EQ(call->connections.Count(), 1);
    EXPECT_EQ(call->connections.first()->connection->address, nullptr);
    EXPECT_TRUE(call->detachedFromAddresses());
    calls.Clear(); // frees the connection too (checked by the sanitizer build)

    Fixture g = makeLine(lines, 1, "M", {"2000"});
    auto* kept = new TCallObj;
    calls.append(kept);
    attachConnection(g.address, kept, 1);
    Fixture h = makeLine(lines, 2, "N", {"3000"});
    attachConnection(h.address, kept, 2);
    // The call loses its connection on 2000 but keeps the one on 3000, and only a call with no
    // connections left is taken out of the list.
    dropFromCall(calls, kept, kept->connections.findByCallHandle(1));
    EXPECT_EQ(calls.Count(), 1); // still seen on 3000
    // This is the opposite direction: the address lets go while the call keeps its entry, so the
    // call stays listed until its own last entry is dropped below.
    dropFromAddress(h.address, h.address->connections.first());
    EXPECT_EQ(calls.Count(), 1);
    dropFromCall(calls, kept, kept->connections.first());
    EXPECT_EQ(calls.Count(), 0);
    // The address still holds the connection the call let go of, now without a call.
    ASSERT_EQ(g.address->connections.Count(), 1);
    EXPECT_EQ(g.address->connections.first()->connection->call, nullptr);
    dropFromAddress(g.address, g.address->connections.first());
}

TEST(DriverObjects, ForgettingALineHandsNamesBackToOlderDuplicates) {
    TLineList lines;
    Fixture first = makeLine(lines, 0, "First", {"2000", "2100"});
    Fixture second = makeLine(lines, 1, "Second", {"2000"});
    EXPECT_EQ(lines.addressByName("2000"), second.address);
    EXPECT_EQ(second.address->olderDuplicate, first.line->addresses.first());

    TAddrObjNode* older = first.line->addresses.first();
    auto* call = new TCallObj;
    call->CallID = 5;
    TCallList calls;
    calls.append(call);
    // The call is attached to the older address only. The lookup through the newer one still finds
    // it, so a search by call ID also covers the duplicates of a name.
    attachConnection(older, call, 9);
    EXPECT_EQ(second.address->findCallConnection(5)->connection->callHandle, 9u);

    // The order matters: forgetLine needs the addresses alive to unlink the duplicates and give
    // the names back, and Remove only unlinks the line, so deleting it comes last.
    lines.forgetLine(second.line);
    lines.Remove(second.line);
    delete second.line;
    EXPECT_EQ(lines.addressByName("2000"), older);
    EXPECT_EQ(older->newerDuplicate, nullptr);
    EXPECT_EQ(lines.addressNames.Count(), 2);
}

TEST(DriverNaming, SerialNumberIsTheFirstBracketedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"Phone [AB12] 1000", "AB12"}, {"Phone [AB12", ""},  {"Phone []", ""},
        {"No brackets", ""},           {"[X] and [Y]", "X"}, {"a ] [b]", "b"},
    };
    for (const auto& [name, serial] : cases) {
        // The buffer starts uninitialised, so the cases that expect an empty text also show that a
        // terminator is written when no complete pair of brackets is found. A closing bracket
        // before the first opening one is passed over.
        char out[kNameSize];
        StripCString(name, out, '[', ']');
        EXPECT_STREQ(out, serial) << name;
    }
}

TEST(DriverNaming, AddressNamesFromTextLineNameAndIds) {
    struct Case {
        const char* text;
        const char* lineName;
        int32_t device;
        int32_t address;
        const char* expected;
    } cases[] = {
        {"10\t01", "Shared", 7, 0, "1001"},
        {"", "Shared", 7, 2, "Shared.2"},
        {"", "", 7, 2, "Line 7.2"},
        {"", "Shared", 7, 0, "Shared"},
        {"", "", 7, 0, "Line 7"},
        {"\x01\x02\x1f", "Reception", 4, 2, "Reception.2"},
        {"\x01\x02", "", 4, 2, "Line 4.2"},
        {"\xe9t\xe9", "", 0, 0, "t"},
        {"", "\tRecep\x80tion", 1, 1, "Reception.1"},
    };
    for (const Case& c : cases) {
        TLineObjNode line(c.device);
        copyName(line.name, c.lineName);
        TAddrObjNode address(&line, c.address);
        copyName(address.name, c.text);
        CTAPIValidateAddress(&address);
        EXPECT_STREQ(address.name, c.expected) << c.text << " / " << c.lineName;
    }
    TLineObjNode line(1);
    copyName(line.name, std::string(63, 'n').c_str());
    TAddrObjNode address(&line, 12);
    CTAPIValidateAddress(&address);
    EXPECT_EQ(std::string(address.name), std::string(63, 'n')); // "%s.%d" cut to 63 characters
}

TEST(DriverNaming, ServicesFollowTheCapabilities) {
    TLineObjNode line(0);
    TAddrObjNode a(&line, 0);
    DeriveAddressServices(&a);
    // These entries are set even though the line and the address report no capabilities at all.
    for (int i : {0, 1, 2, 3, 4, 22, 31, 33, 40})
        EXPECT_EQ(a.services[i], 1) << i;
    EXPECT_EQ(a.services[6], 0);
    EXPECT_EQ(a.services[18], 0);

    a.caps.dwCallFeatures = LINECALLFEATURE_ANSWER | LINECALLFEATURE_HOLD | LINECALLFEATURE_UNHOLD;
    a.caps.dwForwardModes = LINEFORWARDMODE_UNCONDEXTERNAL;
    line.caps.dwMonitorDigitModes = 2;
    DeriveAddressServices(&a);
    EXPECT_EQ(a.services[6], 1);
    EXPECT_EQ(a.services[8], 1);  // hold counts as a transfer means
    EXPECT_EQ(a.services[18], 1); // answer and transfer: redirect by other means
    EXPECT_EQ(a.services[23], 1); // park by answer, transfer and hold
    EXPECT_EQ(a.services[24], 0); // unhold without drop
    EXPECT_EQ(a.services[26], 1);
    EXPECT_EQ(a.services[47], 1);
    EXPECT_EQ(a.services[58], 1);
    EXPECT_EQ(a.services[59], 0);
}

// The callback is a plain function pointer without a context argument, so the captured texts need
// a global. Each test that uses it clears it first.
std::vector<std::string> g_lines;
void keepTrace(int32_t, const char* text) {
    g_lines.emplace_back(text);
}

TEST(DriverTrace, FormattersCutToTheirRoom) {
    TVelTAPIEnvironment environment;
    TVelTAPIEnvironment* env = TVelTAPIEnvironment::current();
    ASSERT_EQ(env, &environment);
    env->debugCallback = keepTrace;
    g_lines.clear();
    std::string longText(500, 'x');
    // The two long texts show two different limits: this formatter stops at 199 characters, the
    // one on the next line at 399.
    trace::str("L", longText.c_str());
    trace::ss("L", "a", longText.c_str(), "b", "c");
    // The formatter adds an equals sign of its own, so a label that already ends in one shows two.
    trace::hex("Line Count = ", 0x1F);
    trace::dec(" Addresses Count = ", -3);
    trace::hdhd("Call", "dwCallID", 0xFFFFFFFF, "dwRelatedCallID", 16);
    // The address is printed from its lowest byte up: 0x0100007F gives 7F, 00, 00, 01, which is
    // 127.0.0.1.
    trace::ipPort("Stream", 0x0100007F, 20000);
    trace::str(nullptr, nullptr);
    // Without a callback a trace call is dropped, so the count of seven below leaves out the next
    // line.
    env->debugCallback = nullptr;
    trace::str("nobody", "listens");
    ASSERT_EQ(g_lines.size(), 7u);
    EXPECT_EQ(g_lines[0].size(), 199u);
    EXPECT_EQ(g_lines[0].substr(0, 3), "L>'");
    EXPECT_EQ(g_lines[1].size(), 399u);
    EXPECT_EQ(g_lines[2], "Line Count = =1Fh");
    EXPECT_EQ(g_lines[3], " Addresses Count = =-3");
    EXPECT_EQ(g_lines[4], "Call > dwCallID=FFFFFFFFh [-1], dwRelatedCallID=10h [16]");
    EXPECT_EQ(g_lines[5], "Stream : IPA=127.0.0.1, IPP=20000 [0x4E20]");
    EXPECT_EQ(g_lines[6], "NULL>'NULL'");
}

TEST(DriverTrace, CallInformationDumpSkipsUnknownParties) {
    TVelTAPIEnvironment environment;
    environment.debugCallback = keepTrace;
    g_lines.clear();
    auto* line = new TLineObjNode(3);
    copyName(line->name, "Desk");
    line->lineHandle = 0x10001;
    auto* address = new TAddrObjNode(line, 0);
    copyName(address->name, "1000");
    line->addresses.append(address);
    environment.lines.append(line);
    environment.lines.LineHandles.Insert(line->lineHandle, line);

    // The variable texts follow the fixed structure in one block, and their offsets count from its
    // start. The braces zero the fields that are not set below.
    struct {
        LINECALLINFO info;
        char texts[64];
    } buffer{};
    LINECALLINFO& info = buffer.info;
    info.dwTotalSize = sizeof buffer;
    info.hLine = 0x10001;
    info.dwLineDeviceID = 3;
    info.dwCallID = 0x105;
    info.dwReason = LINECALLREASON_CALLCOMPLETION;
    info.dwCompletionID = 9;
    // The 15 bytes are "0123" with its terminator at 0, "Bob" at 5 and "Hello" at 9, the last
    // terminator coming from the literal itself. The sizes given below include the terminators.
    std::memcpy(buffer.texts, "0123\0Bob\0Hello", 15);
    info.dwCallerIDFlags = LINECALLPARTYID_ADDRESS;
    info.dwCallerIDSize = 5;
    info.dwCallerIDOffset = sizeof(LINECALLINFO);
    info.dwCallerIDNameSize = 4;
    info.dwCallerIDNameOffset = sizeof(LINECALLINFO) + 5;
    // The flags decide whether a party is shown, not the sizes: unknown and unavailable parties
    // are left out, while the redirecting party is listed although both of its sizes are 0.
    info.dwCalledIDFlags = LINECALLPARTYID_UNKNOWN;
    info.dwConnectedIDFlags = LINECALLPARTYID_UNAVAIL;
    info.dwRedirectionIDFlags = LINECALLPARTYID_UNKNOWN;
    info.dwRedirectingIDFlags = LINECALLPARTYID_ADDRESS;
    info.dwDisplaySize = 6;
    info.dwDisplayOffset = sizeof(LINECALLINFO) + 9;
    trace::OutputCallInfo(&info);
    environment.debugCallback = nullptr;

    const std::vector<std::string> expected = {
        "Call > AN=1000, DN=Desk",
        "Call > hLine=10001h, dwLineDeviceID=3h, dwAddressID=0h",
        "Call > dwBearerMode=0h, dwRate(bps)=0h, dwMediaMode=0h, dwCallParamFlags=0h",
        "Call > dwCallID=105h [261], dwRelatedCallID=0h [0]",
        "Call > CallStates=0h, Origin=0h, Reason=80h, Trunk=0h",
        "CompletionID=9h",
        "Call > Caller, Flags=8h, VSz=5, V=0123, NSz=4, N=Bob",
        "Call > Redirecting, Flags=8h, VSz=0, NSz=0",
        "DisplayInfo>'Hello'",
        "",
    };
    EXPECT_EQ(g_lines, expected);
}

} // namespace
