// The console's message texts in ten languages and the choice of the language.
//
// Every message, caption and status text that the console composes comes from the table; the
// active language's texts sit in the global texts of message_text_globals.h (strABOUT, ...),
// with English wherever a language has no text of its own. Main thread only; other threads
// may read the global texts once start-up has chosen the language.
#pragma once

#include "console/texts/message_text_globals.h"

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Numbered 1 to 10 in this order; English is the base language.
enum class Language : int {
    English = 1,
    French,
    German,
    Spanish,
    Italian,
    Danish,
    Finnish,
    Dutch,
    Norwegian,
    Swedish
};
inline constexpr int kLanguageCount = 10;

// "English", "French", ... for languages 1..10.
std::string_view languageName(Language language);
// The language of a name, ignoring case; nothing when it is not one of the ten.
std::optional<Language> findLanguage(std::string_view name);

// The captions of the standard message-box buttons and titles.
enum class DialogText {
    Abort,
    All,
    Cancel,
    Confirm,
    Error,
    Help,
    Ignore,
    Information,
    No,
    NoToAll,
    Ok,
    Retry,
    Warning,
    Yes,
    YesToAll
};
const std::string& dialogText(DialogText which, Language language);

// The form that holds the table. While it exists the global texts hold the active language.
class TStringConstantsForm {
public:
    // Reads the table in English and joins the multi-line texts.
    TStringConstantsForm();
    // Clears the global texts.
    ~TStringConstantsForm();
    TStringConstantsForm(const TStringConstantsForm&) = delete;
    TStringConstantsForm& operator=(const TStringConstantsForm&) = delete;

    // The start-up choice from the "Default Language" setting (nothing: the value is absent).
    // A name that is not one of the ten gives English. When the language changes, the texts are
    // read and joined again.
    void applyDefaultLanguage(const std::optional<std::string>& defaultLanguage);
    void setActiveLanguage(Language language);
    Language activeLanguage() const { return language_; }

    // Reads every entry in the active language into its global text.
    void UpdateStrings();

    // The global text of an identifier ("strABOUT"), or nullptr.
    static const std::string* find(std::string_view identifier);
    // The table's own text of an entry in a language, English where it has none; nullptr for
    // an unknown identifier. Not joined.
    static const char* tableText(std::string_view identifier, Language language);
    // The active language's text of the entry whose English text is `english` (the first such
    // entry); `english` itself when no entry has it.
    static std::string translate(std::string_view english);

private:
    void siLang1ChangeLanguage();
    Language language_ = Language::English;
};

// Joins the multi-line texts (continuation lines after CR) on the texts just read.
void BuildMultiLineTexts();

// The active language of the console (English while no form exists).
Language activeLanguage();

} // namespace console
