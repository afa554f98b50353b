#include "odbcrun/cli/RerunLogCommand.h"

#include "common/core/ExitStatus.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/RerunLog.h"
#include "odbcrun/core/TextCodec.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace odbcrun {

namespace {

constexpr size_t kShownStatement = 60;

// The statement's first line, cut to a length a line of output can hold.
std::string Shown(const std::u16string& statement) {
    std::u16string first = statement.substr(0, statement.find_first_of(u"\r\n"));
    if (first.size() > kShownStatement) {
        first = first.substr(0, kShownStatement) + u"...";
    }
    return ToUtf8(first);
}

bool WriteLog(const std::string& path, const std::u16string& text) {
    std::string bytes;
    if (!text.empty()) {
        bytes = "\xFF\xFE";
        for (const char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    }
    std::ofstream file(common::NativeFilePath(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

} // namespace

int RerunErrorLog(Connection& connection, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err) {
    std::ifstream in(common::NativeFilePath(logPath), std::ios::binary);
    if (!in) {
        err << "odbcrun: cannot read the error log " << logPath << "\n";
        return common::kExitNotStarted;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::vector<ErrorLogRecord> records = ParseErrorLog(DecodeErrorLog(bytes));

    std::vector<ErrorLogRecord> stillFailing;
    const RerunTotals totals = RerunRecords(
        connection, records, runState, stillFailing,
        [&out](int number, const ErrorLogRecord& record, const std::u16string& failure) {
            out << "Record " << number << (failure.empty() ? " done: " : " failed again: ")
                << Shown(record.m_strStatement);
            if (!failure.empty()) {
                out << " -- " << ToUtf8(failure);
            }
            out << "\n" << std::flush;
        });

    const std::string kept = logPath + ".1";
    // Over an earlier kept log too, which std::rename refuses to replace on Windows.
    std::error_code renamed;
    std::filesystem::rename(common::NativeFilePath(logPath), common::NativeFilePath(kept), renamed);
    if (renamed) {
        err << "odbcrun: cannot keep the error log as " << kept << ": " << renamed.message()
            << "\n";
        return common::kExitNotStarted;
    }
    if (!WriteLog(logPath, RecordsText(stillFailing))) {
        err << "odbcrun: cannot write the error log " << logPath << "; the previous one is " << kept
            << "\n";
        return common::kExitNotStarted;
    }
    out << "Rerun: " << totals.m_nDone << " done, " << totals.m_nFailing << " still failing of "
        << records.size() << " records\n";
    if (totals.m_bConnectionLost) {
        err << "odbcrun: connection lost: " << ToUtf8(totals.m_strLostError) << "\n";
    }
    out << (stillFailing.empty() ? "The error log is empty: " : "Still failing in: ") << logPath
        << " (the previous log is " << kept << ")\n";
    if (totals.m_bConnectionLost)
        return common::kExitStopped;
    return stillFailing.empty() ? common::kExitDone : common::kExitFailures;
}

} // namespace odbcrun
