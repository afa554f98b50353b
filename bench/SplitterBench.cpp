// Throughput of the script reader and batch splitter next to a plain line count (memchr
// for LF) over the same bytes: UTF-16, both kinds of ANSI script (Windows-1252, and UTF-8
// without a mark, which costs a validating look ahead over the file), and marked UTF-8.
//   splitter_bench <folder> [benchmark options]
// The scripts are written into <folder> first and removed at the end. Rates are per second
// of the thread's CPU time (user and system), which other work on the machine disturbs
// less than wall time.

#include "bench/ScriptGenerator.h"
#include "odbcrun/core/script/ExecuteFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace odbcrun;

namespace {

constexpr uint64_t kScriptBytes = 256ULL << 20;
constexpr ScriptEncoding kEncodings[] = {ScriptEncoding::Utf16, ScriptEncoding::Windows1252,
                                         ScriptEncoding::Utf8, ScriptEncoding::Utf8Marked};
std::map<ScriptEncoding, std::string> g_scripts;

class CountingSteps : public ScriptSteps {
public:
    void Begin() override {}
    void Execute(std::u16string& statement, const std::u16string*) override {
        ++executes;
        units += statement.size();
    }
    void Commit() override { ++commits; }
    void Progress(int) override {}
    void End() override {}

    uint64_t executes = 0;
    uint64_t units = 0;
    uint64_t commits = 0;
};

void LineCount(benchmark::State& state, ScriptEncoding encoding) {
    const std::string& path = g_scripts[encoding];
    auto buffer = std::make_unique<char[]>(64 * 1024);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::setvbuf(file, nullptr, _IONBF, 0);
        uint64_t lines = 0;
        size_t got;
        while ((got = std::fread(buffer.get(), 1, 64 * 1024, file)) > 0) {
            const char* at = buffer.get();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) {
                ++lines;
                ++at;
            }
        }
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

void Splitter(benchmark::State& state, ScriptEncoding encoding) {
    const std::string& path = g_scripts[encoding];
    const std::u16string widePath = FromUtf8(path);
    const std::atomic<int> running{0};
    for (auto _ : state) {
        CountingSteps steps;
        if (ExecuteFile(widePath, steps, running) != EXECUTE_FILE_OK) {
            state.SkipWithError("the script could not be read");
            break;
        }
        benchmark::DoNotOptimize(steps.units);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

// Prints the usual table, then each splitter's speed as a share of the line count's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end() && run.run_type == Run::RT_Iteration) {
                m_rates[run.run_name.function_name] = rate->second.value;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %14s %14s %8s\n", "script", "splitter MB/s", "linecount MB/s", "ratio");
        for (const ScriptEncoding encoding : kEncodings) {
            const std::string name = EncodingName(encoding);
            const double splitter = m_rates["Splitter/" + name] / 1e6;
            const double lines = m_rates["LineCount/" + name] / 1e6;
            if (splitter > 0 && lines > 0) {
                std::printf("%-8s %14.0f %14.0f %7.0f%%%s\n", name.c_str(), splitter, lines,
                            100 * splitter / lines,
                            splitter >= 0.3 * lines ? "" : "  below the 30% target");
            }
        }
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: splitter_bench <folder> [benchmark options]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const ScriptEncoding encoding : kEncodings) {
        const std::string path =
            (folder / (std::string("bench-") + EncodingName(encoding) + ".sql")).string();
        if (!WriteScript(path, kScriptBytes, encoding)) {
            std::fprintf(stderr, "splitter_bench: could not write %s\n", path.c_str());
            return 1;
        }
        g_scripts[encoding] = path;
        const std::string name = EncodingName(encoding);
        benchmark::RegisterBenchmark(("LineCount/" + name).c_str(), LineCount, encoding)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Splitter/" + name).c_str(), Splitter, encoding)
            ->Unit(benchmark::kMillisecond);
    }

    --argc;
    ++argv;
    argv[0] = const_cast<char*>("splitter_bench");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& [encoding, path] : g_scripts) {
        std::filesystem::remove(path);
    }
    return 0;
}
