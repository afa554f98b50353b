#include "odbcrun/cli/BatchPlan.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"

#include <filesystem>
#include <fstream>

namespace odbcrun {

namespace {

std::optional<std::u16string> OptionalText(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return FromUtf8(*text);
}

// Loads the list file, which must be there and readable, or takes a script by its name,
// which must be there. The path is made full and canonical first: the server opens a data file by
// the path the statement names, in its own current folder, and the log's headers name each script's
// full path.
bool LoadList(const std::string& listFile, ScriptList& list, std::string& error) {
    std::u16string path = AbsolutePath(FromNativeBytes(listFile), CurrentFolder());
    // One list however its path is spelled (../x/scripts.txt, a link to it): its entries
    // are found beside the file itself, and its journal is one. A path that can't be
    // resolved still loses its "." and "..", so the log and BULK INSERT name the plain path.
    const std::filesystem::path given = common::NativeFilePath(NativePath(path));
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(given, ec);
    const std::u8string normal = ec ? given.lexically_normal().u8string() : real.u8string();
    path = FromNativeBytes(std::string(normal.begin(), normal.end()));
    const std::string native = NativePath(path);
    if (common::FileKindAt(native) == common::FileKind::Missing) {
        error = "no such file: " + listFile;
        return false;
    }
    LoadScriptList(list, path);
    if (list.m_arrScripts.size() == 1 && list.m_arrScripts[0] == path) {
        return true;
    }
    if (common::FileKindAt(native) == common::FileKind::Folder) {
        error = listFile + " is a folder; give the list file in it (scripts.txt)";
        return false;
    }
    // Asked before it is opened: a FIFO would block the open, a device would never end.
    const std::string notRegular = common::NotRegularFileReason(native);
    if (!notRegular.empty()) {
        error = listFile + " " + notRegular;
        return false;
    }
    if (!std::ifstream(common::NativeFilePath(native))) {
        error = "cannot read " + listFile;
        return false;
    }
    return true;
}

odbcrun::JournalChoice JournalFromOptions(const BatchOptions& options) {
    using odbcrun::JournalChoice;
    JournalChoice journal;
    journal.m_kind = options.m_bNoJournal        ? JournalChoice::JOURNAL_NONE
                     : options.m_bNoJournalTable ? JournalChoice::JOURNAL_FILE
                                                 : JournalChoice::JOURNAL_TABLE;
    journal.m_bTableNamed = !options.m_strJournalTable.empty();
    if (journal.m_bTableNamed) {
        journal.m_strTable = FromUtf8(options.m_strJournalTable);
    }
    journal.m_bKeepTable = options.m_bKeepJournalTable;
    journal.m_resume =
        options.m_bResume ? JournalChoice::RESUME_ALWAYS : JournalChoice::RESUME_NEVER;
    journal.m_bRestart = options.m_bRestart;
    journal.m_inDoubt = options.m_strInDoubt == "resend" ? JournalChoice::IN_DOUBT_RESEND
                        : options.m_strInDoubt == "skip" ? JournalChoice::IN_DOUBT_SKIP
                                                         : JournalChoice::IN_DOUBT_REFUSE;
    return journal;
}

} // namespace

bool PlanFromOptions(const BatchOptions& options, odbcrun::LoadPlan& plan, std::string& error) {
    if (options.m_strRerunLog.empty() && !LoadList(options.m_strList, plan.m_list, error)) {
        return false;
    }
    plan.m_connection.m_strServer = FromUtf8(options.m_strServer);
    plan.m_connection.m_strLogin = OptionalText(options.m_strUser);
    plan.m_connection.m_strConnect = OptionalText(options.m_strConnect);
    plan.m_connection.m_nStatementTimeout = options.m_nStatementTimeout;
    plan.m_connection.m_nLoginTimeout = options.m_nLoginTimeout;
    plan.m_database.m_bCreate = options.m_strCreateDatabase.has_value();
    plan.m_database.m_strName = OptionalText(plan.m_database.m_bCreate ? options.m_strCreateDatabase
                                                                       : options.m_strDatabase);
    plan.m_database.m_strDataFile = FromUtf8(options.m_strDataFile);
    plan.m_database.m_strLogFile = FromUtf8(options.m_strLogFile);
    plan.m_strErrorLog = FromNativeBytes(options.m_strErrorLog);
    plan.m_journal = JournalFromOptions(options);
    // Failures are never asked about: they are counted and logged.
    plan.m_options.m_bIgnoreErrors = true;
    plan.m_options.m_bStopOnError = options.m_bStopOnError;
    plan.m_options.m_bMergeInserts = options.m_bMergeInserts;
    plan.m_options.m_bDryRun = options.m_bDryRun;
    // A dry run prints the statements in the order a single connection sends them.
    plan.m_options.m_nJobs = options.m_bDryRun ? 1 : options.m_nJobs;
    error = odbcrun::ErrorLogRefusal(plan);
    return error.empty();
}

} // namespace odbcrun
