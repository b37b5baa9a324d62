/*
 * Checks the language choice, the fallback to English, the joined texts and the clearing at the
 * end, against the real compiled-in table. Tests create their own form, because the global texts
 * are filled only while one exists and its destructor empties them for the next test. Expected
 * joined texts are built from tableText, which gives the raw entry, and compared with the globals.
 */
#include "console/texts/string_constants.h"

#include <gtest/gtest.h>

using namespace console;

TEST(StringConstants, DefaultLanguageChoosesByNameIgnoringCaseAndFallsBackToEnglish) {
    struct Case {
        std::optional<std::string> setting;
        Language expected;
    } cases[] = {{std::nullopt, Language::English}, {"french", Language::French},
                 {"FRENCH", Language::French},      {"German", Language::German},
                 {"Klingon", Language::English},    {"", Language::English},
                 {"Swedish", Language::Swedish}};
    for (const auto& c : cases) {
        // A fresh form starts each case in English, so no case can pass on the language left by
        // the one before.
        TStringConstantsForm form;
        form.applyDefaultLanguage(c.setting);
        EXPECT_EQ(form.activeLanguage(), c.expected) << c.setting.value_or("(absent)");
        // The free function reads a separate variable, so it is checked beside the form's own
        // value.
        EXPECT_EQ(activeLanguage(), c.expected);
    }
}

TEST(StringConstants, TextsFollowTheLanguageWithEnglishWhereATranslationIsMissing) {
    TStringConstantsForm form;
    // The blanks and quotes at the ends are part of these texts and must survive, as names are put
    // next to them.
    EXPECT_EQ(strABOUT, "About ");
    EXPECT_EQ(strA_PRIMARY_SERVER, " a Primary Server");
    EXPECT_EQ(strCALLER, "Caller          ");
    EXPECT_EQ(strHAS_COME_BACK_ONLINE, "\" has come back on line.");
    EXPECT_EQ(strYOUR_PRIMARY_SERVER, "Your Primary Server: \"");
    // A wrong text in the table is mended: adding a contact does not fail to "delete" it.
    EXPECT_EQ(strMSG_FAILED_ADD_CONTACT, "Unable to add contact details.");

    // One form goes from French to German here, so the second set of checks also shows that a
    // change overwrites the earlier language.
    form.applyDefaultLanguage(std::string("french"));
    EXPECT_EQ(strALL_QUEUES_TEXT, "Toutes les files");
    EXPECT_EQ(strSET_EMERGENCY_MODE, "Set Emergency Mode"); // English only entry
    form.applyDefaultLanguage(std::string("German"));
    EXPECT_EQ(strSET_EMERGENCY_MODE, "Set Emergency Mode");
    EXPECT_EQ(strRETRIEVED_CALL_OPTIONS_TEXT, "Retrieved Call Options");
    // Only the difference from English is required, which proves a German text exists without
    // fixing its wording.
    EXPECT_NE(strALL_QUEUES_TEXT, "All Queues");
}

TEST(StringConstants, MultiLineTextsAreJoinedInEveryLanguage) {
    TStringConstantsForm form;
    // For l = 1 the language is already active and setActiveLanguage returns at once, so this
    // round checks the constructor's join; rounds 2 to 10 check the join after a change.
    for (int l = 1; l <= kLanguageCount; ++l) {
        const auto language = static_cast<Language>(l);
        form.setActiveLanguage(language);
        const std::string a = TStringConstantsForm::tableText("strMSG_FAILED_CONNECTION_A", language);
        const std::string a1 = TStringConstantsForm::tableText("strMSG_FAILED_CONNECTION_A1", language);
        EXPECT_EQ(strMSG_FAILED_CONNECTION_A, a + "\r" + a1) << l;
        EXPECT_EQ(strMSG_FAILED_CONNECTION_A1, a1); // the second half keeps its own text
        const std::string c = TStringConstantsForm::tableText("strMSG_FAILED_CONNECTION_C", language);
        EXPECT_EQ(strMSG_FAILED_CONNECTION_C,
                  c + "\r\r" + strMSG_FAILED_CONNECTION_C1 + "\r" + strMSG_FAILED_CONNECTION_C2);
        EXPECT_EQ(strMSG_FAILED_LOGIN_B,
                  std::string(TStringConstantsForm::tableText("strMSG_FAILED_LOGIN_B", language)) + "\r" +
                      strMSG_FAILED_LOGIN_B1);
        const std::string due = TStringConstantsForm::tableText("strDUE_TO_REASON", language);
        EXPECT_EQ(strDUE_TO_REASON, "\r" + due + "\r\r");
        // These five have no second part and only gain a CR at the end.
        for (const char* id :
             {"strMSG_READY_STATUS_A", "strMSG_CNT_HDR_FAILURE_A", "strMSG_CNT_NMB_FAILURE_A",
              "strMSG_CNT_INF_FAILURE_A", "strMSG_IVD_EXTN_NUMBER_A"})
            EXPECT_EQ(*TStringConstantsForm::find(id),
                      std::string(TStringConstantsForm::tableText(id, language)) + "\r")
                << id;
    }
    // Going back to English does not join twice.
    form.setActiveLanguage(Language::English);
    // The loop ended in Swedish, so this return to English reads the texts afresh. Joining without
    // that reading would leave the second part in the text twice.
    EXPECT_EQ(strMSG_FAILED_CONNECTION_A,
              "A connection failure has occurred attempting to connect to\rserver: ");
    EXPECT_EQ(strDUE_TO_REASON, "\rThe following error was returned:\r\r");
}

TEST(StringConstants, TableIsCompleteAndTranslationsAreEightBit) {
    TStringConstantsForm form;
    // Adding or removing a table entry means changing this number too.
    EXPECT_EQ(kMessageTextCount, 519);
    EXPECT_EQ(TStringConstantsForm::find("strNO_SUCH_TEXT"), nullptr);
    // Compares addresses: find must hand out the global itself, not a copy of its text.
    EXPECT_EQ(TStringConstantsForm::find("strABOUT"), &strABOUT);
    // French and German texts hold Windows-1252 letters, never UTF-8 sequences.
    form.setActiveLanguage(Language::French);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the 'e'
    // of "essayer" would be read as part of it. "f\xfcr" needs no split, since 'r' is not a hex
    // digit. The language is passed in, so the Spanish and German captions can be checked while
    // French is active.
    EXPECT_EQ(dialogText(DialogText::Retry, Language::French), "R\xe9"
                                                               "essayer");
    EXPECT_EQ(dialogText(DialogText::Yes, Language::Spanish), "S\xed");
    EXPECT_EQ(dialogText(DialogText::No, Language::English), "No");
    EXPECT_EQ(dialogText(DialogText::YesToAll, Language::German), "Ja f\xfcr alle");
}

// For seven texts, a translation must begin and end with a blank exactly where the English does;
// otherwise words would run together, or gain a gap, when texts are put side by side.
TEST(StringConstants, TranslationsKeepTheBlanksThatJoinedTextsRelyOn) {
    TStringConstantsForm form;
    const std::string english[] = {
        "strA_PRIMARY_SERVER",         "strABOUT",   "strCANNOT_BE_LOCATED", "strIS_LOGGED_IN_AT",
        "strMSG_FAILED_CONNECTION_A1", "strSECONDS", "strYOUR_EXTENSION"};
    int checked = 0;
    // Starts at 2 because comparing English with itself would show nothing.
    for (int l = 2; l <= kLanguageCount; ++l) {
        const auto language = static_cast<Language>(l);
        form.setActiveLanguage(language);
        for (const auto& id : english) {
            const std::string en = TStringConstantsForm::tableText(id, Language::English);
            const std::string text = *TStringConstantsForm::find(id);
            // ASSERT stops the test here, since front() and back() on an empty string are
            // undefined.
            ASSERT_FALSE(text.empty()) << id;
            EXPECT_EQ(en.front() == ' ', text.front() == ' ') << id << " " << l;
            EXPECT_EQ(en.back() == ' ', text.back() == ' ') << id << " " << l;
            ++checked;
        }
        // The caption must fill 16 bytes in each of these languages. With single-byte letters that
        // is also 16 characters.
        EXPECT_EQ(strCALLER.size(), 16u) << l;
        EXPECT_EQ(strHAS_COME_BACK_ONLINE.front(), '"') << l;
        EXPECT_EQ(strYOUR_PRIMARY_SERVER.back(), '"') << l;
        // This text must differ from English in all nine languages, whereas the next one must read
        // as in English in all of them.
        EXPECT_NE(strUNABLE_TO_ANSWER_CALL, "Unable to answer call.") << l;
        EXPECT_EQ(strCALLS_NO_LONGER_APPEAR, "If you continue calls will no longer appear in the queue(s).")
            << l;
    }
    // Nine languages times seven texts, 63 checks; a shortened loop or list would show up here.
    EXPECT_EQ(checked, 9 * 7);
}

// The inner block ends the form's life, so the last two checks see the state its destructor
// leaves.
TEST(StringConstants, ClosingTheFormClearsTheTexts) {
    {
        TStringConstantsForm form;
        EXPECT_FALSE(strABOUT.empty());
    }
    EXPECT_TRUE(strABOUT.empty());
    EXPECT_EQ(activeLanguage(), Language::English);
}

// The model names a text by its English wording; the window answers in the active language.
TEST(StringConstants, AnEnglishTextIsTranslatedIntoTheActiveLanguage) {
    TStringConstantsForm form;
    form.setActiveLanguage(Language::French);
    EXPECT_EQ(TStringConstantsForm::translate("Headset"), "Casque");
    // A wording that is not in the table comes back unchanged, so a caller can pass any text
    // through.
    EXPECT_EQ(TStringConstantsForm::translate("No such text anywhere"), "No such text anywhere");
    form.setActiveLanguage(Language::English);
    // With English active, the look-up still finds the entry and returns its English column.
    EXPECT_EQ(TStringConstantsForm::translate("Headset"), "Headset");
}
