// Schema reading (class chain, content rules, loops, missing schema) against the scripted
// responder, the schema text helpers, and the small text functions of the client.
#include "ldap_responder.h"

#include "serverlink/ldap_filter.h"
#include "serverlink/ldap_schedule.h"
#include "serverlink/vel_ldap.h"

#include <gtest/gtest.h>

using namespace serverlink;
using ldaptest::Entry;
using ldaptest::LdapResponder;

namespace {

using Names = std::vector<std::string>;

TEST(LdapSchemaText, ListsAfterTheirKeywords) {
    const std::string def = "NAME 'contact' DESC 'x' SUP organizationalPerson STRUCTURAL MUST ( cn $ Sn ) "
                            "MAY ( mail $ telephoneNumber $ CN ) )";
    Names may, must, aux;
    TVelLDAP::GetOptionalAttributes(def, may);
    TVelLDAP::GetMandatoryAttributes(def, must);
    // Adds the MAY names to the MUST names already in the list. "CN" is dropped because "cn" is
    // there, while `may`, filled from an empty list, keeps it in the case of the definition.
    TVelLDAP::GetOptionalAttributes(def, must); // names already there are skipped without regard to case
    EXPECT_EQ(may, (Names{"mail", "telephoneNumber", "CN"}));
    EXPECT_EQ(must, (Names{"cn", "Sn", "mail", "telephoneNumber"}));
    EXPECT_EQ(TVelLDAP::GetSuperClass(def), "organizationalPerson");

    Names single;
    // A single name may stand without parentheses; the ")" that closes the whole definition must
    // not become part of the list.
    TVelLDAP::GetOptionalAttributes("NAME 'x' SUP top MAY description )", single);
    EXPECT_EQ(single, (Names{"description"}));
    // No SUP gives an empty name, which is how a walk up the class chain can tell that it has
    // reached the top.
    EXPECT_EQ(TVelLDAP::GetSuperClass("NAME 'top' ABSTRACT MUST objectClass )"), "");

    TVelLDAP::GetAuxiliaryClasses("NAME 'contact' AUX ( mailRecipient $ secretary ) )", aux);
    // Unlike the attribute lists above, this one ends with an empty name, which code that loops
    // over the classes has to expect.
    EXPECT_EQ(aux, (Names{"mailRecipient", "secretary", ""}));
    Names none;
    TVelLDAP::GetOptionalAttributes("NAME 'x' MUST cn )", none);
    EXPECT_TRUE(none.empty());
}

TEST(LdapSchemaText, ClassDefinitionsAreFoundWithoutRegardToCase) {
    const std::string text = "( 2.5.6.0 NAME 'top' ABSTRACT MUST objectClass )\r\n"
                             "( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )\r\n";
    // The result starts at NAME, without the "(" and the OID, which is the form the list helpers
    // above are given. The quoted name has to match as a whole: "per" does not find 'person'.
    EXPECT_EQ(TVelLDAP::FindClassData(text, "PERSON"), "NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )");
    EXPECT_EQ(TVelLDAP::FindClassData(text, "top"), "NAME 'top' ABSTRACT MUST objectClass )");
    EXPECT_EQ(TVelLDAP::FindClassData(text, "per"), "");
}

TEST(LdapText, FilterValuesGUIDsAndChangeTypes) {
    // The characters with a meaning in a filter, and the zero byte, become a backslash and two hex
    // digits. Other bytes pass unchanged, even \xE9, which is not valid UTF-8 on its own.
    struct {
        std::string in, out;
    } escapes[] = {{"plain value", "plain value"},
                   {"a*b", "a\\2ab"},
                   {"x)(|(cn=*", "x\\29\\28|\\28cn=\\2a"},
                   {"back\\slash", "back\\5cslash"},
                   {std::string("nul\0byte", 8), "nul\\00byte"},
                   {"\xE9t\xE9", "\xE9t\xE9"}};
    for (const auto& e : escapes)
        EXPECT_EQ(EscapeLDAPFilterValue(e.in), e.out) << e.in;

    // Two upper-case digits for each byte: the leading 00 and the 1F keep their zeros, so
    // different values cannot run together into one key.
    EXPECT_EQ(TVelLDAP::BuildGUIDString(std::string("\x00\x1f\xa0\xff", 4)), "001FA0FF");
    EXPECT_EQ(TVelLDAP::BuildGUIDString(""), "");

    // The deleted flag outranks the notice type: true with type 1 (add) is still a deletion. Next
    // comes the type, so 4 gives modified though the stamps are equal. Type 0 means no notice, and
    // then the stamps decide: equal is added, different is modified.
    TALDRecord r;
    r.Created = r.Changed = "20260101000000Z";
    EXPECT_EQ(TVelLDAP::GetIPChangeType(r, true, 1), LDAPEVT_DELETED);
    EXPECT_EQ(TVelLDAP::GetIPChangeType(r, false, 0), LDAPEVT_ADDED);
    EXPECT_EQ(TVelLDAP::GetIPChangeType(r, false, 4), LDAPEVT_MODIFIED);
    r.Changed = "20260102000000Z";
    EXPECT_EQ(TVelLDAP::GetIPChangeType(r, false, 0), LDAPEVT_MODIFIED);
    EXPECT_EQ(TVelLDAP::GetIPChangeType(r, false, 1), LDAPEVT_ADDED);
}

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The entry with the empty DN is the server's root entry. Its subschemaSubentry names
        // where the schema is kept, so FindSchema has two reads to make before it can look at a
        // class.
        responder_.putEntry({"", {{"subschemaSubentry", {"cn=Subschema"}}}});
        responder_.putEntry(
            {"cn=Subschema",
             {{"objectClasses",
               {"( 2.5.6.0 NAME 'top' ABSTRACT MUST objectClass )",
                "( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) MAY ( userPassword $ "
                "description ) )",
                "( 2.5.6.7 NAME 'organizationalPerson' SUP person STRUCTURAL MAY ( title $ ou ) )",
                "( 1.2.840.113556.1.5.15 NAME 'contact' SUP organizationalPerson STRUCTURAL MAY ( notes $ "
                "title ) )",
                "( 1.1 NAME 'mailRecipient' SUP top AUXILIARY MAY ( mail $ proxyAddresses ) )",
                "( 1.2 NAME 'secretary' SUP top AUXILIARY MAY assistant )",
                "( 1.3 NAME 'loopA' SUP loopB MAY a )", "( 1.4 NAME 'loopB' SUP loopA MAY b )"}},
              {"dITContentRules",
               {"( 1.2.840.113556.1.5.15 NAME 'contact' AUX ( mailRecipient $ secretary ) )"}}}});
        ASSERT_EQ(client_.Init("127.0.0.1", responder_.port(), VELLDAP_AD), 0);
        ASSERT_EQ(client_.Login("cn=reader", "pw", 3), 0);
    }
    LdapResponder responder_;
    // Declared after the responder and so destroyed before it: the client can still close its
    // session with a live server.
    TVelLDAP client_{nullptr};
};

TEST_F(SchemaTest, ClassChainThenAuxiliaryClasses) {
    Names both, optional, mandatory;
    ASSERT_EQ(client_.FindSchema("contact", both, SCHEMA_BOTH), 0);
    // The order shows the walk. contact gives notes and title; organizationalPerson adds ou, its
    // title being a repeat; person gives its optional names before sn and cn; top gives
    // objectClass. The auxiliary classes of the content rule come after the whole chain.
    EXPECT_EQ(both, (Names{"notes", "title", "ou", "userPassword", "description", "sn", "cn", "objectClass",
                           "mail", "proxyAddresses", "assistant"}));
    ASSERT_EQ(client_.FindSchema("CONTACT", optional, SCHEMA_OPTIONAL), 0);
    EXPECT_EQ(optional, (Names{"notes", "title", "ou", "userPassword", "description", "mail",
                               "proxyAddresses", "assistant"}));
    ASSERT_EQ(client_.FindSchema("contact", mandatory, SCHEMA_MANDATORY), 0);
    EXPECT_EQ(mandatory, (Names{"sn", "cn", "objectClass"}));
}

TEST_F(SchemaTest, ALoopingSuperclassChainEnds) {
    Names names;
    // loopA names loopB as its parent and loopB names loopA. Each class gives its attribute once,
    // and the walk has to stop on coming back to loopA or it would go on for ever.
    ASSERT_EQ(client_.FindSchema("loopA", names, SCHEMA_BOTH), 0);
    EXPECT_EQ(names, (Names{"a", "b"}));
}

TEST_F(SchemaTest, MissingSchemaEntries) {
    Names names;
    // The root entry is now there without the attribute that points to the schema, which has its
    // own code, 10002. Below, the pointer is there but leads to no entry, which gives 10003.
    responder_.putEntry({"", {{"namingContexts", {"dc=corp"}}}});
    EXPECT_EQ(client_.FindSchema("contact", names, SCHEMA_BOTH), 10002);
    responder_.putEntry({"", {{"subschemaSubentry", {"cn=Gone"}}}});
    responder_.putEntry({"cn=x,cn=Gone", {}}); // the base exists below, its entry does not come back
    EXPECT_EQ(client_.FindSchema("contact", names, SCHEMA_BOTH), 10003);
    EXPECT_TRUE(names.empty());
}

} // namespace

// The stored start layout is fixed: month first, "/" and ":" whatever the locale.
TEST(LdapScheduleStart, OneLayoutWrittenAndReadBack) {
    // The hours cover the turns of the 12-hour clock: 0 is written as 12 AM, 12 as 12 PM and 23 as
    // 11 PM. The year keeps its last two digits.
    struct Case {
        TScheduleStart start;
        const char* text;
    } cases[] = {
        {{2026, 12, 17, 0, 5, 9}, "12/17/26 12:05:09 AM"},
        {{2027, 1, 2, 12, 0, 0}, "01/02/27 12:00:00 PM"},
        {{2028, 2, 29, 23, 59, 59}, "02/29/28 11:59:59 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatScheduleStart(c.start), c.text);
        TScheduleStart read;
        ASSERT_TRUE(ParseScheduleStart(c.text, read));
        // Writing the parsed value out again compares all the fields at once; the hour is also
        // checked by itself, as it is the one that is converted.
        EXPECT_EQ(FormatScheduleStart(read), c.text);
        EXPECT_EQ(read.Hour, c.start.Hour);
    }
    // Holds a valid start before the bad texts are parsed, to show that a refused text leaves its
    // year alone. 02/29/27 is refused because 2027 is no leap year, and 1:00:00 because each field
    // needs two digits.
    TScheduleStart kept{2030, 5, 6, 7, 8, 9};
    for (const char* bad : {"", "17.12.26 12:05:09 AM", "13/01/26 01:00:00 AM", "02/29/27 01:00:00 AM",
                            "01/01/26 00:00:00 AM", "01/01/26 01:00:00 XM", "01/01/26 1:00:00 AM"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseScheduleStart(bad, kept));
    }
    EXPECT_EQ(kept.Year, 2030);
}
