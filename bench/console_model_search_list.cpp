// The directory's keyed list with 100,000 contacts: filling it, finding keys and the nearest
// key of a typed prefix, with both compare functions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/model/search_list.h"

namespace {

using console::TCustomSearchList;
using console::TObject;

constexpr int kContacts = 100'000;

struct Contact : TObject {};

// "Lastname, Firstname" keys from syllables, with apostrophes and hyphens now and then.
std::vector<std::string> makeKeys() {
    static const char* const syllables[] = {
        "ab",  "ar",  "ber", "bro", "ca",  "chen", "dal", "der", "el",  "fer", "gar",  "ha", "ill", "jon",
        "ka",  "lan", "mar", "mc",  "ner", "o'",   "pe",  "qui", "ro",  "san", "sch",  "ta", "ton", "ul",
        "van", "wi",  "xa",  "yo",  "zim", "-e",   "son", "ley", "ris", "man", "ford", "ez"};
    std::mt19937 random(42);
    std::uniform_int_distribution<size_t> pick(0, std::size(syllables) - 1);
    std::vector<std::string> keys;
    keys.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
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

} // namespace
BENCHMARK_MAIN();
