/*
 * Drives one load of the listed scripts through the application state. FindClient or UseClient
 * settle the client folder and kind, and SetLogon sets the logon. CheckResume and TakeUp choose
 * the start, an index m_nFirst into the whole list. Then come OpenLog, TestConnection, RunRest,
 * and EndRun or Abandon. The constructor creates the list when it is missing, so the later
 * dereferences of m_pScripts find one. A passed test keeps its logon in m_testedLogon, and
 * m_bEndLogged lets the end lines reach the log once.
 */
#include "plusrun/core/LoadSession.h"

#include "common/core/FileKind.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/ScriptRun.h"
#include "plusrun/core/SessionLog.h"

namespace plusrun {

LoadSession::LoadSession(AppState& app, const LoadPorts& ports) : m_app(app), m_ports(ports) {
    if (!m_app.m_pScripts)
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
}

bool LoadSession::FindClient(const KeyTree& keys, const ClientFallback& fallback) {
    const std::string& bin = m_ports.m_names.m_strBin;
    std::string folder = FindOracleBin(keys, bin);
    // FindOracleBin returns strBin unchanged when no home was found, so equality means the keys
    // named no folder; with no fallback, or one that yields nothing, the state keeps that bare
    // strBin and CLIENT_NONE.
    if (folder == bin) {
        const std::optional<std::string> chosen = fallback ? fallback() : std::nullopt;
        if (!chosen) {
            m_app.m_strOracleBin = folder;
            m_app.m_nClientKind = CLIENT_NONE;
            return false;
        }
        // The fallback's folder is used as it stands, without strBin appended.
        folder = *chosen;
    }
    return UseClient(folder);
}

bool LoadSession::UseClient(const std::string& strOracleBin) {
    m_app.m_strOracleBin = strOracleBin;
    m_app.m_nClientKind = ChooseClientKind(strOracleBin, m_ports.m_names);
    return m_app.m_nClientKind != CLIENT_NONE;
}

void LoadSession::SetLogon(const std::string& strUser, const std::string& strPassword,
                           const std::string& strDatabase, bool bOsAuth) {
    m_app.m_strUser = strUser;
    m_app.m_strPassword = strPassword;
    m_app.m_strDatabase = strDatabase;
    // The authentication flag lives on the session, not in m_app, and stays true until SetLogon.
    m_bOsAuth = bOsAuth;
}

std::optional<LoggedLoad> LoadSession::LastLoad() const {
    return ReadLoggedLoad(LogPath());
}

std::optional<std::size_t> LoadSession::FindScript(const std::string& strName) const {
    return plusrun::FindScript(*m_app.m_pScripts, strName, m_app.m_strScriptDir, m_ports.m_folders);
}

ResumeCheck LoadSession::CheckResume() const {
    ResumeCheck check;
    const std::optional<LoggedLoad> last = LastLoad();
    const std::optional<std::size_t> at = last ? last->ResumeAt() : std::nullopt;
    // No resume index leaves the check at NOTHING with m_nFirst 0.
    if (!at)
        return check;
    const std::string now = LoadTarget(m_app.m_strDatabase, m_app.m_strUser, m_bOsAuth);
    // The targets are compared as whole texts, so any difference in database, user or
    // authentication counts as OTHER_TARGET.
    if (last->m_strTarget != now) {
        check.m_outcome = ResumeCheck::OTHER_TARGET;
        check.m_strReason =
            "the load it records ran into " + last->m_strTarget + ", this one into " + now;
        return check;
    }
    // The list may have changed since: the place must still hold the script that started
    // there, or the position would name another script. A script named twice is told
    // apart by its place.
    const std::vector<std::string>& scripts = *m_app.m_pScripts;
    const std::size_t nStarted = last->m_nLastStarted;
    // For example, a log recording 12 listed scripts that stopped at index 4, "b.sql", gives START
    // only if the list still holds 12 and scripts[4] is "b.sql"; the reason text counts from one,
    // "script 5 of 12".
    if (last->m_nListed != scripts.size() || nStarted >= scripts.size() ||
        ScriptShortName(scripts[nStarted], m_app.m_strScriptDir) != last->m_strLastStarted) {
        check.m_outcome = ResumeCheck::LIST_CHANGED;
        check.m_strReason =
            "the load it records stopped at script " + std::to_string(nStarted + 1) + " of " +
            std::to_string(last->m_nListed) + ", " + last->m_strLastStarted + ", but " +
            kMasterBatchName + " now names " + std::to_string(scripts.size()) + " scripts" +
            (nStarted < scripts.size()
                 ? " with " + ScriptShortName(scripts[nStarted], m_app.m_strScriptDir) +
                       " in that place"
                 : std::string());
        return check;
    }
    check.m_outcome = ResumeCheck::START;
    // The start comes from ResumeAt, while the list check above used m_nLastStarted.
    check.m_nFirst = *at;
    check.m_bPartWay = last->PartWay();
    return check;
}

std::optional<std::size_t> LoadSession::ResumeOffer() const {
    const ResumeCheck check = CheckResume();
    // A start of 0 runs every script anyway, so there is nothing to offer.
    if (check.m_outcome != ResumeCheck::START || check.m_nFirst == 0)
        return std::nullopt;
    return check.m_nFirst;
}

void LoadSession::TakeUp(std::size_t nFirst, bool bPartWay) {
    // nFirst is not checked against the list here; LoadCount and SkippedText stop at the list's
    // end.
    m_nFirst = nFirst;
    m_bTakenUp = true;
    m_bPartWay = bPartWay;
}

std::size_t LoadSession::LoadCount() const {
    const std::size_t nListed = m_app.m_pScripts->size();
    // With 10 scripts and m_nFirst 3 this gives 7; a start of 10 or more gives 0 rather than a
    // wrapped unsigned value.
    return m_nFirst < nListed ? nListed - m_nFirst : 0;
}

bool LoadSession::OpenLog() {
    // A second call returns at once, so the Skipped rows are written once.
    if (m_ports.m_log.IsOpen())
        return true;
    // A FIFO would block the open until a reader comes, a device would swallow the log.
    if (!common::NotRegularFileReason(LogPath()).empty())
        return false;
    // A taken-up load opens the log to add to it rather than empty it.
    if (!m_ports.m_log.Open(LogPath(), m_bTakenUp))
        return false;
    if (const std::string skipped = SkippedText(); !skipped.empty())
        WriteLog(&m_ports.m_log, skipped);
    return true;
}

std::string LoadSession::SkippedText() const {
    std::string skipped;
    for (std::size_t i = 0; i < m_nFirst && i < m_app.m_pScripts->size(); ++i)
        skipped +=
            "Skipped: " + ScriptShortName((*m_app.m_pScripts)[i], m_app.m_strScriptDir) + "\n";
    // The part-way note needs the start script to exist in the list.
    if (m_bPartWay && m_nFirst < m_app.m_pScripts->size())
        skipped +=
            PartWayNote(ScriptShortName((*m_app.m_pScripts)[m_nFirst], m_app.m_strScriptDir)) +
            "\n";
    return skipped;
}

std::string LoadSession::LogPath() const {
    return plusrun::LogPath(m_app.m_strScriptDir);
}

bool LoadSession::KeepPassedTest() {
    // Only a pass recorded for the same logon holds; TestConnection clears the record first, so a
    // later failed test drops it.
    if (!m_testedLogon || *m_testedLogon != LogonOf(m_app, m_bOsAuth))
        return false;
    WriteLog(&m_ports.m_log, ConnectionTestKeptNote((*m_app.m_pScripts)[m_nFirst]));
    return true;
}

ConnectionTestResult LoadSession::TestConnection() {
    // Cleared first so that a test which does not pass leaves no earlier pass or tallies behind.
    m_testedLogon.reset();
    m_tallies.clear();
    // Where this load runs and that its first script starts, before it starts: a load
    // killed in it is taken up there.
    if (m_nFirst < m_app.m_pScripts->size()) {
        WriteLog(&m_ports.m_log, LoadTargetLine(m_app.m_strDatabase, m_app.m_strUser, m_bOsAuth));
        WriteLogDurably(
            &m_ports.m_log,
            ScriptStartLine(m_nFirst, m_app.m_pScripts->size(),
                            ScriptShortName((*m_app.m_pScripts)[m_nFirst], m_app.m_strScriptDir)));
    }
    ConnectionTestResult test =
        RunConnectionTest(m_app, m_bOsAuth, m_ports.m_names, m_ports.m_runner, m_nFirst);
    // An empty list says which file was read and why it gave nothing.
    if (test.m_outcome == ConnectionTestResult::NO_SCRIPTS && m_app.m_pScripts &&
        m_app.m_pScripts->empty())
        test.m_strMessage += ": " + NoScriptsReason(m_app.m_strScriptDir, m_ports.m_folders);
    if (test.m_outcome == ConnectionTestResult::PASSED) {
        // The tallies restart with the first script's result, and RunRest adds the rest after it.
        m_tallies = {
            ScriptTally{(*m_app.m_pScripts)[m_nFirst], test.m_nResult, test.m_nErrorLines}};
        // Only a pass records the logon, which KeepPassedTest and Abandon then rely on.
        m_testedLogon = LogonOf(m_app, m_bOsAuth);
    } else if (test.m_outcome == ConnectionTestResult::FAILED) {
        // What stopped the load, for its end lines should it end here.
        m_tallies = {
            ScriptTally{(*m_app.m_pScripts)[m_nFirst], test.m_nResult, test.m_nErrorLines}};
    }
    return test;
}

int LoadSession::RunRest() {
    return RunScriptsThread(m_app, m_bOsAuth, m_ports.m_names, m_ports.m_runner, m_ports.m_view,
                            m_ports.m_bStopRun, m_tallies, m_nFirst, &m_ports.m_log);
}

std::vector<std::string> LoadSession::EndRun() {
    // The view gets its end rows before the lines are logged.
    AddEndRows(m_ports.m_view, LogPath());
    const std::vector<std::string> lines = EndLines();
    LogEnd(lines);
    return lines;
}

void LoadSession::Abandon() {
    // A load whose test never passed leaves no end lines. After EndRun, LogEnd writes nothing
    // more, so calling this on every way out is harmless.
    if (m_testedLogon)
        LogEnd(EndLines());
}

std::vector<std::string> LoadSession::EndLines() const {
    return RunEndLines(m_tallies, *m_app.m_pScripts, m_nFirst, m_app.m_strScriptDir);
}

void LoadSession::LogEnd(const std::vector<std::string>& lines) {
    // Both EndRun and Abandon reach here, and the flag keeps the log to one end entry.
    if (m_bEndLogged)
        return;
    WriteLog(&m_ports.m_log, RunEndLogText(lines));
    m_bEndLogged = true;
}

} // namespace plusrun
