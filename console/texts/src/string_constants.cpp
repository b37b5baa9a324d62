/*
 * Keeps the global message texts in step with the active language. UpdateStrings copies the raw
 * table texts into the globals and BuildMultiLineTexts then joins some of them in place, so the
 * two run as a pair in that order, both at construction and at each change of language. Look-ups
 * by identifier or English wording go through maps built on first use. The language is held both
 * in the form and in gActive, which serves the functions that have no form at hand.
 */
#include "console/texts/string_constants.h"

#include "message_text_table.h"

#include <array>
#include <unordered_map>

#include "platform/text.h"

namespace console {

namespace {
// Position i names language i + 1, so the order must match the enum.
constexpr std::array<std::string_view, kLanguageCount> kNames = {"English",   "French", "German",  "Spanish",
                                                                 "Italian",   "Danish", "Finnish", "Dutch",
                                                                 "Norwegian", "Swedish"};

Language gActive = Language::English;

// The keys are views of the table's own identifiers, not copies. For a repeated identifier,
// emplace would keep the first row.
const std::unordered_map<std::string_view, const MessageTextEntry*>& index() {
    static const auto map = [] {
        std::unordered_map<std::string_view, const MessageTextEntry*> m;
        for (const auto& e : kMessageTextTable)
            m.emplace(e.identifier, &e);
        return m;
    }();
    return map;
}

// The base-language rule: an empty or missing translation yields the English text.
const char* textIn(const MessageTextEntry& e, Language language) {
    // Languages count from 1 and columns from 0: French, 2, reads texts[1]. The language must lie
    // in 1 to 10, as nothing here checks it.
    const char* t = e.texts[static_cast<int>(language) - 1];
    return t && *t ? t : e.texts[0];
}
} // namespace

std::string_view languageName(Language language) {
    const int i = static_cast<int>(language);
    return i >= 1 && i <= kLanguageCount ? kNames[static_cast<size_t>(i - 1)] : std::string_view();
}

std::optional<Language> findLanguage(std::string_view name) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (platform::equalsIgnoreCase(kNames[static_cast<size_t>(i)], name))
            return static_cast<Language>(i + 1);
    return std::nullopt;
}

// The captions are copied into strings once, with English filled in for gaps, so the returned
// reference stays valid until the program ends. A language outside 1 to 10 gets the English
// caption.
const std::string& dialogText(DialogText which, Language language) {
    static const auto table = [] {
        std::array<std::array<std::string, kLanguageCount>, kDialogTextCount> t;
        for (int w = 0; w < kDialogTextCount; ++w)
            for (int l = 0; l < kLanguageCount; ++l) {
                const char* s = kDialogTextTable[w].texts[l];
                t[static_cast<size_t>(w)][static_cast<size_t>(l)] =
                    s && *s ? s : kDialogTextTable[w].texts[0];
            }
        return t;
    }();
    int l = static_cast<int>(language);
    if (l < 1 || l > kLanguageCount)
        l = 1;
    return table[static_cast<size_t>(which)][static_cast<size_t>(l - 1)];
}

TStringConstantsForm::TStringConstantsForm() {
    language_ = Language::English;
    gActive = language_;
    UpdateStrings();
    BuildMultiLineTexts();
}

// The globals are shared by all forms, so destroying one form empties the texts for any other
// still alive.
TStringConstantsForm::~TStringConstantsForm() {
    for (const auto& e : kMessageTextTable)
        e.global->clear();
    gActive = Language::English;
}

// Assigning, not appending, wipes out the earlier joins, which is what lets BuildMultiLineTexts
// run again.
void TStringConstantsForm::UpdateStrings() {
    for (const auto& e : kMessageTextTable)
        *e.global = textIn(e, language_);
}

void TStringConstantsForm::siLang1ChangeLanguage() {
    UpdateStrings();
    BuildMultiLineTexts();
}

void TStringConstantsForm::setActiveLanguage(Language language) {
    if (language == language_)
        return; // the texts are read again only when the language changes
    // Both copies change before the texts are read: UpdateStrings goes by language_, translate by
    // gActive.
    language_ = language;
    gActive = language;
    siLang1ChangeLanguage();
}

// An absent setting and an unknown name such as "Klingon" both leave chosen empty and end in
// English. If the result is already active, setActiveLanguage does nothing.
void TStringConstantsForm::applyDefaultLanguage(const std::optional<std::string>& defaultLanguage) {
    std::optional<Language> chosen;
    if (defaultLanguage)
        chosen = findLanguage(*defaultLanguage);
    if (!chosen)
        chosen = findLanguage("English");
    if (chosen)
        setActiveLanguage(*chosen);
}

// The pointer leads to the live global, so what it shows is joined and changes with the language.
const std::string* TStringConstantsForm::find(std::string_view identifier) {
    auto it = index().find(identifier);
    return it == index().end() ? nullptr : it->second->global;
}

const char* TStringConstantsForm::tableText(std::string_view identifier, Language language) {
    auto it = index().find(identifier);
    return it == index().end() ? nullptr : textIn(*it->second, language);
}

std::string TStringConstantsForm::translate(std::string_view english) {
    // The map is keyed by the raw English column, so the wording must match exactly, including
    // case and blanks. Rows without English text are left out, since a view cannot be built from
    // null. The answer comes from the table and is therefore not joined.
    static const auto byEnglish = [] {
        std::unordered_map<std::string_view, const MessageTextEntry*> m;
        for (const auto& e : kMessageTextTable)
            if (e.texts[0])
                m.emplace(e.texts[0], &e);
        return m;
    }();
    const auto it = byEnglish.find(english);
    return it == byEnglish.end() ? std::string(english) : std::string(textIn(*it->second, gActive));
}

// Works in place and must run exactly once after each UpdateStrings: a second run would append A1
// to strMSG_FAILED_CONNECTION_A again. The texts used as second parts are only read.
void BuildMultiLineTexts() {
    const std::string cr = "\r";
    strMSG_FAILED_CONNECTION_A = strMSG_FAILED_CONNECTION_A + cr + strMSG_FAILED_CONNECTION_A1;
    strMSG_FAILED_CONNECTION_C =
        strMSG_FAILED_CONNECTION_C + cr + cr + strMSG_FAILED_CONNECTION_C1 + cr + strMSG_FAILED_CONNECTION_C2;
    strMSG_FAILED_LOGIN_B = strMSG_FAILED_LOGIN_B + cr + strMSG_FAILED_LOGIN_B1;
    for (std::string* s : {&strMSG_READY_STATUS_A, &strMSG_CNT_HDR_FAILURE_A, &strMSG_CNT_NMB_FAILURE_A,
                           &strMSG_CNT_INF_FAILURE_A, &strMSG_IVD_EXTN_NUMBER_A})
        *s += cr;
    strDUE_TO_REASON = cr + strDUE_TO_REASON + cr + cr;
}

Language activeLanguage() {
    return gActive;
}

} // namespace console
