#include "plusrun/sys/RunSqlPlus.h"

#include "plusrun/core/CommandLineSplit.h"
#include "plusrun/core/RunOutput.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/sys/ChildProcess.h"

#include <filesystem>
#include <vector>

namespace {

// The output is taken in chunks of 4096 bytes; reading many with one system call gives the
// same chunks where the output is already waiting, at a fraction of the cost.
constexpr std::size_t kReadSize = 16 * RunOutput::kChunkSize;

// Starts the child, or says why it can't be started.
std::string StartChild(ChildProcess& child, const std::string& strCommandLine,
                       const std::string& strWorkingDir) {
    const std::vector<std::string> argv = SplitCommandLine(strCommandLine);
    if (argv.empty())
        return "(empty command line): nothing to start";
    // Arguments are C strings: a NUL would silently cut one short.
    if (strCommandLine.find('\0') != std::string::npos)
        return argv.front() + ": the command line holds a NUL byte";
    std::error_code error;
    if (!strWorkingDir.empty() && !std::filesystem::is_directory(strWorkingDir, error))
        return argv.front() + ": no folder " + strWorkingDir + " to start it in";
    error = child.Start(argv, strWorkingDir);
    if (error)
        return argv.front() + ": " + error.message();
    return std::string();
}

} // namespace

int RunSqlPlus(const RunHost& host, const std::string& strCommandLine,
               const std::string& strWorkingDir, std::string& strStartFailure) {
    ChildProcess child;
    strStartFailure = StartChild(child, strCommandLine, strWorkingDir);
    if (!strStartFailure.empty())
        return HandOffStartFailure(host, strStartFailure);

    RunOutput output(host);
    int result = RUN_OK;
    std::vector<char> buffer(kReadSize);
    while (result == RUN_OK) {
        const std::size_t count = child.Read(buffer.data(), buffer.size());
        if (count == 0)
            break;
        result = output.Add(std::string_view(buffer.data(), count));
    }
    if (result != RUN_OK)
        child.Kill();
    child.Wait();
    return output.Finish(result);
}

int SqlPlusRunner::RunSqlPlus(const std::string& strCommandLine, const std::string& strWorkingDir) {
    return ::RunSqlPlus(m_host, strCommandLine, strWorkingDir, m_strStartFailure);
}
