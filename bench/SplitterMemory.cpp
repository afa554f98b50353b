// Peak memory of splitting one whole script.
//   splitter_memory generate <path> <megabytes> utf16|cp1252|utf8|utf8bom
//   splitter_memory split <path>
// Splitting prints the batches, the time taken and the process's peak resident set.

#include "bench/ScriptGenerator.h"
#include "odbcrun/core/script/ExecuteFile.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace odbcrun;

namespace {

// Counts each Execute call as one batch and keeps the last percent reported, dropping the
// statements themselves.
class CountingSteps : public ScriptSteps {
public:
    void Begin() override {}
    void Execute(std::u16string&, const std::u16string*) override { ++executes; }
    void Commit() override {}
    void Progress(int percent) override { last = percent; }
    void End() override {}

    uint64_t executes = 0;
    int last = 0;
};

// Returns 2 for an unknown encoding name and 1 when the file can't be written; any name but the
// three checked must be exactly "utf16".
int Generate(const std::string& path, const std::string& megabytes, const std::string& kind) {
    ScriptEncoding encoding = ScriptEncoding::Utf16;
    if (kind == "cp1252") {
        encoding = ScriptEncoding::Windows1252;
    } else if (kind == "utf8") {
        encoding = ScriptEncoding::Utf8;
    } else if (kind == "utf8bom") {
        encoding = ScriptEncoding::Utf8Marked;
    } else if (kind != "utf16") {
        std::fprintf(stderr, "splitter_memory: unknown encoding %s\n", kind.c_str());
        return 2;
    }
    // The shift turns megabytes into bytes, so "5" asks for 5 << 20 = 5242880 bytes; text that
    // isn't a number parses as 0, which still writes the start and end lines.
    if (!WriteScript(path, std::strtoull(megabytes.c_str(), nullptr, 10) << 20, encoding)) {
        std::fprintf(stderr, "splitter_memory: could not write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int Split(const std::string& path) {
    CountingSteps steps;
    const std::atomic<int> running{0};
    const auto start = std::chrono::steady_clock::now();
    const int result = ExecuteFile(FromUtf8(path), steps, running);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // ru_maxrss is the peak over the whole process, not just ExecuteFile, and is read here as
    // kilobytes, hence the division by 1024.
    getrusage(RUSAGE_SELF, &usage);
    const double megabytes = std::filesystem::file_size(path) / 1e6;
    std::printf("%s: %.0f MB, result %d, %llu batches, last progress %d, %.2f s (%.0f MB/s), "
                "peak RSS %.1f MB\n",
                path.c_str(), megabytes, result, static_cast<unsigned long long>(steps.executes),
                steps.last, seconds, megabytes / seconds, usage.ru_maxrss / 1024.0);
    // The summary line is printed whatever ExecuteFile returned; only the exit status tells
    // success from failure.
    return result == EXECUTE_FILE_OK ? 0 : 1;
}

} // namespace

// Each command needs its exact argument count; anything else prints the usage and exits with 2.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 5) {
        return Generate(argv[2], argv[3], argv[4]);
    }
    if (command == "split" && argc == 3) {
        return Split(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: splitter_memory generate <path> <megabytes> utf16|cp1252|utf8|utf8bom\n"
                 "       splitter_memory split <path>\n");
    return 2;
}
