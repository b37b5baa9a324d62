// The directory editor's contact search over 100,000 internal contacts with all four criteria,
// in its slices on a loop, beside a plain loop over the same contacts making the same compares
// (the item scans, the upper-cased contains, the keyword equality) from the same run. Target: the
// search within 100 ms and within 2 times the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "admin/tables/contact_search.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/text.h"

namespace {

using namespace admin;

constexpr int kContacts = 100'000;

const char* const kNames[] = {"ANNA",  "Bob",   "Carla", "dieter", "Eva",
                              "Frank", "Greta", "Hans",  "Ines",   "Jan"};
const char* const kDepartments[] = {"Sales", "Support", "Finance", "Logistics", "Research"};
const char* const kKeywords[] = {"vip", "night", "french", "german", "key account", "press"};

void addItem(TQDXContactItemsList& list, const TContactDetails& c, const std::string& property,
             std::string data, int32_t seq = 0) {
    auto item = std::make_unique<TQDXContactItems>();
    item->ContactRef = c.ContactRef;
    item->PropertyRef = property;
    item->PropertyData = std::move(data);
    item->PropertySeq = seq;
    list.Add(std::move(item));
}

void addPhone(TContactDetails& c, const char* kind, std::string number) {
    auto phone = std::make_unique<TPhoneDetails>();
    phone->DeviceType = kind;
    phone->DeviceNumber = std::move(number);
    c.Phones.Add(std::move(phone));
}

struct Site {
    TQDXStaticDetails graph;
    std::vector<std::string> keywordFields{"EMAIL", "LAST_NAME", "MOBLE"};
    Site() {
        const char* const properties[] = {
            "FIRST_NAME",    "LAST_NAME",  "DEPARTMENT",           "Keyword",
            "EMAIL",         "INITIALS",   "USER_FIELD_1",         "USER_FIELD_2",
            "JOB_TITLE_REF", "REGION_REF", "ALTERNATE_FIRST_NAME", "ALTERNATE_DEPARTMENT"};
        int n = 0;
        for (const char* name : properties) {
            auto p = std::make_unique<TQDXContactProperties>();
            p->PropertyRef = "PRP" + std::to_string(100000 + ++n);
            p->PropertyName = name;
            graph.ContactProperties.Add(std::move(p));
        }
        std::mt19937 random(7);
        const auto pick = [&random](size_t count) {
            return std::uniform_int_distribution<size_t>(0, count - 1)(random);
        };
        for (int i = 0; i < kContacts; ++i) {
            auto c = std::make_unique<TContactDetails>();
            c->ContactRef = "CON" + std::to_string(100000 + i);
            c->ContactType = "INTNL";
            const std::string first = kNames[pick(std::size(kNames))];
            addItem(c->Items, *c, "PRP100001", first);
            addItem(c->Items, *c, "PRP100002", "Surname" + std::to_string(i % 977));
            addItem(c->Items, *c, "PRP100003", kDepartments[pick(std::size(kDepartments))]);
            addItem(c->Items, *c, "PRP100005", first + std::to_string(i) + "@example.org");
            addItem(c->Items, *c, "PRP100006", first.substr(0, 1));
            addItem(c->Keywords, *c, "PRP100004", kKeywords[pick(std::size(kKeywords))], 1);
            addItem(c->Keywords, *c, "PRP100004", kKeywords[pick(std::size(kKeywords))], 2);
            addItem(c->AlternateFirstNames, *c, "PRP100011", kNames[pick(std::size(kNames))], 1);
            addItem(c->AlternateDepartments, *c, "PRP100012", kDepartments[pick(std::size(kDepartments))], 1);
            addPhone(*c, "INTNL", std::to_string(2000 + i % 8000));
            addPhone(*c, "INTN2", std::to_string(30000 + i % 60000));
            addPhone(*c, "BUSN1", "0113 496 " + std::to_string(i % 10000));
            addPhone(*c, "MOBLE", "07700 9" + std::to_string(10000 + i % 90000));
            graph.InternalContacts.AddContact(std::move(c));
        }
    }
};

Site& site() {
    static Site s;
    return s;
}

class Editor : public TContactSearchEditor {
public:
    const TQDXStaticDetails& SearchedDetails() const override { return site().graph; }
    const std::vector<std::string>& KeywordSearchFields() const override { return site().keywordFields; }
    int FoundCount() const override { return found_; }
    void SetFoundCount(int count) override { found_ = count; }
    int DirectoryRowCount() const override { return static_cast<int>(grid.size()); }
    void ClearDirectoryGrid() override { grid.clear(); }
    void AddFoundContact(TContactDetails& contact) override { grid.push_back(&contact); }
    void EnableSearchButtons(bool copy) override { copy_ = copy; }
    std::vector<TContactDetails*> grid;

private:
    int found_ = 0;
    bool copy_ = false;
};

// The same tests written out over the records, without the rule, the slices or the editor.
const std::string* value(const TContactDetails& c, const std::string& ref) {
    for (const auto& item : c.Items)
        if (item->PropertyRef == ref && item->ContactRef == c.ContactRef)
            return &item->PropertyData;
    return nullptr;
}
bool anyContains(const TQDXContactItemsList& list, std::string_view upper) {
    for (const auto& item : list)
        if (platform::containsUpperCased(item->PropertyData, upper))
            return true;
    return false;
}

size_t plainLoop(const TSearchParameters& p) {
    const TQDXStaticDetails& g = site().graph;
    const std::string first = platform::upperCase(p.FirstNameText),
                      dept = platform::upperCase(p.DepartmentText),
                      ext = platform::upperCase(p.ExtensionText), key = platform::upperCase(p.KeywordText);
    const std::string firstRef = g.ContactProperties.FindByName("FIRST_NAME")->PropertyRef;
    const std::string deptRef = g.ContactProperties.FindByName("DEPARTMENT")->PropertyRef;
    const std::string emailRef = g.ContactProperties.FindByName("EMAIL")->PropertyRef;
    const std::string lastRef = g.ContactProperties.FindByName("LAST_NAME")->PropertyRef;
    std::vector<const TContactDetails*> found;
    for (int i = 0; i < g.InternalContacts.Count(); ++i) {
        const TContactDetails& c = *g.InternalContacts.Items(i);
        const std::string* v = value(c, firstRef);
        if (!((v && platform::containsUpperCased(*v, first)) || anyContains(c.AlternateFirstNames, first)))
            continue;
        v = value(c, deptRef);
        if (!(anyContains(c.AlternateDepartments, dept) || (v && platform::containsUpperCased(*v, dept))))
            continue;
        bool extension = false;
        for (std::string_view kind : kInternalNumberKinds)
            if (const std::string* n = c.Phones.NumberOfType(kind);
                n && platform::containsUpperCased(*n, ext)) {
                extension = true;
                break;
            }
        if (!extension)
            continue;
        bool keyword = c.Keywords.FindMatchingItem(p.KeywordText) >= 0;
        for (const std::string* f : {value(c, emailRef), value(c, lastRef), c.Phones.NumberOfType("MOBLE")})
            keyword = keyword || (f && platform::containsUpperCased(*f, key));
        if (keyword)
            found.push_back(&c);
    }
    return found.size();
}

std::unique_ptr<TSearchParameters> parameters() {
    return TSearchParameters::FromFilterBoxes("an", "s", "2", "vip");
}

void BM_ContactSearch(benchmark::State& state) {
    site();
    platform::PollLoop loop;
    Editor editor;
    TThreadedSearch search(loop, editor);
    double searchMs = 0, loopMs = 0;
    size_t foundBySearch = 0, foundByLoop = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        foundByLoop = plainLoop(*parameters());
        auto t1 = std::chrono::steady_clock::now();
        search.Resume(parameters());
        while (search.Running())
            loop.processPendingOnce(platform::tickCount() + 100);
        auto t2 = std::chrono::steady_clock::now();
        foundBySearch = editor.grid.size();
        loopMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        searchMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["search_ms"] = searchMs / n;
    state.counters["loop_ms"] = loopMs / n;
    state.counters["over_loop"] = searchMs / loopMs;
    state.counters["found"] = static_cast<double>(foundBySearch);
    state.counters["found_by_loop"] = static_cast<double>(foundByLoop);
}
BENCHMARK(BM_ContactSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
