/*
 * Carries a rerun of the error log through three calls that share one PreparedRerun. PrepareRerun
 * opens and surveys the log, takes up or starts the state, and makes the rewrite and the journal,
 * stopping at the first refusal. RunRerun sends the records with the new log as their keep, and
 * FinishRerun puts the rewrite in place. The state is written with the rewrite's size and hash
 * before the rename, so a stop between the rename and the clearing of the marks is recognised by
 * TakeState on the next try.
 */
#include "odbcrun/core/errorlog/RerunPreparation.h"

#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

namespace {

// Why what stands at path, of kind, can't be the file named; empty for a file or nothing.
std::string NotRegular(const std::string& named, const std::string& path, common::FileKind kind) {
    if (kind == common::FileKind::Regular || kind == common::FileKind::Missing) {
        return {};
    }
    return named + " " + path + " " + common::NotRegularFileReason(kind);
}

// Opens and surveys the log; false, with the refusal in rerun, when it can't be read.
bool OpenLog(RerunStore& store, PreparedRerun& rerun, ErrorLogSurvey& survey) {
    // A folder, FIFO, socket or device is refused before it is opened, and left as it is.
    const common::FileKind kind = store.Kind(rerun.m_strLog);
    // Empty for a regular file or for nothing at all, so a missing log is not refused here. It is
    // refused below instead, because its target stays empty and nothing is opened.
    rerun.m_strRefusal = NotRegular("the error log", rerun.m_strLog, kind);
    if (rerun.Refused()) {
        return false;
    }
    if (kind == common::FileKind::Regular) {
        rerun.m_strTarget = store.RealPath(rerun.m_strLog);
    }
    if (!rerun.m_strTarget.empty()) {
        rerun.m_in = store.Open(rerun.m_strTarget);
    }
    if (!rerun.m_in || !SurveyErrorLog(*rerun.m_in, survey)) {
        rerun.m_strRefusal = "cannot read the error log " + rerun.m_strLog;
        return false;
    }
    // Named from the real path, so the rewrite is made beside the file the link leads to; a
    // regular file already standing there is not refused.
    rerun.m_strNewLog = RerunNewLogPath(rerun.m_strTarget);
    rerun.m_strRefusal =
        NotRegular("the new error log", rerun.m_strNewLog, store.Kind(rerun.m_strNewLog));
    return !rerun.Refused();
}

// A rerun starting afresh: the log kept, a new key, the state written.
bool StartAfresh(RerunStore& store, const ErrorLogSurvey& survey, PreparedRerun& rerun) {
    std::string copy;
    // The copy is made before the state, which names it. If the state can't be written, the copy
    // is removed again.
    if (!KeepErrorLogCopy(store, rerun.m_strTarget, copy, rerun.m_strRefusal)) {
        return false;
    }
    rerun.m_state = RerunState{};
    rerun.m_state.m_strKey = NewRerunKey();
    rerun.m_state.m_nLogSize = survey.m_nSize;
    rerun.m_state.m_nLogHash = survey.m_nHash;
    rerun.m_state.m_strBackup = copy;
    if (!WriteRerunState(store, RerunStatePath(rerun.m_strTarget), rerun.m_state,
                         rerun.m_strRefusal)) {
        store.Remove(copy);
        return false;
    }
    return true;
}

// Where the rerun stands before its first statement; false, with the refusal in rerun,
// when it can't go on.
bool TakeState(RerunStore& store, LoadTarget& target, const ErrorLogSurvey& survey,
               PreparedRerun& rerun) {
    const std::string statePath = RerunStatePath(rerun.m_strTarget);
    RerunState& state = rerun.m_state;
    const int had = ReadRerunState(store, statePath, state, rerun.m_strRefusal);
    if (had < 0) {
        return false;
    }
    if (had == 0) {
        return StartAfresh(store, survey, rerun);
    }
    // Checked before same: after a stop that followed the rename, the log on disk is the rewrite,
    // whose size and hash the state holds as new.
    const bool same = state.m_nLogSize == survey.m_nSize && state.m_nLogHash == survey.m_nHash;
    const bool rewritten = state.m_bRewriting && state.m_nNewSize == survey.m_nSize &&
                           state.m_nNewHash == survey.m_nHash;
    if (rewritten) {
        // The rerun before put its log in place and stopped before it cleared its marks.
        TableRerunJournal old(target, kRerunJournalTable, FromUtf8(state.m_strKey));
        if (!old.Clear()) {
            rerun.m_strRefusal = "the marks of the rerun before can't be cleared: " +
                                 ToUtf8(target.Statements().LastError());
            return false;
        }
        // The old state goes, and StartAfresh writes a new one with a new key and a new copy.
        store.Remove(statePath);
        return StartAfresh(store, survey, rerun);
    }
    if (!same) {
        rerun.m_strRefusal = "the error log " + rerun.m_strLog +
                             " changed after a rerun of it stopped part-way; that rerun's "
                             "committed records would be sent again. Put back its copy " +
                             state.m_strBackup +
                             " and run --rerun-log again to finish it, or remove " + statePath +
                             " to rerun the log as it is now";
        return false;
    }
    // The key, the copy and the log's size and hash all come from the state, so records marked
    // before are not sent again.
    rerun.m_notes.push_back("Going on with the rerun of " + rerun.m_strLog +
                            " that stopped part-way (the log was kept as " + state.m_strBackup +
                            ")");
    return true;
}

// Makes the new log and the table of marks; false, with the refusal in rerun, when either
// can't be had.
bool MakeRewrite(RerunStore& store, LoadTarget& target, PreparedRerun& rerun) {
    NewRerunFile made = store.Create(rerun.m_strNewLog, false);
    if (!made.m_file) {
        rerun.m_strRefusal =
            "the new error log " + rerun.m_strNewLog + " can't be written: " + made.m_strReason;
        return false;
    }
    rerun.m_newLog = std::make_unique<RerunNewLog>(std::move(made.m_file));
    rerun.m_journal = std::make_unique<TableRerunJournal>(target, kRerunJournalTable,
                                                          FromUtf8(rerun.m_state.m_strKey));
    std::u16string problem;
    if (!rerun.m_journal->Prepare(problem)) {
        // The new log is closed and removed again, so a failed journal leaves no rewrite behind.
        rerun.m_newLog->Close();
        store.Remove(rerun.m_strNewLog);
        rerun.m_strRefusal = "the rerun can't keep its marks in the table " +
                             ToUtf8(kRerunJournalTable) + ": " + ToUtf8(problem);
        return false;
    }
    return true;
}

} // namespace

PreparedRerun PrepareRerun(const std::string& logPath, LoadTarget& target, RerunStore& store) {
    PreparedRerun rerun;
    rerun.m_strLog = logPath;
    rerun.m_store = &store;
    rerun.m_target = &target;
    ErrorLogSurvey survey;
    // Each step runs only if the one before it succeeded. On a refusal the stream, journal and new
    // log are dropped, so nothing stays held.
    if (!OpenLog(store, rerun, survey) || !TakeState(store, target, survey, rerun) ||
        !MakeRewrite(store, target, rerun)) {
        rerun.m_journal.reset();
        rerun.m_newLog.reset();
        rerun.m_in.reset();
        return rerun;
    }
    if (survey.m_format.m_bUnmarkedUtf16) {
        rerun.m_warnings.push_back(
            std::string("the error log has no byte-order mark; it reads as ") +
            ErrorLogEncodingName(survey.m_format.m_encoding));
    }
    // The survey read through the stream; clearing its flags lets the seek and the reader start
    // again at byte 0.
    rerun.m_in->clear();
    rerun.m_in->seekg(0);
    rerun.m_reader = std::make_unique<ErrorLogReader>(*rerun.m_in, survey.m_format);
    return rerun;
}

RerunTotals RunRerun(PreparedRerun& rerun, Connection& connection, const std::atomic<int>& runState,
                     const RerunReport& report) {
    RerunNewLog& newLog = *rerun.m_newLog;
    // The lambda holds newLog by reference, so rerun must outlive the call.
    return RerunRecords(
        connection, *rerun.m_journal, *rerun.m_reader, runState,
        [&newLog](const ErrorLogRecord& record) { return newLog.Keep(record); }, report);
}

RerunEnd FinishRerun(PreparedRerun& rerun, const RerunTotals& totals) {
    RerunStore& store = *rerun.m_store;
    RerunEnd end;
    // Closed first, so that Size and Hash are final and any failed write is known.
    const bool written = rerun.m_newLog->Close();
    std::string why;
    // Only the first reason found is told: an unread log, then a lost connection, then unknown
    // marks, then a rewrite that could not be written.
    if (rerun.m_reader->Failed()) {
        why = "the error log could not be read to its end";
    } else if (totals.m_bConnectionLost) {
        why = "connection lost: " + ToUtf8(totals.m_strLostError);
    } else if (totals.m_bUnknown) {
        why = "the table " + ToUtf8(kRerunJournalTable) +
              " could not tell which records were committed: " +
              ToUtf8(rerun.m_target->Statements().LastError());
    } else if (!written) {
        why = "the new error log " + rerun.m_strNewLog +
              " can't be written: " + rerun.m_newLog->Failure();
    }
    // Windows replaces no file that is still open.
    rerun.m_reader.reset();
    rerun.m_in.reset();
    const std::string statePath = RerunStatePath(rerun.m_strTarget);
    if (why.empty()) {
        store.CopyPermissions(rerun.m_strTarget, rerun.m_strNewLog);
        rerun.m_state.m_bRewriting = true;
        rerun.m_state.m_nNewSize = rerun.m_newLog->Size();
        rerun.m_state.m_nNewHash = rerun.m_newLog->Hash();
        // If the state can't be written, why takes its reason and the rename is not tried. If the
        // rename fails after the state was written, the log still matches the state's log size and
        // hash, so the next try goes on with it.
        if (WriteRerunState(store, statePath, rerun.m_state, why)) {
            const std::string reason = store.Rename(rerun.m_strNewLog, rerun.m_strTarget);
            if (!reason.empty()) {
                why = "the error log " + rerun.m_strTarget + " can't be replaced: " + reason;
            }
        }
    }
    if (!why.empty()) {
        // Any failure removes the rewrite, while the state and the marks stay for the next try.
        store.Remove(rerun.m_strNewLog);
        end.m_problems = {why, "the error log " + rerun.m_strLog +
                                   " is left as it was; run --rerun-log again to go on: the "
                                   "records committed are not sent again"};
        end.m_bStopped = true;
        return end;
    }
    // Once the marks are gone, a rerun of the new log starts afresh.
    if (rerun.m_journal->Clear()) {
        store.Remove(statePath);
    }
    // The records after the failed mark were kept unsent, and the rewrite was still put in place.
    if (totals.m_bNotMarked) {
        end.m_problems.push_back("a record could not be marked in the table " +
                                 ToUtf8(kRerunJournalTable) +
                                 "; its work was taken back and the rerun stopped");
    }
    // The byte-order mark is written only with a first record, so a rewrite holding no records has
    // size 0.
    end.m_bEmpty = rerun.m_newLog->Size() == 0;
    return end;
}

} // namespace odbcrun
