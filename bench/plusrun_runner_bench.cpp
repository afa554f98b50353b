// RunSqlPlus against a plain pipe: the stand-in SQL*Plus prints N MB through RunSqlPlus
// (read in 4096-byte chunks, watched for the recognised texts, written to the session log
// and split into rows), and `cat` of the same bytes goes through a pipe into a reader that
// discards them. Prints both throughputs and their ratio, each the median of five runs,
// and for comparison RunSqlPlus without a session log.
//   plusrun_runner_bench <work folder> [MB]

#include "plusrun/core/RunHost.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunView.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/ChildProcess.h"
#include "plusrun/sys/RunSqlPlus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace plusrun;

namespace {

// Takes the rows and keeps none, as a list nobody looks at would.
class DiscardingView : public RunView {
public:
    void AddRow(std::string_view) override { ++m_nRows; }
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string&) override {}
    void ScrollToEnd() override {}
    long m_nRows = 0;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One RunSqlPlus of the flood script, writing the session log or not; false when it didn't
// deliver every byte.
bool TimeRunSqlPlus(const std::string& folder, const std::string& script, long long bytes,
                    bool bLog, double& seconds) {
    SessionLog log;
    std::filesystem::remove(folder + "plusrun.log");
    if (bLog && !log.Open(folder + "plusrun.log"))
        return false;
    DiscardingView view;
    std::atomic<bool> bStopRun{false};
    RunReport report;
    const SqlPlusCommand command{{PLUSRUN_STANDIN_SQLPLUS, "@" + script}, "", script};
    const auto start = Clock::now();
    const int result = RunSqlPlus(RunHost{&log, view, bStopRun}, command, "", report);
    seconds = Seconds(Clock::now() - start);
    log.Close();
    if (result != RUN_OK || view.m_nRows != 1 + bytes / 64)
        return false;
    if (!bLog)
        return true;
    const auto logged = static_cast<long long>(std::filesystem::file_size(folder + "plusrun.log"));
    return logged > bytes && logged < bytes + 20;
}

// `cat` of the file through a pipe into a reader that discards what it reads.
bool TimePlainPipe(const std::string& file, long long bytes, double& seconds) {
    const auto start = Clock::now();
    ChildProcess cat;
    if (cat.Start({"/bin/cat", file}, ""))
        return false;
    static char buffer[1 << 16];
    long long total = 0;
    for (std::size_t count; (count = cat.Read(buffer, sizeof buffer)) > 0;)
        total += static_cast<long long>(count);
    cat.Wait();
    seconds = Seconds(Clock::now() - start);
    return total == bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plusrun_runner_bench <work folder> [MB]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 256;
    const long long bytes = megabytes << 20;

    const std::string script = folder + "flood.sql";
    std::ofstream(script) << "flood-stdout " << bytes << "\nexit\n";
    // The same bytes in a file for cat: the stand-in's output, captured once.
    const std::string data = folder + "flood.txt";
    {
        ChildProcess standIn;
        std::ofstream out(data, std::ios::binary | std::ios::trunc);
        if (standIn.Start({PLUSRUN_STANDIN_SQLPLUS, "@" + script}, "")) {
            std::fprintf(stderr, "plusrun_runner_bench: could not start the stand-in\n");
            return 1;
        }
        static char buffer[1 << 16];
        for (std::size_t count; (count = standIn.Read(buffer, sizeof buffer)) > 0;)
            out.write(buffer, static_cast<std::streamsize>(count));
        standIn.Wait();
    }

    std::vector<double> runner;
    std::vector<double> unlogged;
    std::vector<double> pipe;
    for (int round = 0; round < 5; ++round) {
        double seconds = 0;
        if (!TimeRunSqlPlus(folder, script, bytes, true, seconds)) {
            std::fprintf(stderr, "plusrun_runner_bench: RunSqlPlus lost output\n");
            return 1;
        }
        runner.push_back(seconds);
        if (!TimeRunSqlPlus(folder, script, bytes, false, seconds)) {
            std::fprintf(stderr, "plusrun_runner_bench: RunSqlPlus lost output\n");
            return 1;
        }
        unlogged.push_back(seconds);
        if (!TimePlainPipe(data, bytes, seconds)) {
            std::fprintf(stderr, "plusrun_runner_bench: the plain pipe lost output\n");
            return 1;
        }
        pipe.push_back(seconds);
    }
    const double mb = static_cast<double>(megabytes);
    const double runnerRate = mb / Median(runner);
    const double pipeRate = mb / Median(pipe);
    std::printf("RunSqlPlus, stand-in printing %lld MB:   %8.1f MB/s (%.3f s)\n", megabytes,
                runnerRate, Median(runner));
    std::printf("cat of the same bytes through a pipe:    %8.1f MB/s (%.3f s)\n", pipeRate,
                Median(pipe));
    std::printf("ratio RunSqlPlus / plain pipe:           %8.1f %% (target >= 50 %%)\n",
                100.0 * runnerRate / pipeRate);
    std::printf("for comparison, RunSqlPlus before the session log is open (no log written): "
                "%.1f MB/s (%.3f s)\n",
                mb / Median(unlogged), Median(unlogged));
    return 0;
}
