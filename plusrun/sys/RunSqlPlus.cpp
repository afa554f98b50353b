#include "plusrun/sys/RunSqlPlus.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "plusrun/core/RunOutput.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunView.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/ChildProcess.h"
#include "plusrun/sys/RunningChild.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace plusrun {

namespace {

// The output is taken in chunks of 4096 bytes; reading many with one system call gives the
// same chunks where the output is already waiting, at a fraction of the cost.
constexpr std::size_t kReadSize = 16 * RunOutput::kChunkSize;

bool HoldsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// Starts the child, or says why it can't be started. What it says never holds the input.
std::string StartChild(ChildProcess& child, const SqlPlusCommand& command,
                       const std::string& strWorkingDir) {
    if (command.m_args.empty() || command.m_args.front().empty())
        return "(no program): nothing to start";
    const std::string& program = command.m_args.front();
    // Arguments are C strings: a NUL would silently cut one short.
    if (std::any_of(command.m_args.begin(), command.m_args.end(), HoldsNul))
        return program + ": an argument holds a NUL byte";
    // The password is one line of input: a line end inside it would hand SQL*Plus more
    // lines than the password, a NUL would cut it short.
    const std::string_view input = command.m_strInput;
    if (input.substr(0, input.empty() ? 0 : input.size() - 1)
            .find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return program + ": the password holds a line end or a NUL byte";
    if (input.size() > ChildProcess::kMaxInput)
        return program + ": the password is longer than " +
               std::to_string(ChildProcess::kMaxInput - 1) + " bytes";
    std::error_code error;
    if (!strWorkingDir.empty() &&
        !std::filesystem::is_directory(common::NativeFilePath(strWorkingDir), error))
        return program + ": no folder " + strWorkingDir + " to start it in";
    error = child.Start(command.m_args, strWorkingDir, input);
    if (error)
        return program + ": " + error.message();
    return std::string();
}

std::string SignalName(int nSignal) {
#ifdef _WIN32
    // Windows has no signals: a crash ends a process with the exception's status.
    char status[24];
    std::snprintf(status, sizeof status, "exception 0x%08X", static_cast<unsigned>(nSignal));
    return status;
#else
    const char* name = strsignal(nSignal);
    return name ? name : "unknown signal";
#endif
}

} // namespace

int RunSqlPlus(const RunHost& host, const SqlPlusCommand& command, const std::string& strWorkingDir,
               RunReport& report) {
    report = RunReport();
    // SQL*Plus would block for ever on a FIFO and never end reading a device.
    const std::string notRegular = common::NotRegularFileReason(command.m_strScript);
    if (!notRegular.empty()) {
        report.m_strFailure = "Stopped: the script " + command.m_strScript + " " + notRegular;
        HandOffStopNote(host, report.m_strFailure);
        return RUN_SCRIPT_NOT_REGULAR;
    }
    ChildProcess child;
    report.m_strFailure = StartChild(child, command, strWorkingDir);
    if (!report.m_strFailure.empty())
        return HandOffStartFailure(host, report.m_strFailure);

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
    const int signal = child.Wait();
    if (g_bChildKilledByUser)
        result = RUN_KILLED_BY_USER;
    else if (result == RUN_OK && signal != 0)
        result = RUN_CLIENT_SIGNALLED;
    output.Finish(result);
    report.m_nErrorLines = output.ErrorLines();
    report.m_strLogonDenied = output.LogonDenied();

    if (child.OutputHeld() && result != RUN_KILLED_BY_USER) {
        // The script ran to its end; only a process it left behind is gone.
        const std::string note = HeldOutputNote(command.m_strScript);
        WriteLog(host.m_pLogFile, note + "\n");
        host.m_view.AddRow(note);
    }
    if (result == RUN_KILLED_BY_USER)
        report.m_strFailure = KilledByUserNote(command.m_strScript);
    else if (result == RUN_SCRIPT_NOT_OPENED)
        report.m_strFailure = ScriptNotOpenedNote(command.m_strScript);
    else if (result == RUN_CLIENT_SIGNALLED)
        report.m_strFailure = SignalNote(command.m_strScript, signal, SignalName(signal));
    if (!report.m_strFailure.empty())
        HandOffStopNote(host, report.m_strFailure);
    return result;
}

int SqlPlusRunner::RunSqlPlus(const SqlPlusCommand& command, const std::string& strWorkingDir) {
    return plusrun::RunSqlPlus(m_host, command, strWorkingDir, m_report);
}

} // namespace plusrun
