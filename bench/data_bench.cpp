// Loading a data file of a million records (or KIOSK_BENCH_RECORDS), and looking a pair up in it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/data_file.h"
#include "data/text.h"
#include "peak_memory.h"

namespace {

// A smaller file makes a quick run, as the test suite does once.
const int record_count = [] {
    const char* const records = std::getenv("KIOSK_BENCH_RECORDS");
    return records != nullptr ? std::atoi(records) : 1'000'000;
}();

// About 85 bytes a record. "distinct": every name differs and one in ten has an accent.
// "repeated": 4,001 names and countries, most with accents, so nearly every record repeats an
// earlier one and must be compared with it.
enum class Names { distinct, repeated };

const std::filesystem::path& data_file(Names names) {
    static const auto write = [](Names kind) {
        const auto file = std::filesystem::temp_directory_path() /
                          ("kiosk-bench-" + std::to_string(record_count) +
                           (kind == Names::distinct ? "-distinct.txt" : "-repeated.txt"));
        if (!std::filesystem::exists(file)) {
            const char* const first[] = {"Ren\xC3\xA9",
                                         "Tom\xC3\xA1\xC5\xA1",
                                         "Ay\xC5\x9F"
                                         "e",
                                         "S\xC3\xB8ren",
                                         "Pieter",
                                         "\xC3\x89milie",
                                         "Zo\xC3\xAB"};
            std::ofstream out(file, std::ios::binary);
            for (int i = 0; i < record_count; ++i) {
                if (kind == Names::distinct) {
                    out << (i % 10 == 0 ? "Ren\xC3\xA9" : "Pieter") << " van Dam " << i;
                } else {
                    out << first[i % 7] << " Y\xC4\xB1lmaz " << i % 4001;
                }
                out << ",Land " << (kind == Names::distinct ? i : i % 4001) % 250 << ",Stad "
                    << i % 997 << ",Ga naar kamer " << i % 40 << ", zoek de sleutel onder de mat\n";
            }
        }
        return file;
    };
    static const std::filesystem::path distinct = write(Names::distinct);
    static const std::filesystem::path repeated = write(Names::repeated);
    return names == Names::distinct ? distinct : repeated;
}

void ignore_log(const std::string&) {}

// What a load does before it returns: everything, index included; or what start-up waits for
// before the window can open (records counted, the index built on another thread meanwhile).
enum class Loading { indexed, counted };

kiosk::DataFileLoad load_data_file(const std::filesystem::path& path, Loading loading) {
    switch (loading) {
        case Loading::indexed:
            return kiosk::read_data_file(path, ignore_log, kiosk::Records::Indexing::now);
        case Loading::counted:
            return kiosk::read_data_file(path, ignore_log, kiosk::Records::Indexing::later);
    }
    return {};
}

void BM_LoadDataFile(benchmark::State& state, Names names, Loading loading) {
    const auto& path = data_file(names);
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    double peak_ratio = 0;
    for (auto _ : state) {
        kiosk::testing::reset_peak_resident();
        const long before = kiosk::testing::peak_resident_kib();
        kiosk::DataFileLoad load = load_data_file(path, loading);
        benchmark::DoNotOptimize(load.records.size());
        peak_ratio =
            static_cast<double>(kiosk::testing::peak_resident_kib() - before) * 1024.0 / size;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
    state.counters["peak_memory_per_file_byte"] = peak_ratio;
}
BENCHMARK_CAPTURE(BM_LoadDataFile, distinct_names, Names::distinct, Loading::indexed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LoadDataFile, repeated_names, Names::repeated, Loading::indexed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LoadDataFile, distinct_names_before_window, Names::distinct, Loading::counted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The UTF-8 check of the whole file, which decides between UTF-8 and Latin-1.
void BM_CheckUtf8(benchmark::State& state) {
    std::ifstream in(data_file(Names::distinct), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kiosk::text::is_valid_utf8(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_CheckUtf8)->Unit(benchmark::kMillisecond);

const kiosk::Records& loaded_records() {
    static const kiosk::DataFileLoad load =
        kiosk::read_data_file(data_file(Names::distinct), ignore_log);
    return load.records;
}

void BM_FindMatchMiss(benchmark::State& state) {
    const kiosk::Records& records = loaded_records();
    for (auto _ : state) {
        benchmark::DoNotOptimize(records.find_match("Niemand Onbekend", "Nergensland"));
    }
}
BENCHMARK(BM_FindMatchMiss)->Unit(benchmark::kMicrosecond);

void BM_FindMatchLastRecord(benchmark::State& state) {
    const kiosk::Records& records = loaded_records();
    const std::string name = "pieter van dam " + std::to_string(record_count - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(records.find_match(name, "LAND 249"));
    }
}
BENCHMARK(BM_FindMatchLastRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
