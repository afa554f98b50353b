#include "odbcrun/cli/RerunLogCommand.h"

#include "common/core/ExitStatus.h"
#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/errorlog/ErrorLogReader.h"
#include "odbcrun/core/errorlog/RerunFiles.h"
#include "odbcrun/core/errorlog/RerunLog.h"
#include "odbcrun/core/text/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The rewritten log, written as its records come: UTF-16 little-endian with its mark
// (none for a log without records), each header once before its first record.
class NewLog {
public:
    explicit NewLog(const std::string& path) : m_file(common::OpenNativeFile(path, "wb")) {
        m_nError = m_file ? 0 : errno;
    }
    bool Opened() const { return m_file != nullptr; }
    int Error() const { return m_nError; }

    bool Keep(const ErrorLogRecord& record) {
        std::string bytes = m_nSize == 0 ? "\xFF\xFE" : "";
        for (const char16_t c : m_text.Text(record)) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return Write(bytes);
    }
    // Puts the log on disk; false when any write failed.
    bool Close() {
        if (m_file && std::fclose(m_file.release()) != 0 && m_nError == 0) {
            m_nError = errno != 0 ? errno : EIO;
        }
        return m_nError == 0;
    }
    uint64_t Size() const { return m_nSize; }
    uint64_t Hash() const { return m_hash.Value(); }

private:
    bool Write(const std::string& bytes) {
        if (m_nError != 0) {
            return false;
        }
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
            m_nError = errno != 0 ? errno : EIO;
            return false;
        }
        m_hash.Feed(bytes);
        m_nSize += bytes.size();
        return true;
    }

    std::unique_ptr<std::FILE, FileCloser> m_file;
    int m_nError = 0;
    uint64_t m_nSize = 0;
    ContentHash m_hash;
    ErrorLogTextWriter m_text;
};

void Report(std::ostream& out, uint64_t number, const ErrorLogRecord& record, RerunOutcome outcome,
            const std::u16string& failure) {
    out << "Record " << number;
    switch (outcome) {
    case RerunOutcome::DONE:
        out << " done: ";
        break;
    case RerunOutcome::DONE_BEFORE:
        out << " done by the rerun that stopped: ";
        break;
    case RerunOutcome::FAILED_AGAIN:
        out << " failed again: ";
        break;
    case RerunOutcome::LEFT_TO_RESUME:
        out << " left to --resume: ";
        break;
    }
    out << Shown(record.m_strStatement);
    if (!failure.empty()) {
        out << " -- " << ToUtf8(failure);
    }
    out << "\n" << std::flush;
}

void Summary(std::ostream& out, const RerunTotals& totals) {
    out << "Rerun: " << totals.m_nDone << " done, " << totals.m_nFailing << " still failing of "
        << totals.m_nRecords << " records";
    if (totals.m_nDoneBefore > 0) {
        out << "; " << totals.m_nDoneBefore << " of the done by the rerun that stopped";
    }
    if (totals.m_nLeftToResume > 0) {
        out << "; " << totals.m_nLeftToResume << " left to --resume";
    }
    out << "\n";
}

// Where the rerun stands before its first statement; false when it can't go on.
bool TakeState(const std::string& logPath, const std::string& target, const ErrorLogSurvey& survey,
               LoadTarget& table, RerunState& state, std::ostream& out, std::ostream& err) {
    const std::string statePath = RerunStatePath(target);
    std::string error;
    int had = ReadRerunState(statePath, state, error);
    if (had < 0) {
        err << "odbcrun: " << error << "\n";
        return false;
    }
    if (had > 0) {
        const bool same = state.m_nLogSize == survey.m_nSize && state.m_nLogHash == survey.m_nHash;
        const bool rewritten = state.m_bRewriting && state.m_nNewSize == survey.m_nSize &&
                               state.m_nNewHash == survey.m_nHash;
        if (rewritten) {
            // The rerun before put its log in place and stopped before it cleared its marks.
            TableRerunJournal old(table, kRerunJournalTable, FromUtf8(state.m_strKey));
            if (!old.Clear()) {
                err << "odbcrun: the marks of the rerun before can't be cleared: "
                    << ToUtf8(table.Statements().LastError()) << "\n";
                return false;
            }
            common::RemoveNativeFile(statePath);
            had = 0;
        } else if (!same) {
            err << "odbcrun: the error log " << logPath
                << " changed after a rerun of it stopped part-way; that rerun's committed "
                   "records would be sent again. Put back its copy "
                << state.m_strBackup << " and run --rerun-log again to finish it, or remove "
                << statePath << " to rerun the log as it is now\n";
            return false;
        } else {
            out << "Going on with the rerun of " << logPath << " that stopped part-way (the log "
                << "was kept as " << state.m_strBackup << ")\n";
        }
    }
    if (had == 0) {
        std::string copy;
        if (!KeepErrorLogCopy(target, copy, error)) {
            err << "odbcrun: " << error << "\n";
            return false;
        }
        state = RerunState{};
        state.m_strKey = NewRerunKey();
        state.m_nLogSize = survey.m_nSize;
        state.m_nLogHash = survey.m_nHash;
        state.m_strBackup = copy;
        if (!WriteRerunState(statePath, state, error)) {
            common::RemoveNativeFile(copy);
            err << "odbcrun: " << error << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int RerunErrorLog(Connection& connection, LoadTarget& target, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err) {
    // A folder, FIFO, socket or device is refused before it is opened, and left as it is.
    const common::FileKind kind = common::FileKindAt(logPath);
    if (kind != common::FileKind::Regular && kind != common::FileKind::Missing) {
        err << "odbcrun: the error log " << logPath << " " << common::NotRegularFileReason(kind)
            << "\n";
        return common::kExitNotStarted;
    }
    std::error_code ec;
    const std::string real = kind == common::FileKind::Missing
                                 ? ""
                                 : common::NativeFileName(std::filesystem::canonical(
                                       common::NativeFilePath(logPath), ec));
    std::ifstream in(common::NativeFilePath(real), std::ios::binary);
    ErrorLogSurvey survey;
    if (real.empty() || ec || !in || !SurveyErrorLog(in, survey)) {
        err << "odbcrun: cannot read the error log " << logPath << "\n";
        return common::kExitNotStarted;
    }

    const std::string newPath = RerunNewLogPath(real);
    const common::FileKind newKind = common::FileKindAt(newPath);
    if (newKind != common::FileKind::Regular && newKind != common::FileKind::Missing) {
        err << "odbcrun: the new error log " << newPath << " "
            << common::NotRegularFileReason(newKind) << "\n";
        return common::kExitNotStarted;
    }
    RerunState state;
    if (!TakeState(logPath, real, survey, target, state, out, err)) {
        return common::kExitNotStarted;
    }
    NewLog newLog(newPath);
    if (!newLog.Opened()) {
        err << "odbcrun: the new error log " << newPath
            << " can't be written: " << std::strerror(newLog.Error()) << "\n";
        return common::kExitNotStarted;
    }
    TableRerunJournal journal(target, kRerunJournalTable, FromUtf8(state.m_strKey));
    std::u16string problem;
    if (!journal.Prepare(problem)) {
        newLog.Close();
        common::RemoveNativeFile(newPath);
        err << "odbcrun: the rerun can't keep its marks in the table " << ToUtf8(kRerunJournalTable)
            << ": " << ToUtf8(problem) << "\n";
        return common::kExitNotStarted;
    }
    if (survey.m_format.m_bUnmarkedUtf16) {
        err << "odbcrun: the error log has no byte-order mark; it reads as "
            << ErrorLogEncodingName(survey.m_format.m_encoding) << "\n";
    }

    in.clear();
    in.seekg(0);
    ErrorLogReader reader(in, survey.m_format);
    const RerunTotals totals = RerunRecords(
        connection, journal, reader, runState,
        [&newLog](const ErrorLogRecord& record) { return newLog.Keep(record); },
        [&out](uint64_t number, const ErrorLogRecord& record, RerunOutcome outcome,
               const std::u16string& failure) { Report(out, number, record, outcome, failure); });
    const bool written = newLog.Close();
    Summary(out, totals);

    std::string why;
    if (reader.Failed()) {
        why = "the error log could not be read to its end";
    } else if (totals.m_bConnectionLost) {
        why = "connection lost: " + ToUtf8(totals.m_strLostError);
    } else if (totals.m_bUnknown) {
        why = "the table " + ToUtf8(kRerunJournalTable) +
              " could not tell which records were committed: " +
              ToUtf8(target.Statements().LastError());
    } else if (!written) {
        why =
            "the new error log " + newPath + " can't be written: " + std::strerror(newLog.Error());
    }
    // Windows replaces no file that is still open.
    in.close();
    std::string error;
    if (why.empty()) {
        std::filesystem::permissions(
            common::NativeFilePath(newPath),
            std::filesystem::status(common::NativeFilePath(real), ec).permissions(), ec);
        state.m_bRewriting = true;
        state.m_nNewSize = newLog.Size();
        state.m_nNewHash = newLog.Hash();
        if (!WriteRerunState(RerunStatePath(real), state, error)) {
            why = error;
        } else if (const std::error_code renamed = common::RenameNativeFile(newPath, real)) {
            why = "the error log " + real + " can't be replaced: " + renamed.message();
        }
    }
    if (!why.empty()) {
        common::RemoveNativeFile(newPath);
        err << "odbcrun: " << why << "\n"
            << "odbcrun: the error log " << logPath
            << " is left as it was; run --rerun-log again to go on: the records committed are "
               "not sent again\n";
        return common::kExitStopped;
    }
    // Once the marks are gone, a rerun of the new log starts afresh.
    if (journal.Clear()) {
        common::RemoveNativeFile(RerunStatePath(real));
    }
    if (totals.m_bNotMarked) {
        err << "odbcrun: a record could not be marked in the table " << ToUtf8(kRerunJournalTable)
            << "; its work was taken back and the rerun stopped\n";
    }
    const bool empty = newLog.Size() == 0;
    out << (empty ? "The error log is empty: " : "Still failing in: ") << logPath
        << " (the previous log is " << state.m_strBackup << ")\n";
    return empty ? common::kExitDone : common::kExitFailures;
}

} // namespace odbcrun
