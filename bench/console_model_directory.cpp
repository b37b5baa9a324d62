// The directory with 100,000 contacts and 300,000 numbers (one internal number and two external
// ones each): loading contacts, names and numbers, building the three full views from the lines
// (target: under 2 s; its limit the same lines made and sorted by the plainest means, so that the
// figure is also a ratio), and a search by last name in the internal view (target: under 5 ms).
// The peak resident memory is the model's own, read before the limit's plain build runs in the
// same process (target: under 600 MB); the process's peak after it is reported beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/console_context.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "peak_memory.h"

namespace {

using namespace console;

// The generated data leans on this size: contact references run from CON1000000 to CON1099999 and
// internal numbers from 200000 to 299999, so each kind keeps one width. The benchmark labels spell
// out 100,000 and 300,000 as text and have to be changed with it.
constexpr int kContacts = 100'000;

// Joins `count` parts drawn with replacement. Three draws from 30 parts give at most 27,000
// different surnames, so 100,000 contacts must share some, and the last name column is sorted and
// searched with many duplicate keys.
std::string syllables(std::mt19937& random, int count) {
    static const char* const parts[] = {"ab",  "ar",  "ber", "bro", "ca",  "chen", "dal", "der", "el",  "fer",
                                        "gar", "ha",  "ill", "jon", "ka",  "lan",  "mar", "mc",  "ner", "o'",
                                        "pe",  "qui", "ro",  "san", "sch", "ta",   "ton", "ul",  "van", "wi"};
    std::uniform_int_distribution<size_t> pick(0, std::size(parts) - 1);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += parts[pick(random)];
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which a plain char can hold.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// All the work happens once, in the constructor, which keeps its timings and memory peaks as
// fields. The build benchmark only reports those figures, while the search benchmark runs against
// the views left standing in `context`.
struct Directory {
    TConsoleContext context;
    std::vector<std::string> lastNames;
    // `linesSeconds` is a part of `buildSeconds`, not an addition to it: both count from the
    // moment loading ended.
    double loadSeconds = 0, buildSeconds = 0, linesSeconds = 0, plainSeconds = 0;
    double modelPeakMB = 0, processPeakMB = 0;

    Directory() {
        using Clock = std::chrono::steady_clock;
        context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
        int ref = 0;
        // The order of the names fixes their references: FIRST_NAME becomes P1, LAST_NAME P2 and
        // DEPARTMENT P3, and the loading below uses those three by literal reference. A name
        // inserted before them would send the texts to the wrong property.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "DEPARTMENT", "INTNL", "BUSN1", "MOBLE"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = "P" + std::to_string(++ref);
            property->Name = name;
            property->KeywordSearch = "N";
            // Copied out beforehand because the property is moved away in the very call that needs
            // its key.
            std::string key = property->PropertyRef;
            context.G_ContactPropertiesList->Add(key, std::move(property));
        }
        context.G_ContactList = std::make_unique<TContactList>();
        context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
        context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Word Search");
        TContactList& contacts = *context.G_ContactList;

        // A fixed seed, so repeated runs of one build load the same directory and their figures
        // can be compared.
        std::mt19937 random(7);
        // Started after the empty lists are made. Generating the random names and number texts
        // falls inside the measured load.
        auto start = Clock::now();
        std::vector<std::unique_ptr<TContactDetails>> made;
        made.reserve(kContacts);
        for (int i = 0; i < kContacts; ++i) {
            auto contact = std::make_unique<TContactDetails>(&contacts);
            contact->ContactRef = "CON" + std::to_string(1'000'000 + i);
            made.push_back(std::move(contact));
        }
        // Plain pointers are taken before `made` is moved from. Moving the vector leaves the
        // contacts at their heap addresses, so these pointers stay usable for the rest of the
        // constructor.
        std::vector<TContactDetails*> all;
        for (auto& c : made)
            all.push_back(c.get());
        contacts.AddContacts(std::move(made));
        const std::string first = "P1", last = "P2", department = "P3";
        std::vector<TContactList::NumberToAdd> numbers;
        numbers.reserve(3 * kContacts);
        for (int i = 0; i < kContacts; ++i) {
            TContactDetails* c = all[static_cast<size_t>(i)];
            // Drawn into a variable because it is used twice: as the contact's last name, and in
            // `lastNames`, from which the search benchmark picks its probes.
            std::string surname = syllables(random, 3);
            lastNames.push_back(surname);
            contacts.ApplyContactItem(c, first, 1, syllables(random, 2), c->ContactRef + "F");
            contacts.ApplyContactItem(c, last, 1, surname, c->ContactRef + "L");
            contacts.ApplyContactItem(c, department, 1, syllables(random, 2), c->ContactRef + "D");
            for (int n = 0; n < 3; ++n) {
                auto phone = std::make_unique<TPhoneDetails>();
                phone->PhoneRef = c->ContactRef + "N" + std::to_string(n);
                // For contact i = 5 the three numbers are "200005" with type 1, "0207 1000005"
                // with type 4 and "0207 2000005" with type 3. The two external ranges start
                // 1,000,000 apart, so they cannot meet while there are no more than 1,000,000
                // contacts.
                phone->Type = n == 0 ? 1 : n == 1 ? 4 : 3;
                phone->NumberText =
                    n == 0 ? std::to_string(200'000 + i) : "0207 " + std::to_string(n * 1'000'000 + i);
                phone->SetNumber(phone->NumberText);
                numbers.push_back({c, std::move(phone), 1});
            }
        }
        // Numbers are collected for all contacts and handed over in one call, so the load figure
        // is that of the bulk path.
        contacts.AddContactNumbers(std::move(numbers));
        auto loaded = Clock::now();

        TDirectoryViews& views = *context.G_DirectoryViews;
        // Has to stay in step with `lines`: the split into internal and external takes lines[i] to
        // be the line made for asked[i].
        std::vector<TContactDetails::NumberLine> asked;
        for (TContactDetails* c : all)
            for (int n = 0; n < c->Phones.Count(); ++n)
                asked.push_back({c, c->Phones.At(n), c->Phones.At(n)->IsInternal()});
        std::vector<TDisplayObject*> internal, external;
        std::vector<TDisplayObject*> lines = TContactDetails::AddNumberDisplays(asked);
        for (size_t i = 0; i < lines.size(); ++i)
            (asked[i].Phone->IsInternal() ? internal : external).push_back(lines[i]);
        // Read after the split, so the lines figure also covers collecting `asked` and sorting the
        // lines into the two groups.
        auto linesMade = Clock::now();
        // Must be filled before the internal view, which copies its lines from here.
        views.BusyLampView.AddDisplayObjects(internal);
        // Every internal number is a busy lamp: the download copies the busy-lamp view's orders.
        views.InternalView.CopyLinesOf(views.BusyLampView);
        views.ExternalView.AddDisplayObjects(external);
        auto built = Clock::now();
        loadSeconds = std::chrono::duration<double>(loaded - start).count();
        buildSeconds = std::chrono::duration<double>(built - loaded).count();
        linesSeconds = std::chrono::duration<double>(linesMade - loaded).count();
        modelPeakMB = bench::peakResidentMegabytes();
        plainSeconds = plainBuild(lines, internal, external);
        processPeakMB = bench::peakResidentMegabytes();
    }

    // The limit: the same lines made by the plainest means (a record of its texts each) and, for
    // each view, its sorted columns (first name, last name, department, number and one that no
    // line fills) and its indexes by reference and by number as vectors of key and line, each
    // sorted once by std::stable_sort under the views' compare; the internal view a copy.
    static double plainBuild(const std::vector<TDisplayObject*>& lines,
                             const std::vector<TDisplayObject*>& internal,
                             const std::vector<TDisplayObject*>& external) {
        using Clock = std::chrono::steady_clock;
        struct PlainLine {
            std::string first, last, department, number, reference;
        };
        using Sorted = std::vector<std::pair<std::string, const void*>>;
        const auto start = Clock::now();
        // Allocating these records is timed, but freeing them is not: the clock is read for the
        // return value before the locals are destroyed.
        std::vector<std::unique_ptr<PlainLine>> made;
        made.reserve(lines.size());
        for (const TDisplayObject* line : lines)
            made.push_back(
                std::make_unique<PlainLine>(PlainLine{std::string(line->Text(DisplayText::FirstName)),
                                                      std::string(line->Text(DisplayText::LastName)),
                                                      std::string(line->Text(DisplayText::Department)),
                                                      std::string(line->GetNumber()), line->PhoneRef}));
        // Returns seven sorted vectors for a view, five columns and two indexes. For 100,000
        // internal lines that makes 700,000 entries.
        auto sortView = [](const std::vector<TDisplayObject*>& view) {
            std::vector<Sorted> sorted;
            for (int column : {0, 1, 2, 4, 5}) {
                Sorted& keys = sorted.emplace_back();
                keys.reserve(view.size());
                for (const TDisplayObject* line : view)
                    keys.emplace_back(line->GetColumnText(column), line);
                // Only the texts are compared, so lines with equal text keep the order they have
                // in the view.
                std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                    return AnsiCompareText(a.first, b.first) < 0;
                });
            }
            for (int index = 0; index < 2; ++index) {
                Sorted& keys = sorted.emplace_back();
                keys.reserve(view.size());
                for (const TDisplayObject* line : view)
                    keys.emplace_back(index == 0 ? line->PhoneRef : std::string(line->GetNumber()), line);
                // The indexes use the plain order of std::string, unlike the columns, which go
                // through AnsiCompareText.
                std::stable_sort(keys.begin(), keys.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            }
            return sorted;
        };
        const std::vector<Sorted> busyLamps = sortView(internal);
        // Copied rather than sorted again, to match the way the internal view is filled from the
        // busy-lamp view.
        const std::vector<Sorted> internals = busyLamps;
        const std::vector<Sorted> externals = sortView(external);
        // Keeps the compiler from dropping sorts whose results nobody reads.
        benchmark::DoNotOptimize(internals.data());
        benchmark::DoNotOptimize(externals.data());
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

// Built on the first call, so whichever benchmark runs first triggers it, even when a filter
// selects only one of them.
Directory& directory() {
    static Directory* d = new Directory(); // kept to the end: freeing it is not measured
    return *d;
}

void BM_BuildDirectoryViews(benchmark::State& state) {
    for (auto _ : state) {
        Directory& d = directory();
        // Reports the stored build time in place of the loop's own, which would also take in
        // loading and the plain build.
        state.SetIterationTime(d.buildSeconds);
        state.counters["load_s"] = d.loadSeconds;
        state.counters["build_views_s"] = d.buildSeconds;
        state.counters["of_which_lines_s"] = d.linesSeconds;
        state.counters["target_build_s"] = 2.0;
        state.counters["plain_build_s"] = d.plainSeconds;
        state.counters["times_plain"] = d.buildSeconds / d.plainSeconds;
        state.counters["model_peak_MB"] = d.modelPeakMB;
        state.counters["process_peak_MB"] = d.processPeakMB;
        state.counters["target_peak_MB"] = 600;
    }
    state.SetLabel("3 full views over 300,000 lines; targets: build under 2 s, model's peak under 600 MB; "
                   "limit: the plain build");
}
// One iteration is enough, since the directory is built once and further iterations would report
// the same stored figure.
BENCHMARK(BM_BuildDirectoryViews)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchByLastName(benchmark::State& state) {
    // Fetched before the loop, so a first build here stays out of the search time.
    Directory& d = directory();
    TCustomSearchList& byLastName = *d.context.G_DirectoryViews->InternalView.ColumnList(1);
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pick(0, d.lastNames.size() - 1);
    int found = 0;
    for (auto _ : state) {
        const std::string& name = d.lastNames[pick(random)];
        // Four characters always exist: the shortest surname is three parts of two letters.
        // "Bertonel", for instance, is searched as "Bert". Picking the name and cutting the prefix
        // are timed along with the search.
        int at = byLastName.FindNearest(name.substr(0, 4));
        benchmark::DoNotOptimize(at);
        // Adds 1 for an index of zero or more; a negative one counts as a miss.
        found += at >= 0;
    }
    // Each search lands on a line: a miss would measure nothing.
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["target_ms"] = 5.0;
    state.SetLabel("type-ahead in 100,000 lines by last name; target: under 5 ms a search");
}
// Times are shown in microseconds while `target_ms` is in milliseconds, so the target reads as
// 5,000 in the time column.
BENCHMARK(BM_SearchByLastName)->Unit(benchmark::kMicrosecond);

} // namespace
