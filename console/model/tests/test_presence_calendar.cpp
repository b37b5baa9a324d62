/*
 * Checks the texts and pictures derived from page replies, meetings and contact status, and the
 * links between contacts, redirect contacts and calendar profiles. Those links are raw pointers
 * held on both sides, so several tests delete one end and check that the other has let go. A
 * profile is found by e-mail address, through an index that must keep in step with the list of
 * profiles.
 */
#include <gtest/gtest.h>

#include "console/model/page_messages.h"
#include "console/model/presence_calendar.h"
#include "directory_fixture.h"

namespace console::testing {
namespace {

TEST(PageReplyTest, TypesGiveTheirTextsStatusAndAction) {
    struct Case {
        const char* type;
        const char* replyText;
        bool hasReply;
        const char* status;
        bool action;
    };
    // For TEXT the text itself decides: empty means no reply, while On my way counts as one. NOW,
    // VMAIL and RETRACT are replies even without text, and OTHER is none despite having some. Only
    // NOW and VMAIL ask for an action.
    const Case cases[] = {
        {"NOW", "", true, "Page Response", true},
        {"VMAIL", "", true, "Page Response", true},
        {"TEXT", "", false, "Page Response", false},
        {"TEXT", "On my way", true, "Page Response", false},
        {"RETRACT", "", true, "Page Reclaimed", false},
        {"FAIL", "", false, "Page Error", false},
        {"OTHER", "x", false, "", false},
    };
    for (const Case& c : cases) {
        TXMLMsgResponse reply;
        reply.ReplyType = c.type;
        reply.ReplyText = c.replyText;
        EXPECT_EQ(reply.HasReply(), c.hasReply) << c.type << c.replyText;
        EXPECT_EQ(reply.GetReplyStatusText(), c.status) << c.type;
        EXPECT_EQ(reply.IsActionReply(), c.action) << c.type;
    }
}

TEST(MeetingTest, TimesOrAllDay) {
    TMeeting meeting;
    meeting.Start = platform::encodeDateTime({2026, 3, 4, 9, 5});
    meeting.End = platform::encodeDateTime({2026, 3, 4, 10, 30});
    EXPECT_EQ(meeting.GetTimeText(), "09:05 - 10:30");
    // The start and end set above are still there; the all-day flag simply takes precedence over
    // them.
    meeting.AllDay = true;
    EXPECT_EQ(meeting.GetTimeText(), "All Day");
    meeting.BusyStatus = 3;
    EXPECT_EQ(meeting.GetBusyStatusText(), "Out of Office");
}

using PresenceTest = DirectoryTest;

TEST_F(PresenceTest, RedirectionShowsTheNumbersContactWhenThereIsOne) {
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    TContactDetails* bob = addContact("C2", "Bob", "Baker");
    addNumber(bob, "N2", "0207 946 0000", 4, dirViews().ExternalView);
    TDSKContactStatus status(ann);
    // Points the contact at a local status, so it is set back to null before the status goes out
    // of scope.
    ann->ContactStatus = &status;

    status.SetRedirectNumber("0123 456");
    EXPECT_EQ(status.GetStatusText(), "0123 456");
    // The blanks around the number are dropped, it matches bob's entry, and the text becomes his
    // name with the number in brackets. The earlier number matched nobody and was shown as it
    // stood.
    status.SetRedirectNumber(" 0207 946 0000 ");
    EXPECT_EQ(status.GetStatusText(), "Baker Bob (0207 946 0000)");
    // The link is kept on both sides: bob lists ann as a referrer for as long as her status
    // redirects to him.
    EXPECT_EQ(bob->Referrers.IndexOfObject(ann), 0);
    EXPECT_EQ(status.GetStatusImage(), DirectoryImage(DirectoryPicture::PresenceAvailableRedirect));

    // The redirect contact going first leaves no link behind.
    contacts().DeleteContact("C2");
    EXPECT_EQ(status.RedirectContact(), nullptr);
    ann->ContactStatus = nullptr;
}

TEST_F(PresenceTest, PictureFollowsAvailabilityAndRedirection) {
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    TDSKContactStatus status(ann);
    struct Case {
        bool unavailable;
        const char* number;
        DirectoryPicture picture;
    };
    const Case cases[] = {
        {false, "", DirectoryPicture::PresenceAvailable},
        {false, "0123", DirectoryPicture::PresenceAvailableRedirect},
        {true, "", DirectoryPicture::PresenceUnavailable},
        {true, "0123", DirectoryPicture::PresenceUnavailableRedirect},
    };
    for (const Case& c : cases) {
        status.DoNotDisturb = c.unavailable;
        // One status object serves all cases, so the empty number in the third case must also
        // clear the redirection left by the second.
        status.SetRedirectNumber(c.number);
        EXPECT_EQ(status.GetStatusImage(), DirectoryImage(c.picture)) << c.unavailable << c.number;
    }
}

TEST_F(PresenceTest, EmailItemLinksTheCalendarProfile) {
    context.G_ProfilesList = std::make_unique<TProfilesList>();
    auto made = std::make_unique<TProfile>();
    made->Email = "ann@example.org";
    TProfile* profile = made.get();
    context.G_ProfilesList->AddProfile("PR1", std::move(made));
    TContactDetails* ann = addContact("C1", "Ann", "Adams");

    // The address differs from the profile's in upper and lower case only, and must still match.
    contacts().ApplyContactItem(ann, propertyRef("EMAIL"), 1, "ANN@example.org", "C1-E");
    EXPECT_EQ(ann->Profile, profile);
    EXPECT_EQ(profile->Contacts.Count(), 1);

    // Reuses the item reference C1-E, so the address is replaced. The old profile has to lose the
    // contact as well as the contact its profile.
    contacts().ApplyContactItem(ann, propertyRef("EMAIL"), 1, "other@example.org", "C1-E");
    EXPECT_EQ(ann->Profile, nullptr);
    EXPECT_EQ(profile->Contacts.Count(), 0);

    contacts().ApplyContactItem(ann, propertyRef("EMAIL"), 1, "ann@example.org", "C1-E");
    // Frees the only profile while the contact is linked to it again, so the contact's pointer
    // must be cleared on the way.
    context.G_ProfilesList->DeleteProfile(0);
    EXPECT_EQ(ann->Profile, nullptr);
}

TEST(ProfilesListTest, TheEmailIndexFollowsTheList) {
    TProfilesList profiles;
    for (const char* email : {"a@example.org", "b@example.org"}) {
        auto made = std::make_unique<TProfile>();
        made->Email = email;
        profiles.AddProfile(email, std::move(made));
    }
    // Hands ownership to the caller, so the profile lives on while the list and its e-mail index
    // no longer know it.
    std::unique_ptr<TProfile> taken = profiles.RemoveProfile(profiles.IndexOf("a@example.org"));
    EXPECT_EQ(taken->Email, "a@example.org");
    EXPECT_EQ(profiles.FindProfileByEmail("a@example.org"), nullptr);
    profiles.Clear();
    EXPECT_EQ(profiles.FindProfileByEmail("b@example.org"), nullptr); // not a freed profile
}

} // namespace
} // namespace console::testing
