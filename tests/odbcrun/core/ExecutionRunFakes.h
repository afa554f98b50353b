#pragma once

#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/run/RunView.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/server/Connection.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace odbcrun;

// A connection that records what it is asked to do: a batch as "exec " and its text, and
// " + " and its record when it carries one. A batch fails when its text or its record
// contains "FAIL"; its error then names it.
class FakeConnection : public Connection {
public:
    // This is the LastError line Fail builds from kLost (message, state, native joined by commas),
    // so the two must stay in step.
    static constexpr const char16_t* kLostError = u"server closed the connection,08S01,0";
    static inline const Diagnostic kLost{u"08S01", 0, u"server closed the connection"};

    std::vector<std::string> m_calls;
    std::function<void(const std::u16string&)> m_onExecute; // runs before the answer
    // Non-zero: the commit is refused.
    int m_nCommitResult = 0;
    // Non-zero makes DisableAutoCommit fail with state HY011 and return this value.
    int m_nDisableResult = 0;
    // Written only by Fail, or directly by a subclass, so a later success leaves it unchanged.
    std::u16string m_strLastError;
    Outcome m_outcome;

    // Fails with one diagnostic record, whose line LastError() then is.
    int Fail(const Diagnostic& diagnostic, int result = 1) {
        m_outcome = Outcome{result, {diagnostic}, {}, {}};
        // For example state 42000, native 102 and message "bad: x" give "bad: x,42000,102".
        m_strLastError = diagnostic.m_strMessage + u"," + diagnostic.m_strState + u"," +
                         FromUtf8(std::to_string(diagnostic.m_nNative));
        return result;
    }

    int Execute(const Batch& batch) override {
        const std::u16string& statement = batch.m_strText;
        // For example "exec select 1", or "exec X + R" when the batch carries record R.
        m_calls.push_back("exec " + ToUtf8(statement) +
                          (batch.m_strRecord.empty() ? "" : " + " + ToUtf8(batch.m_strRecord)));
        if (m_onExecute) {
            // The hook runs before the lost check, so it can set m_bLost and make this very batch
            // fail with kLost.
            m_onExecute(statement);
        }
        // Cleared so a successful batch reports an empty outcome.
        m_outcome = Outcome{};
        if (m_bLost) {
            return Fail(kLost);
        }
        if (statement.find(u"FAIL") != std::u16string::npos ||
            batch.m_strRecord.find(u"FAIL") != std::u16string::npos) {
            // The message keeps only the first 20 characters of the statement, which is why a long
            // BULK INSERT is logged as "bad: BULK INSERT dbo.[FAI".
            return Fail({u"42000", 102, u"bad: " + statement.substr(0, 20)});
        }
        return 0;
    }
    std::function<void()> m_onCommit; // runs before the answer
    int Commit() override {
        m_calls.push_back("commit");
        if (m_onCommit) {
            m_onCommit();
        }
        if (m_bLost) {
            // A lost connection makes the commit return -1; a refusal returns m_nCommitResult
            // itself, so tests can try both signs.
            return Fail(kLost, -1);
        }
        if (m_nCommitResult != 0) {
            return Fail({u"40001", 1205, u"commit refused"}, m_nCommitResult);
        }
        return 0;
    }
    int Rollback() override {
        m_calls.push_back("rollback");
        if (m_bLost) {
            return Fail(kLost, -1);
        }
        return 0;
    }
    // Never fails, even when lost, so each script's run still ends with "autocommit on".
    int EnableAutoCommit() override {
        m_calls.push_back("autocommit on");
        return 0;
    }
    int DisableAutoCommit() override {
        m_calls.push_back("autocommit off");
        // The lost check comes first, so a gone connection yields kLost rather than the HY011
        // failure.
        if (m_bLost) {
            return Fail(kLost, -1);
        }
        if (m_nDisableResult != 0) {
            return Fail({u"HY011", 0, u"cannot switch"}, m_nDisableResult);
        }
        return 0;
    }
    const Outcome& LastOutcome() const override { return m_outcome; }
    const std::u16string& LastError() const override { return m_strLastError; }
    // A failure after the connection broke: every statement and commit from then on fails.
    bool m_bLost = false;
    bool LostConnection() override { return m_bLost; }
};

// A view that records every call as a line, and answers the statement question from a
// script of answers (an empty script gives up).
class FakeView : public RunView {
public:
    // m_bRerun false means giving up; m_bIgnore is the state of the ignore box when the dialog
    // closes.
    struct Reply {
        std::u16string m_strEdit; // replaces the statement when rerun
        bool m_bRerun;
        bool m_bIgnore;
    };
    std::vector<std::string> m_calls;
    std::deque<Reply> m_replies;

    void RunStarted() override { m_calls.push_back("started"); }
    void RunFinished() override { m_calls.push_back("finished"); }
    void DeleteAllRows() override { m_calls.push_back("clear"); }
    void InsertRow(int row, const std::u16string& message) override {
        m_calls.push_back("insert " + std::to_string(row) + " " + ToUtf8(message));
    }
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override {
        m_calls.push_back("row " + std::to_string(row) + " " + ToUtf8(message) + "|" +
                          ToUtf8(done) + "|" + ToUtf8(errors));
    }
    void SetFileProgress(int percent) override {
        m_calls.push_back("file " + std::to_string(percent));
    }
    void SetTotalProgress(int percent) override {
        m_calls.push_back("total " + std::to_string(percent));
    }
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override {
        m_calls.push_back("box " + ToUtf8(caption) + " icon" + std::to_string(icon) + " buttons" +
                          std::to_string(buttons) + ": " + ToUtf8(text));
        // Every message box is answered with OK.
        return ANSWER_OK;
    }
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override {
        m_calls.push_back("ask " + ToUtf8(statement) + " / " + ToUtf8(errorMessage));
        if (m_replies.empty()) {
            // An empty queue returns a value-initialised answer.
            return {};
        }
        const Reply reply = m_replies.front();
        m_replies.pop_front();
        if (reply.m_bRerun) {
            // The statement is an in/out argument and is replaced only when the reply asks for a
            // rerun.
            statement = reply.m_strEdit;
        }
        return {reply.m_bRerun, reply.m_bIgnore};
    }

    // The calls whose line starts with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : m_calls) {
            // A prefix such as "insert 2" picks only rows inserted at index 2.
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
};

// A fresh folder of scripts, a list over it, and the run's inputs.
class ExecutionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random_device values make clashes between concurrent test runs unlikely.
        m_dir = std::filesystem::temp_directory_path() /
                ("odbcrun-run-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        // The trailing separator matters because PathOf and Header append entry names directly.
        m_list.m_strScriptDir = FromUtf8(m_dir.string() + "/");
        m_strLogPath = FromUtf8((m_dir / "qld_error.log").string());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps teardown from throwing if removal fails.
        std::filesystem::remove_all(m_dir, ec);
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line feeds as written, so scripts hold exactly these bytes.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    void AddEntry(const std::string& entry) { m_list.m_arrScripts.push_back(FromUtf8(entry)); }
    std::u16string PathOf(const std::string& entry) const {
        return m_list.m_strScriptDir + FromUtf8(entry);
    }

    RunTotals Run() {
        return ExecuteScripts({&m_connection}, m_view, m_list, m_runState, m_bIgnoreErrors,
                              m_strLogPath);
    }

    // The log's code units after its byte-order mark; empty when there is no log.
    std::u16string LogText() const {
        std::ifstream in(NativePath(m_strLogPath), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.empty()) {
            return {};
        }
        // The log must start with the UTF-16LE mark FF FE.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string text;
        // Bytes are paired little-endian from offset 2; an odd last byte is ignored.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        }
        return text;
    }
    std::u16string Header(const std::string& entry) const {
        return u"/* ===== File '" + PathOf(entry) + u"' ===== */\r\n";
    }
    static std::u16string Record(const std::u16string& statement, const std::u16string& error) {
        return statement + u"\r\n/* " + error + u" */\r\n";
    }

    std::filesystem::path m_dir;
    ScriptList m_list;
    std::u16string m_strLogPath;
    FakeConnection m_connection;
    FakeView m_view;
    // The lost-connection test expects it back at RUN_STATE_IDLE after the run.
    std::atomic<int> m_runState{RUN_STATE_IDLE};
    // Passed by reference, so the run can set or clear it from a dialog answer and tests read it
    // afterwards.
    std::atomic<bool> m_bIgnoreErrors{false};
};
