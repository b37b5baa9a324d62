/*
 * Finds contacts in two ways. The directory search turns the filter boxes into a
 * TContactSearchRule and tests contacts against it in short slices on the event loop, handing each
 * hit to the editor. Resume starts it, postSlice queues a slice, and runUntil does the work; next_
 * keeps the place between slices, and generation_ tells a queued slice whether its search is still
 * the current one. FindMatchingContact instead runs straight through the list, comparing named
 * fields with given values, some of which are comma texts split by CommaTextItems.
 */
#include "admin/tables/contact_search.h"

#include <algorithm>
#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/text.h"

namespace admin {

namespace {

bool isNumberKind(std::string_view name) {
    return std::find(std::begin(kNumberKinds), std::end(kNumberKinds), name) != std::end(kNumberKinds);
}

// The value of the contact's first item of the property (its own ContactRef on the item).
const std::string* itemValue(const TContactDetails& c, const TQDXContactProperties* property) {
    if (property == nullptr)
        return nullptr;
    for (const auto& item : c.Items)
        if (item->PropertyRef == property->PropertyRef && item->ContactRef == c.ContactRef)
            return &item->PropertyData;
    return nullptr;
}

// The search text must already be upper-cased. An empty list gives false, whatever the text.
bool anyContains(const TQDXContactItemsList& list, std::string_view upper) {
    for (const auto& item : list)
        if (platform::containsUpperCased(item->PropertyData, upper))
            return true;
    return false;
}

// A missing value is treated as empty text, so it matches only an empty search text.
bool valueContains(const std::string* value, std::string_view upper) {
    return value != nullptr ? platform::containsUpperCased(*value, upper) : upper.empty();
}

} // namespace

// A box holding only blanks counts as unused. For example, "Ann", " ", "12" and "" switch on first
// name and extension and add 2 to CriteriaCount.
std::unique_ptr<TSearchParameters> TSearchParameters::FromFilterBoxes(std::string_view firstName,
                                                                      std::string_view department,
                                                                      std::string_view extension,
                                                                      std::string_view keyword) {
    auto p = std::make_unique<TSearchParameters>();
    const auto fill = [&p](std::string_view box, bool& use, std::string& text) {
        text = TrimText(box);
        use = !text.empty();
        p->CriteriaCount += use ? 1 : 0;
    };
    fill(firstName, p->UseFirstName, p->FirstNameText);
    fill(department, p->UseDepartment, p->DepartmentText);
    fill(extension, p->UseExtension, p->ExtensionText);
    fill(keyword, p->UseKeyword, p->KeywordText);
    return p;
}

// ---- The rule ----

TContactSearchRule::TContactSearchRule(const TSearchParameters& p,
                                       const TQDXContactPropertiesList& properties,
                                       const std::vector<std::string>& keywordSearchFields) {
    const int32_t wanted = p.CriteriaCount;
    // The count decides before the flags do: zero matches every contact, and the remaining members
    // are left unfilled.
    if (wanted == 0) {
        all_ = true;
        return;
    }
    const std::pair<bool, Criterion> on[] = {{p.UseFirstName, Criterion::FirstName},
                                             {p.UseDepartment, Criterion::Department},
                                             {p.UseExtension, Criterion::Extension},
                                             {p.UseKeyword, Criterion::Keyword}};
    // Takes the switched-on criteria in this fixed order until the count is reached. With a count
    // of 1 and both first name and keyword on, only first name is tested.
    for (const auto& [use, criterion] : on)
        if (use && static_cast<int32_t>(criteria_.size()) < wanted)
            criteria_.push_back(criterion);
    // A count outside 0 to 4, or one higher than the number of flags switched on, makes a rule
    // that matches nothing; a count of 3 with two flags on is such a case.
    if (wanted < 0 || wanted > 4 || static_cast<int32_t>(criteria_.size()) < wanted) {
        none_ = true;
        return;
    }
    // Upper-cased once here rather than per contact, as containsUpperCased is given upper-case
    // search text.
    firstName_ = platform::upperCase(p.FirstNameText);
    department_ = platform::upperCase(p.DepartmentText);
    extension_ = platform::upperCase(p.ExtensionText);
    keyword_ = platform::upperCase(p.KeywordText);
    // Kept unchanged for FindMatchingItem, which ignores case itself.
    keywordAsGiven_ = p.KeywordText;
    // These point into the properties list, so the list's entries must outlive the rule. A null
    // pointer makes itemValue report no value.
    firstNameProperty_ = properties.FindByName("FIRST_NAME");
    departmentProperty_ = properties.FindByName("DEPARTMENT");
    // A name that is neither a number kind nor a known property stays in the list with found
    // false, and is later read as a missing value.
    for (const std::string& name : keywordSearchFields) {
        Field field;
        if (isNumberKind(name)) {
            field.kind = name;
            field.found = true;
        } else if (const TQDXContactProperties* property = properties.FindByName(name)) {
            field.propertyRef = property->PropertyRef;
            field.found = true;
        }
        keywordFields_.push_back(std::move(field));
    }
}

bool TContactSearchRule::firstNameHolds(const TContactDetails& c) const {
    return valueContains(itemValue(c, firstNameProperty_), firstName_) ||
           anyContains(c.AlternateFirstNames, firstName_);
}

bool TContactSearchRule::departmentHolds(const TContactDetails& c) const {
    return anyContains(c.AlternateDepartments, department_) ||
           valueContains(itemValue(c, departmentProperty_), department_);
}

// Reads the first number of each internal kind. A contact with none of them fails, even for an
// empty text, unlike the checks that use valueContains.
bool TContactSearchRule::extensionHolds(const TContactDetails& c) const {
    for (std::string_view kind : kInternalNumberKinds)
        if (const std::string* number = c.Phones.NumberOfType(kind);
            number != nullptr && platform::containsUpperCased(*number, extension_))
            return true;
    return false;
}

// Keywords must equal the whole text, while the configured fields need only contain it. So "sale"
// misses a keyword "Sales" but finds a field value "Wholesale".
bool TContactSearchRule::keywordHolds(const TContactDetails& c) const {
    if (c.Keywords.FindMatchingItem(keywordAsGiven_) >= 0)
        return true;
    for (const Field& field : keywordFields_) {
        const std::string* value = nullptr;
        if (!field.found)
            value = nullptr;
        else if (!field.kind.empty())
            value = c.Phones.NumberOfType(field.kind);
        else
            for (const auto& item : c.Items)
                if (item->PropertyRef == field.propertyRef && item->ContactRef == c.ContactRef) {
                    // The first item of this contact decides for the field; the break leaves the
                    // item loop only, and the next field is still tried.
                    value = &item->PropertyData;
                    break;
                }
        if (valueContains(value, keyword_))
            return true;
    }
    return false;
}

bool TContactSearchRule::Matches(const TContactDetails& c) const {
    // Both flags are tested before the criteria, because the constructor returns early in these
    // cases and a rule that matches nothing may still hold some criteria.
    if (all_)
        return true;
    if (none_)
        return false;
    for (Criterion criterion : criteria_) {
        const bool holds = criterion == Criterion::FirstName    ? firstNameHolds(c)
                           : criterion == Criterion::Department ? departmentHolds(c)
                           : criterion == Criterion::Extension  ? extensionHolds(c)
                                                                : keywordHolds(c);
        if (!holds)
            return false;
    }
    return true;
}

// ---- The search ----

TThreadedSearch::TThreadedSearch(platform::EventLoop& loop, TContactSearchEditor& editor)
    : loop_(loop), editor_(editor) {}

// Slices still queued in the loop hold only a weak reference to alive_, so they can tell that this
// object is gone.
TThreadedSearch::~TThreadedSearch() {
    Terminate();
}

// Must be called on the loop thread. Any running search is ended before its parameters are
// replaced; null parameters therefore just stop the search, leaving the editor's rows and count
// alone.
void TThreadedSearch::Resume(std::unique_ptr<TSearchParameters> parameters) {
    loop_.assertLoopThread();
    Terminate();
    Parameters = std::move(parameters);
    if (Parameters == nullptr)
        return;
    // Cleared before the first slice is queued, because runUntil adds to the editor's existing
    // count and rows.
    editor_.SetFoundCount(0);
    editor_.ClearDirectoryGrid();
    const TQDXStaticDetails& graph = editor_.SearchedDetails();
    rule_ = std::make_unique<TContactSearchRule>(*Parameters, graph.ContactProperties,
                                                 editor_.KeywordSearchFields());
    next_ = 0;
    postSlice();
}

// Raising the generation makes queued slices give up when they run. Contacts already found stay in
// the editor.
void TThreadedSearch::Terminate() {
    ++generation_;
    rule_.reset();
}

// Finishes the current search in one call, from where the slices had got to, with a deadline that
// is out of practical reach.
void TThreadedSearch::Search() {
    if (Running())
        runUntil(UINT64_MAX);
}

void TThreadedSearch::postSlice() {
    const std::weak_ptr<int> alive = alive_;
    const uint64_t generation = generation_;
    loop_.post([this, alive, generation] {
        // The expiry test must come first, since the other two read members of an object that may
        // no longer exist.
        if (alive.expired() || generation != generation_ || !Running())
            return;
        // Queues the next slice only if contacts may remain, so the loop can handle other work in
        // between.
        if (!runUntil(platform::tickCount() + kSliceMs))
            postSlice();
    });
}

// Returns false when time ran out, with next_ at the contact to resume from, and true when this
// search has ended or been replaced.
bool TThreadedSearch::runUntil(uint64_t deadline) {
    const uint64_t generation = generation_;
    try {
        const TContactList& contacts = editor_.SearchedDetails().InternalContacts;
        while (next_ < contacts.Count()) {
            // next_ moves on before the editor is called, so a new search started from those calls
            // can reset it to 0 undisturbed.
            TContactDetails& contact = *contacts.Items(next_++);
            if (rule_->Matches(contact)) {
                editor_.SetFoundCount(editor_.FoundCount() + 1);
                editor_.AddFoundContact(contact);
                editor_.EnableSearchButtons(editor_.DirectoryRowCount() > 0);
                // The editor may have ended this search, or started another, from its calls.
                if (generation != generation_)
                    return true;
            }
            // The clock is read only after every 256th contact, so a slice may overrun its time a
            // little. If the list ends exactly there, one more slice finds nothing left and closes
            // the search.
            if ((next_ & 255) == 0 && platform::tickCount() >= deadline)
                return false;
        }
    } catch (const std::exception&) {
        // Ends the search without a message; what was found stays.
    }
    rule_.reset();
    return true;
}

// ---- Comma texts ----

std::vector<std::string> CommaTextItems(std::string_view s) {
    // Splits at commas or blanks, so "a b,c" gives three items. Quotes keep both inside an item,
    // and a quote left open runs to the end. Empty input gives no items, while "a,,b" gives an
    // empty one in the middle.
    std::vector<std::string> items;
    size_t i = 0;
    // Control characters count as blanks too. The cast keeps bytes above 127 from turning negative
    // and being taken for blanks.
    const auto blank = [&s](size_t at) { return static_cast<unsigned char>(s[at]) <= ' '; };
    const auto skipBlanks = [&] {
        while (i < s.size() && blank(i))
            ++i;
    };
    skipBlanks();
    while (i < s.size()) {
        std::string item;
        if (s[i] == '"') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    // A doubled quote inside quotes stands for one quote character and does not
                    // end the item.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        }
        // Reads an unquoted item, and also joins on any text that directly follows a closing
        // quote.
        while (i < s.size() && s[i] != ',' && !blank(i))
            item += s[i++];
        items.push_back(std::move(item));
        skipBlanks();
        if (i < s.size() && s[i] == ',') {
            ++i;
            skipBlanks();
            // A comma at the very end still announces an item, so "a," gives "a" and an empty one.
            if (i == s.size())
                items.emplace_back();
        }
    }
    return items;
}

// ---- Matching ----

namespace {

// Each item must equal some entry, in any order. An empty value has no items and so holds for
// every list.
bool everyItemIn(std::string_view value, const TQDXContactItemsList& list) {
    for (const std::string& item : CommaTextItems(value))
        if (list.FindMatchingItem(item) < 0)
            return false;
    return true;
}

bool inCommaList(std::string_view list, std::string_view name) {
    for (const std::string& item : CommaTextItems(list))
        if (platform::equalsIgnoreCase(item, name))
            return true;
    return false;
}

// The field name, in any case, selects what is compared: a phone number, a list of entries, the
// linked user or, failing these, a contact property.
bool fieldMatches(const TContactDetails& c, std::string_view name, std::string_view value,
                  const TQDXStaticDetails& graph) {
    const std::string upper = platform::upperCase(name);
    if (inCommaList("INTNL,MOBILE,HOME,BUSN1,BUSN2,FAX,INTN2,INTN3,INTN4,PAGER,INTNA", name)) {
        // MOBILE is looked up under the kind "MOBLE"; the other names serve as the kind
        // themselves. A missing number equals an empty value, and the comparison is exact.
        const std::string* number = c.Phones.NumberOfType(upper == "MOBILE" ? "MOBLE" : upper);
        return (number ? std::string_view(*number) : std::string_view()) == value;
    }
    if (upper == "KEYWORDS")
        return everyItemIn(value, c.Keywords);
    if (upper == "ALTERNATE_DEPARTMENT")
        return everyItemIn(value, c.AlternateDepartments);
    if (upper == "ALTERNATE_FIRST_NAME")
        return everyItemIn(value, c.AlternateFirstNames);
    if (upper == "ALTERNATE_LAST_NAME")
        return everyItemIn(value, c.AlternateLastNames);
    if (inCommaList("ACD_IND,WEB_DIR_IND,WEB_DIR_EXT,WINDOWS_LOGIN_NAME", name)) {
        const TQDXAgentDetails* user = graph.Agents.FindByRef(c.UserRef);
        // Without a linked user these fields cannot rule the contact out.
        if (user == nullptr)
            return true;
        if (upper == "WEB_DIR_EXT")
            return platform::equalsIgnoreCase(user->WebDirExtension, value);
        if (upper == "WINDOWS_LOGIN_NAME")
            return platform::equalsIgnoreCase(user->WebDirWindowsLogin, value);
        if (upper == "ACD_IND")
            return user->Options->QDXInd == ReturnYESNOAsBool(value);
        return true; // the web directory indicator takes no part
    }
    // An unknown property or missing item reads as empty, so it matches only an empty value.
    return platform::equalsIgnoreCase(c.Items.GetItemValue(c.ContactRef, name, graph.ContactProperties),
                                      value);
}

} // namespace

// Returns the first contact for which all named fields match, skipping the one whose ContactRef is
// leaveOut. Names and values pair up by position, and a name without a value is compared with
// empty text.
int TContactList::FindMatchingContact(const std::vector<std::string>& names,
                                      const std::vector<std::string>& values, std::string_view leaveOut,
                                      const TQDXStaticDetails& graph) const {
    // Without this test, an empty list of names would match the first contact not left out.
    if (names.empty())
        return -1;
    try {
        for (int i = 0; i < Count(); ++i) {
            const TContactDetails& c = *Items(i);
            if (c.ContactRef == leaveOut)
                continue;
            bool all = true;
            for (size_t f = 0; f < names.size() && all; ++f)
                all = fieldMatches(
                    c, names[f], f < values.size() ? std::string_view(values[f]) : std::string_view(), graph);
            if (all)
                return i;
        }
    } catch (const std::exception&) {
    }
    return -1;
}

// Both sides are trimmed and upper-cased, so " JDoe " finds a user stored as "jdoe".
TQDXAgentDetails* TQDXAgentList::FindByWindowsLogin(std::string_view login) const {
    const std::string wanted = platform::upperCase(TrimText(login));
    for (const auto& user : *this)
        if (platform::upperCase(TrimText(user->WebDirWindowsLogin)) == wanted)
            return user.get();
    return nullptr;
}

} // namespace admin
