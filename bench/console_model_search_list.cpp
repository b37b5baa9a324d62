// The directory's keyed list with 100,000 contacts: filling it one by one, finding keys and the
// nearest key of a typed prefix, with both compare functions. And fills of 10,000, 100,000 and
// 1,000,000 contacts, by the loaders' bulk fill and by one Add an entry, beside their limits from
// the same run: a stable sort of the same keys sorted the way each fill sorts them (the bulk fill,
// which sorts the keys' byte forms, within 2 times `StableSortOrder`, a sort of the same forms; the
// fill by Add, which calls the compare, within 3 times a stable sort with that compare), and
// growth as the sort's own: the 1,000,000 fill over the 10,000 one within 1.5 times the same
// figure of the sort in the same run. (Growth as n log n, 150 times, is not met by the sorts
// themselves: the keys outgrow the caches. "nlogn_growth_1000k_over_10k" reports it.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/lists/search_list.h"

namespace {

using console::TCompareFunction;
using console::TCustomSearchList;
using console::TObject;

constexpr int kContacts = 100'000;

struct Contact : TObject {};

// "Lastname, Firstname" keys from syllables, with apostrophes and hyphens now and then.
std::vector<std::string> makeKeys(int count = kContacts) {
    static const char* const syllables[] = {
        "ab",  "ar",  "ber", "bro", "ca",  "chen", "dal", "der", "el",  "fer", "gar",  "ha", "ill", "jon",
        "ka",  "lan", "mar", "mc",  "ner", "o'",   "pe",  "qui", "ro",  "san", "sch",  "ta", "ton", "ul",
        "van", "wi",  "xa",  "yo",  "zim", "-e",   "son", "ley", "ris", "man", "ford", "ez"};
    std::mt19937 random(42);
    std::uniform_int_distribution<size_t> pick(0, std::size(syllables) - 1);
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string last, first;
        for (int s = 0; s < 3; ++s)
            last += syllables[pick(random)];
        for (int s = 0; s < 2; ++s)
            first += syllables[pick(random)];
        last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
        keys.push_back(last + ", " + first);
    }
    return keys;
}

const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = makeKeys();
    return k;
}

struct Filled {
    std::vector<Contact> contacts = std::vector<Contact>(kContacts);
    TCustomSearchList list;
    explicit Filled(const char* searchType) {
        list.SetSearchType(searchType);
        for (int i = 0; i < kContacts; ++i)
            list.Add(keys()[static_cast<size_t>(i)], &contacts[static_cast<size_t>(i)]);
    }
};

Filled& filled(const char* searchType) {
    static Filled word("Default Search");
    static Filled string("String Search");
    return std::string_view(searchType) == "String Search" ? string : word;
}

const char* typeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? "Default Search" : "String Search";
}

void BM_Fill(benchmark::State& state) {
    for (auto _ : state) {
        Filled f(typeOf(state));
        benchmark::DoNotOptimize(f.list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
    state.SetLabel(typeOf(state));
}
BENCHMARK(BM_Fill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexOf(benchmark::State& state) {
    Filled& f = filled(typeOf(state));
    std::vector<std::string> probes(keys().begin(), keys().begin() + 10'000);
    std::shuffle(probes.begin(), probes.end(), std::mt19937(1));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.list.IndexOf(probes[i]));
        i = (i + 1) % probes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(typeOf(state));
}
BENCHMARK(BM_IndexOf)->Arg(0)->Arg(1);

void BM_FindNearest(benchmark::State& state) {
    Filled& f = filled(typeOf(state));
    std::vector<std::string> prefixes;
    for (size_t k = 0; k < 10'000; ++k)
        prefixes.push_back(keys()[k * 7 % keys().size()].substr(0, 1 + k % 5));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.list.FindNearest(prefixes[i]));
        i = (i + 1) % prefixes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(typeOf(state));
}
BENCHMARK(BM_FindNearest)->Arg(0)->Arg(1);

void BM_FindNearestIgnoringChars(benchmark::State& state) {
    Filled& f = filled(typeOf(state));
    std::vector<std::string> prefixes;
    for (size_t k = 0; k < 10'000; ++k)
        prefixes.push_back(console::GP_RemoveChars(keys()[k * 7 % keys().size()].substr(0, 2 + k % 4), "'-"));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.list.FindNearestIgnoringChars(prefixes[i], "'-"));
        i = (i + 1) % prefixes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(typeOf(state));
}
BENCHMARK(BM_FindNearestIgnoringChars)->Arg(0)->Arg(1);

double medianMs(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

template <class F> double timedMs(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Fills of 10,000, 100,000 and 1,000,000 contacts (the median of 15, 5 and 3 runs: a few ms of
// the short ones are much moved by a loaded machine, and the growth is over them) beside a stable sort of
// the same keys, by their byte forms or by calls of the compare; `fill` fills the empty list.
enum class Limit { ByteForms, Compare };
constexpr double kGrowthOverSortGrowth = 1.5;
template <class Fill> void fillAgainstSort(benchmark::State& state, double limit, Limit by, Fill fill) {
    const char* type = typeOf(state);
    const std::vector<std::string> all = makeKeys(1'000'000);
    const TCompareFunction compare = [&] {
        TCustomSearchList l;
        l.SetSearchType(type);
        return l.CompareFunction();
    }();
    std::vector<Contact> contacts(all.size());
    for (auto _ : state) {
        double first = 0, firstSort = 0;
        for (const size_t n : {size_t{10'000}, size_t{100'000}, size_t{1'000'000}}) {
            std::vector<double> fills, sort;
            const int runs = n == 10'000 ? 15 : n == 100'000 ? 5 : 3;
            for (int run = 0; run < runs; ++run) {
                std::vector<console::TCustomSearchValue> items;
                items.reserve(n);
                for (size_t i = 0; i < n; ++i)
                    items.push_back({all[i], &contacts[i]});
                TCustomSearchList list;
                list.SetSearchType(type);
                fills.push_back(timedMs([&] { fill(list, std::move(items)); }));
                std::vector<std::string> keys(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
                if (by == Limit::ByteForms) {
                    const std::vector<std::string_view> views(keys.begin(), keys.end());
                    sort.push_back(
                        timedMs([&] { benchmark::DoNotOptimize(console::StableSortOrder(views, compare)); }));
                } else {
                    sort.push_back(timedMs([&] {
                        std::stable_sort(
                            keys.begin(), keys.end(),
                            [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
                    }));
                }
            }
            const double f = medianMs(fills), s = medianMs(sort);
            const std::string at = std::to_string(n / 1000) + "k";
            state.counters["fill_ms_" + at] = f;
            state.counters["sort_ms_" + at] = s;
            state.counters["fill_over_sort_" + at] = f / s;
            if (n == 10'000) {
                first = f;
                firstSort = s;
            } else {
                state.counters["growth_" + at + "_over_10k"] = f / first;
                state.counters["sort_growth_" + at + "_over_10k"] = s / firstSort;
            }
        }
    }
    state.counters["limit_fill_over_sort"] = limit;
    state.counters["limit_growth_over_sort_growth"] = kGrowthOverSortGrowth;
    state.counters["limit_growth_1000k_over_10k"] =
        kGrowthOverSortGrowth * state.counters["sort_growth_1000k_over_10k"].value;
    state.counters["nlogn_growth_1000k_over_10k"] = (1e6 * std::log2(1e6)) / (1e4 * std::log2(1e4));
    state.SetLabel(std::string(type) + "; limits: fill " + std::to_string(static_cast<int>(limit)) +
                   " times the sort, growth 1.5 times the sort's");
}

// The loaders' bulk fill.
void BM_FillBulk(benchmark::State& state) {
    fillAgainstSort(state, 2, Limit::ByteForms,
                    [](TCustomSearchList& list, std::vector<console::TCustomSearchValue> items) {
                        list.AddAll(std::move(items));
                    });
}
BENCHMARK(BM_FillBulk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One Add an entry, in the keys' own (random) order.
void BM_FillByAdd(benchmark::State& state) {
    fillAgainstSort(state, 3, Limit::Compare,
                    [](TCustomSearchList& list, std::vector<console::TCustomSearchValue> items) {
                        for (const console::TCustomSearchValue& item : items)
                            list.Add(item.Key, item.Obj);
                    });
}
BENCHMARK(BM_FillByAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
BENCHMARK_MAIN();
