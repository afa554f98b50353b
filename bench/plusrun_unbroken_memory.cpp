// Output without line ends and memory: the stand-in SQL*Plus prints N MB of "x" without a
// single line feed, first through RunSqlPlus in this process (session log written, rows
// counted and dropped), then through the batch mode `plusrun --batch` (rows printed to
// /dev/null). Each run's peak resident memory is measured and held against a bound: a
// pending line is shown in pieces of at most 64 KiB, so memory must not grow with the
// output.
//   plusrun_unbroken_memory <work folder> [MB] [bound MB]

#include "plusrun/core/RunHost.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunView.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/RunSqlPlus.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using namespace plusrun;

extern char** environ;

namespace {

// Counts the rows and keeps the longest one's size.
class MeasuringView : public RunView {
public:
    void AddRow(std::string_view text) override {
        ++m_nRows;
        m_nLongest = std::max(m_nLongest, text.size());
    }
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string&) override {}
    void ScrollToEnd() override {}
    long m_nRows = 0;
    std::size_t m_nLongest = 0;
};

long PeakKilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plusrun_unbroken_memory <work folder> [MB] [bound MB]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 300;
    const long boundMb = argc > 3 ? std::atol(argv[3]) : 64;
    const long long bytes = megabytes << 20;
    bool bWithinBound = true;

    // In this process.
    const std::string script = folder + "unbroken.sql";
    std::ofstream(script) << "flood-unbroken " << bytes << "\nexit\n";
    {
        const long before = PeakKilobytes(RUSAGE_SELF);
        SessionLog log;
        if (!log.Open(folder + "plusrun.log"))
            return 1;
        MeasuringView view;
        std::atomic<bool> bStopRun{false};
        RunReport report;
        const SqlPlusCommand command{{PLUSRUN_STANDIN_SQLPLUS, "@" + script}, "", script};
        const int result = RunSqlPlus(RunHost{&log, view, bStopRun}, command, "", report);
        log.Close();
        const long peak = PeakKilobytes(RUSAGE_SELF);
        const auto logged = std::filesystem::file_size(folder + "plusrun.log");
        if (result != RUN_OK || logged < static_cast<std::uintmax_t>(bytes)) {
            std::fprintf(stderr, "plusrun_unbroken_memory: RunSqlPlus lost output\n");
            return 1;
        }
        std::printf("RunSqlPlus, %lld MB without a line end: %ld rows, longest %zu bytes, "
                    "peak RSS %.1f MB (%.1f MB before the run; bound %ld MB)\n",
                    megabytes, view.m_nRows - 1, view.m_nLongest, peak / 1024.0, before / 1024.0,
                    boundMb);
        bWithinBound = bWithinBound && peak / 1024 < boundMb;
        std::filesystem::remove(folder + "plusrun.log");
    }

    // The batch mode: the first script is the connection test, so it is the only one.
    {
        const std::string out = folder + "out/";
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(folder + "bin");
        std::filesystem::remove(folder + "bin/sqlplus");
        std::filesystem::create_symlink(PLUSRUN_STANDIN_SQLPLUS, folder + "bin/sqlplus");
        std::ofstream(out + "COMMIT_ALL.bat") << "call part1.bat %1 %2 %3 %4\r\n";
        std::ofstream(out + "part1.bat") << "sqlplus %1/%2@%3 %4 @unbroken.sql\r\n";
        std::ofstream(out + "unbroken.sql") << "flood-unbroken " << bytes << "\nexit\n";
        const std::string client = folder + "bin";
        std::vector<std::string> args{PLUSRUN_PROGRAM, "--batch", "--database", "ORCL",
                                      "--client-dir",  client,    out};
        std::vector<char*> argv2;
        for (std::string& arg : args)
            argv2.push_back(arg.data());
        argv2.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, PLUSRUN_PROGRAM, &actions, nullptr, argv2.data(), environ) != 0)
            return 1;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "plusrun_unbroken_memory: the batch mode failed (%d)\n", status);
            return 1;
        }
        std::printf("plusrun --batch, %lld MB without a line end: peak RSS %.1f MB (bound %ld "
                    "MB)\n",
                    megabytes, usage.ru_maxrss / 1024.0, boundMb);
        bWithinBound = bWithinBound && usage.ru_maxrss / 1024 < boundMb;
    }
    if (!bWithinBound) {
        std::fprintf(stderr, "plusrun_unbroken_memory: over the bound\n");
        return 1;
    }
    return 0;
}
