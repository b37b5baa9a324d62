/*
 * Checks the call object, the lines that display it and the page reply it carries, without lists
 * or a server. A call gets its reference from a running counter when it is made, and its sort key
 * combines priority, urgency and creation order, so several tests depend on the order in which
 * they create calls. Call and line point at each other, and whichever is destroyed first clears
 * the other's pointer. The remaining tests check the texts, colours and pictures derived from
 * those fields, mostly from tables of cases.
 */
#include "console/model/call_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/model/operator_object.h"

namespace console::testing {
namespace {

TEST(CallObjectTest, StartsUnmatchedWithAReferenceAndPriorityZero) {
    TCallObject a, b;
    EXPECT_EQ(a.IPCallID, -1);
    EXPECT_EQ(a.CTCallID, -1);
    EXPECT_EQ(a.CallCause, -1);
    EXPECT_EQ(a.PriorityText, "00");
    EXPECT_NE(a.UniqueRef, b.UniqueRef);
    EXPECT_GE(a.UniqueRef.size(), 2u);
    ASSERT_TRUE(a.PageReply && a.PageMessage);
    EXPECT_EQ(a.PageReply->ReplyID, -1);
    // The priority in upper-case hexadecimal, two digits at least; a negative one as 32 bits.
    const std::pair<int32_t, const char*> priorities[] = {{26, "1A"},
                                                          {0, "00"},
                                                          {7, "07"},
                                                          {255, "FF"},
                                                          {4096, "1000"},
                                                          {-1, "FFFFFFFF"},
                                                          {INT32_MIN, "80000000"},
                                                          {INT32_MAX, "7FFFFFFF"}};
    for (const auto& [priority, text] : priorities) {
        a.SetCallPriority(priority);
        EXPECT_EQ(a.PriorityText, text) << priority;
    }
    // The reference counts up in the same form.
    TCallObject c;
    // c is made directly after b, so the two references differ by one when read as hexadecimal.
    // Another call made between them would break this.
    EXPECT_EQ(std::stoull(c.UniqueRef, nullptr, 16), std::stoull(b.UniqueRef, nullptr, 16) + 1);
    EXPECT_EQ(c.UniqueRef.find_first_not_of("0123456789ABCDEF"), std::string::npos) << c.UniqueRef;
}

TEST(CallObjectTest, SortKeysOrderByPriorityThenUrgencyThenCreation) {
    // Each row: calls created in this order with (priority, urgent page reply); the expected
    // order of their sort keys by index of creation.
    struct Case {
        // The second row tells order by value from order by text: as hexadecimal text 256 is "100"
        // and would come before 255, "FF", while -1 is "FFFFFFFF" and would come last. By value
        // the order is -1, 255, 256. At equal priority an urgent call comes first, then the older
        // one.
        std::vector<std::pair<int32_t, bool>> calls;
        std::vector<int> order;
    } cases[] = {
        {{{10, false}, {9, false}, {16, false}}, {1, 0, 2}},
        {{{255, false}, {256, false}, {-1, false}}, {2, 0, 1}},
        {{{5, false}, {5, true}, {5, false}}, {1, 0, 2}},
        {{{3, false}, {3, false}}, {0, 1}},
        {{{-5, true}, {-5, false}, {INT32_MIN, false}, {INT32_MAX, true}}, {2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TCallObject>> calls;
        for (auto [priority, urgent] : c.calls) {
            calls.push_back(std::make_unique<TCallObject>());
            calls.back()->SetCallPriority(priority);
            calls.back()->PageReply->Urgent = urgent;
        }
        std::vector<int> order(calls.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        // std::sort does not keep the order of equal elements, so the row with two calls of
        // priority 3 relies on the creation order making the keys differ.
        std::sort(order.begin(), order.end(),
                  [&](int l, int r) { return calls[l]->GetSortKey() < calls[r]->GetSortKey(); });
        EXPECT_EQ(order, c.order);
        // The lists' order without the text is the text's, and no call sorts first.
        for (const auto& l : calls)
            for (const auto& r : calls) {
                // The pairs include a call with itself and both directions of two different calls,
                // so equality is compared as well as less and greater.
                EXPECT_EQ(l->GetSortOrder() <=> r->GetSortOrder(), l->GetSortKey() <=> r->GetSortKey());
                // A default-made order stands for a line without a call and must stay below the
                // lowest priority, INT32_MIN included.
                EXPECT_LT(TCallSortOrder{}, l->GetSortOrder());
            }
    }
}

TEST(CallObjectTest, CreationOrderHoldsPastTheTwoHundredAndFiftyFifthCall) {
    std::vector<std::unique_ptr<TCallObject>> calls;
    // In plain hexadecimal text the counter goes from "FF" to "100", which sorts the wrong way
    // round. 600 calls in a row go well past that step, so the key has to order them by number.
    for (int i = 0; i < 600; ++i)
        calls.push_back(std::make_unique<TCallObject>());
    for (size_t i = 1; i < calls.size(); ++i)
        ASSERT_LT(calls[i - 1]->GetSortKey(), calls[i]->GetSortKey()) << i;
    // The reference itself stays the short hexadecimal text.
    EXPECT_EQ(std::stoull(calls[300]->UniqueRef, nullptr, 16),
              std::stoull(calls[0]->UniqueRef, nullptr, 16) + 300);
}

TEST(CallObjectTest, ConferencePartyEndsOnlyWhenItIsCleared) {
    TCallObject call;
    call.SetConferenceParty(true);
    EXPECT_FALSE(call.ConferencePartyEnded);
    call.SetConferenceParty(true);
    EXPECT_FALSE(call.ConferencePartyEnded);
    // The flag is set by the change from true to false; setting true, even twice, leaves it alone.
    call.SetConferenceParty(false);
    EXPECT_TRUE(call.ConferencePartyEnded);
    EXPECT_FALSE(call.ConferenceParty);
}

TEST(CallObjectTest, CallerTexts) {
    struct Case {
        const char *name, *ext, *expected;
    } cases[] = {{"", "2001", "2001"}, {"Ann", "2001", "Ann (2001)"}, {"Ann", "", "Ann"}, {"", "", ""}};
    for (const Case& c : cases) {
        TCallObject call;
        call.CallForName = c.name;
        call.CallForExt = c.ext;
        EXPECT_EQ(call.GetCallerText(), c.expected) << c.name << "/" << c.ext;
    }
}

TEST(HeldCallLineTest, HeldTimeAndCallerTexts) {
    struct Time {
        int32_t minutes, seconds;
        // Seconds are padded to two digits, minutes are not, and there is no carry into hours: 125
        // minutes stay "125:59".
        const char* expected;
    } times[] = {{0, 5, "0:05"}, {12, 30, "12:30"}, {0, 7, "0:07"}, {1, 0, "1:00"}, {125, 59, "125:59"}};
    for (const Time& c : times) {
        THeldCallDisplayObject line;
        line.HeldMinutes = c.minutes;
        line.HeldSeconds = c.seconds;
        EXPECT_EQ(line.GetHeldTimeText(), c.expected);
    }
    struct Caller {
        // Blanks go from the ends of the joined name but not from its middle: " Ann " and "Lee "
        // give "Ann  Lee" with two blanks. The company is used when both names are blank.
        const char *first, *last, *company, *expected;
    } callers[] = {{" Ann ", "Lee ", "Acme", "Ann  Lee"},
                   {" ", " Lee ", "Acme", "Lee"},
                   {"", "", " Acme ", "Acme"},
                   {"Ann", "", "", "Ann"}};
    for (const Caller& c : callers) {
        THeldCallDisplayObject line;
        line.FirstName = c.first;
        line.LastName = c.last;
        line.Company = c.company;
        EXPECT_EQ(line.GetCallerText(), c.expected) << c.first << "|" << c.last;
    }
}

TEST(CallLineTest, ColoursByCallKind) {
    struct Case {
        bool controller;
        // The first two rows differ in the controller flag alone, which decides the colour. In the
        // other three, green needs status 2 together with type 2; changing either one gives red.
        int32_t origin, status, type, expected;
    } cases[] = {
        {true, 1, 8, 1, kColourTeal}, {false, 1, 8, 1, kColourBlue}, {false, 2, 2, 2, kColourGreen},
        {false, 2, 8, 2, kColourRed}, {false, 2, 2, 1, kColourRed},
    };
    for (const Case& c : cases) {
        TCallObject call;
        call.ConferenceController = c.controller;
        call.CallOrigin = c.origin;
        call.CallStatus = c.status;
        call.CallType = c.type;
        TCallDisplayObject line;
        line.Link(&call);
        EXPECT_EQ(line.GetCallColour(), c.expected);
    }
}

TEST(CallLineTest, CallAndLineClearEachOthersPointers) {
    auto call = std::make_unique<TCallObject>();
    auto line = std::make_unique<TCallDisplayObject>();
    line->Link(call.get());
    call->PageReply->ReplyType = "NOW";
    line->HeldNotes = " note ";
    line->VoiceOn = true;
    EXPECT_EQ(call->DisplayObject, line.get());
    EXPECT_NE(line->GetPageReplyIndicator(), nullptr);
    // The call goes first here, so its destructor has to clear the line's pointer; the checks
    // below would otherwise read freed memory.
    call.reset();
    EXPECT_EQ(line->Call, nullptr);
    EXPECT_EQ(line->GetCallColour(), -1);
    EXPECT_EQ(line->GetPageReplyIndicator(), nullptr);

    TCallObject other;
    {
        // The opposite order: the line ends with this block while its call lives on.
        THeldCallDisplayObject held;
        held.Link(&other);
    }
    EXPECT_EQ(other.DisplayObject, nullptr);
}

TEST(CallLineTest, Indicators) {
    TCallObject call;
    TCallDisplayObject line;
    line.Link(&call);
    EXPECT_EQ(line.GetNotesIndicator(), nullptr);
    EXPECT_EQ(line.GetQueueIndicator(), nullptr);
    // Notes of nothing but blanks count as no notes.
    line.HeldNotes = "  \t";
    EXPECT_EQ(line.GetNotesIndicator(), nullptr);
    line.HeldNotes = "ring back";
    line.VoiceOn = true;
    EXPECT_EQ(line.GetNotesIndicator(), SharedPicture(ImageList::IntCallStateImageList, 8));
    EXPECT_EQ(line.GetQueueIndicator(), SharedPicture(ImageList::IntCallStateImageList, 15));

    struct Reply {
        int32_t instance;
        bool urgent;
        int image;
    } replies[] = {{4, true, 5}, {4, false, 3}, {1, true, 4}, {1, false, 0}};
    for (const Reply& r : replies) {
        call.CallInstance = r.instance;
        call.PageReply->ReplyType = "TEXT";
        call.PageReply->Urgent = r.urgent;
        EXPECT_EQ(line.GetPageReplyIndicator(), SharedPicture(ImageList::HeldImageList, r.image));
    }

    // Without an agent the own client reference is empty: a call made by someone else shows.
    THeldCallDisplayObject held;
    EXPECT_EQ(held.GetOtherOperatorIndicator(), nullptr);
    held.Link(&call);
    // The instigator now equals the own reference, so the call counts as this operator's.
    call.InstigatorRef = "";
    EXPECT_EQ(held.GetOtherOperatorIndicator(), nullptr);
    call.InstigatorRef = "OPR002";
    EXPECT_EQ(held.GetOtherOperatorIndicator(), SharedPicture(ImageList::HeldImageList, 2));
}

TEST(PageReplyTest, ResponseTexts) {
    TXMLMsgResponse reply;
    struct Case {
        // A known type has a fixed text, "TEXT" shows the sender's own words, and "FAIL" or no
        // type shows nothing.
        const char *type, *expected;
    } cases[] = {{"NOW", "Take call now"},
                 {"CAMPON", "Queue call now"},
                 {"VMAIL", "Send call to voicemail"},
                 {"TIMEOUT", "Page Timeout"},
                 {"DISMISS", "Page Dismissed"},
                 {"RETRACT", "Page Reclaimed"},
                 {"TEXT", "See you at 3"},
                 {"FAIL", ""},
                 {"", ""}};
    reply.ReplyText = "See you at 3";
    for (const Case& c : cases) {
        reply.ReplyType = c.type;
        EXPECT_EQ(reply.GetResponseText(), c.expected) << c.type;
        // A reply counts as given exactly where it has a text to show; the comparison looks at the
        // first character of the expected text.
        EXPECT_EQ(reply.HasReply(), *c.expected != '\0');
    }
    reply.ReplyType = "NOW";
    // An error outweighs the type: "NOW" counted as a reply in the loop above and no longer does.
    reply.PageError = true;
    EXPECT_FALSE(reply.HasReply());
    reply.Clear();
    EXPECT_EQ(reply.ReplyType, "");
    EXPECT_FALSE(reply.PageError);
}

} // namespace
} // namespace console::testing
