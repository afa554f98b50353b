#include "odbcrun/core/ExecutionRun.h"

#include "odbcrun/core/ExecuteFile.h"
#include "odbcrun/core/RunSteps.h"
#include "odbcrun/core/TextCodec.h"

#include <filesystem>
#include <system_error>

namespace {

std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

bool Exists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(NativePath(path)), ec);
}

bool StopRequested(const std::atomic<int>& runState) {
    return runState.load() > 0;
}

// Runs one entry that exists and gives its row its final text; false when the entry was
// cut short.
bool RunEntry(RunSteps& steps, RunView& view, RunTotals& totals, int row,
              const std::u16string& name, const std::u16string& path, std::atomic<int>& runState) {
    view.InsertRow(row, name + u"...");
    steps.StartEntry(path);
    const int result = ExecuteFile(path, steps, runState);
    totals.m_nDone += steps.Done();
    totals.m_nErrors += steps.Errors();
    const std::u16string done = Decimal(steps.Done());
    const std::u16string errors = Decimal(steps.Errors());
    if (steps.ConnectionLost()) {
        view.SetRow(row, name + u" (connection lost)", done, errors);
        return false;
    }
    switch (result) {
    case EXECUTE_FILE_STOPPED:
        view.SetRow(row, name + u" (stopped)", done, errors);
        return false;
    case EXECUTE_FILE_OPEN_FAILED:
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, u"", u"");
        return true;
    case EXECUTE_FILE_READ_FAILED:
        // What ran before the read failed still shows in the counts.
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, done, errors);
        return true;
    default:
        view.SetRow(row, name, done, errors);
        return true;
    }
}

} // namespace

RunTotals ExecuteScripts(Connection& connection, RunView& view, const ScriptList& list,
                         std::atomic<int>& runState, std::atomic<bool>& ignoreErrors,
                         const std::u16string& errorLogPath) {
    RunTotals totals;
    RunSteps steps(connection, view, runState, ignoreErrors, errorLogPath);
    runState = RUN_STATE_RUNNING;
    view.RunStarted();
    view.DeleteAllRows();

    const int count = static_cast<int>(list.m_arrScripts.size());
    totals.m_nEntries = count;
    int next = 0;
    bool cut = false; // an entry was cut short
    for (; next < count && !StopRequested(runState); ++next) {
        const std::u16string& entry = list.m_arrScripts[next];
        const std::u16string name = DisplayName(entry);
        const std::u16string path = ResolveEntryPath(list, entry);
        if (!Exists(path)) {
            ++totals.m_nNotFound;
            view.InsertRow(next, u"File not found: " + name);
        } else if (!RunEntry(steps, view, totals, next, name, path, runState)) {
            ++next;
            cut = true;
            break;
        }
        view.SetTotalProgress(100 * (next + 1) / count);
    }

    // A stop that comes after the last entry has finished stops nothing.
    totals.m_nNotRun = count - next;
    totals.m_nLogged = steps.Logged();
    if (steps.ConnectionLost()) {
        totals.m_end = RUN_END_CONNECTION_LOST;
        totals.m_strLostError = steps.LostError();
    } else if (cut || totals.m_nNotRun > 0) {
        totals.m_end = RUN_END_STOPPED_BY_USER;
    }
    for (int i = next; i < count; ++i)
        view.InsertRow(i, u"Not run: " + DisplayName(list.m_arrScripts[i]));
    if (!totals.Stopped())
        view.SetTotalProgress(100);
    view.RunFinished();
    runState = RUN_STATE_IDLE;
    return totals;
}
