#include "ExecutionRunFakes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Calls = std::vector<std::string>;

// A connection whose batch holding "HOLD" is in flight when the test's hook runs: the hook
// sees the other connection's batch in flight too, and may make this one fail.
class InFlightConnection : public FakeConnection {
public:
    std::function<void(InFlightConnection&, const std::u16string&)> m_onHold;
    std::optional<Diagnostic> m_failWith; // the batch in flight fails with it

    int Execute(const Batch& batch) override {
        const std::u16string& statement = batch.m_strText;
        const bool held = statement.find(u"HOLD") != std::u16string::npos;
        if (held && m_onHold) {
            m_onHold(*this, statement);
        }
        const int result = FakeConnection::Execute(batch);
        if (held && result == 0 && m_failWith) {
            return Fail(*m_failWith);
        }
        return result;
    }
};

// A journal whose records can no longer be written once it is full, as on a full disk.
class FillingJournal : public BatchJournal {
public:
    std::atomic<bool> m_bFull{false};
    void EntryStarted(int, const std::u16string&, const std::u16string&) override {}
    void BatchCommitted(int, uint64_t, uint64_t) override {}
    void EntryFinished(int, const ScriptContent*) override {}
    std::string WriteFailure() const override { return m_bFull ? "No space left on device" : ""; }
};

// What a batch in flight may do to the run: stop it, fill its journal, fail.
struct InFlight {
    std::atomic<int>& m_runState;
    FillingJournal& m_journal;
    InFlightConnection& m_connection;
};

// What stops the run, and what the run then shows.
struct StopCase {
    const char* m_szName;
    // Done in a.sql's batch in flight once b.sql's is in flight too.
    std::function<void(InFlight&)> m_stop;
    // Done in b.sql's batch in flight once the run is stopping.
    std::function<void(InFlight&)> m_then;
    Calls m_rows;
    RunEnd m_end;
    int m_nErrors;
    std::string m_strJournalFailure;
    // Each logged record, as LeftToResume gives it: entry, statement, why, error.
    std::vector<std::array<std::u16string, 4>> m_logged;
};

// A failing case names itself rather than dumping its bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.m_szName;
}

const Diagnostic kCancel{u"HY008", 0, u"canceling statement due to user request"};
const std::u16string kCancelled = u"canceling statement due to user request,HY008,0";

// Two data entries load at the same time, each with its second batch in flight, when the
// run is stopped; a data entry and a schema script wait their turn behind them.
class ExecutionRunParallelStopTest : public ExecutionRunTest,
                                     public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override {
        ExecutionRunTest::SetUp();
        WriteFile("a.sql", "INSERT INTO a VALUES (1)\ngo\nINSERT INTO a VALUES (2) -- HOLD\ngo\n"
                           "INSERT INTO a VALUES (3)\ngo\n");
        WriteFile("b.sql", "INSERT INTO b VALUES (1)\ngo\nINSERT INTO b VALUES (2) -- HOLD\ngo\n"
                           "INSERT INTO b VALUES (3)\ngo\n");
        WriteFile("c.sql", "INSERT INTO c VALUES (1)\n");
        WriteFile("d.sql", "CREATE TABLE d (k int)\n");
        for (const char* entry : {"a.sql", "b.sql", "c.sql", "d.sql"}) {
            AddEntry(entry);
        }
        // The batch mode never asks.
        m_bIgnoreErrors = true;
    }

    // Waits until condition holds, for at most half a minute; false when it never did.
    static bool Await(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    RunTotals RunStoppedBy(const StopCase& c) {
        const auto onHold = [this, &c](InFlightConnection& connection,
                                       const std::u16string& statement) {
            ++m_nInFlight;
            if (!Await([this] { return m_nInFlight.load() == 2; })) {
                m_bTimedOut = true;
            }
            InFlight inFlight{m_runState, m_journal, connection};
            if (statement.find(u"INTO a") != std::u16string::npos) {
                c.m_stop(inFlight);
                return;
            }
            if (!Await([this] { return m_runState.load() > RUN_STATE_RUNNING; })) {
                m_bTimedOut = true;
            }
            if (c.m_then) {
                c.m_then(inFlight);
            }
        };
        m_first.m_onHold = onHold;
        m_second.m_onHold = onHold;
        return ExecuteScripts({&m_first, &m_second}, m_view, m_list, m_runState, m_bIgnoreErrors,
                              m_strLogPath, &m_journal);
    }

    // The statements both connections were sent, sorted.
    Calls Sent() const {
        Calls sent;
        for (const FakeConnection* connection : {&m_first, &m_second}) {
            for (const std::string& call : connection->m_calls) {
                if (call.rfind("exec ", 0) == 0) {
                    sent.push_back(call.substr(5));
                }
            }
        }
        std::sort(sent.begin(), sent.end());
        return sent;
    }

    // A one-line batch cut short, as the log leaves it to --resume.
    std::u16string LeftToResume(const std::array<std::u16string, 4>& record) const {
        return Header(ToUtf8(record[0])) + u"/* ===== Left to --resume: " + record[2] +
               u"; not rerun from this log ===== */\r\n-- " + record[1] + u"\r\n/* " + record[3] +
               u" */\r\n";
    }

    InFlightConnection m_first;
    InFlightConnection m_second;
    FillingJournal m_journal;
    std::atomic<int> m_nInFlight{0};
    std::atomic<bool> m_bTimedOut{false};
};

const StopCase kStops[] = {
    {"FirstCtrlC",
     [](InFlight& in) { in.m_runState = RUN_STATE_STOP; },
     nullptr,
     {"row 0 a.sql (stopped)|2|0", "row 1 b.sql (stopped)|2|0"},
     RUN_END_STOPPED_BY_USER,
     0,
     "",
     {}},
    // The second cancels the statements in flight.
    {"SecondCtrlC",
     [](InFlight& in) {
         in.m_runState = RUN_STATE_STOP;
         in.m_connection.m_failWith = kCancel;
     },
     [](InFlight& in) { in.m_connection.m_failWith = kCancel; },
     {"row 0 a.sql (stopped)|1|1", "row 1 b.sql (stopped)|1|1"},
     RUN_END_STOPPED_BY_USER,
     2,
     "",
     {{u"a.sql", u"INSERT INTO a VALUES (2) -- HOLD", u"cancelled", kCancelled},
      {u"b.sql", u"INSERT INTO b VALUES (2) -- HOLD", u"cancelled", kCancelled}}},
    {"LostConnection",
     [](InFlight& in) { in.m_connection.m_bLost = true; },
     nullptr,
     {"row 0 a.sql (connection lost)|1|1", "row 1 b.sql (stopped)|2|0"},
     RUN_END_CONNECTION_LOST,
     1,
     "",
     {{u"a.sql", u"INSERT INTO a VALUES (2) -- HOLD", u"connection lost",
       FakeConnection::kLostError}}},
    {"JournalWriteFailure",
     [](InFlight& in) { in.m_journal.m_bFull = true; },
     nullptr,
     {"row 0 a.sql (stopped)|2|0", "row 1 b.sql (stopped)|2|0"},
     RUN_END_STOPPED_BY_USER,
     0,
     "No space left on device",
     {}},
};

} // namespace

// Whatever stops the run, each connection stops after its batch in flight and sends nothing
// more; each entry's row tells how far it got, the entries after them are not run, and
// each failure is logged once, under its own script.
TEST_P(ExecutionRunParallelStopTest, EveryConnectionStopsAfterItsBatchInFlight) {
    const StopCase& c = GetParam();

    const RunTotals totals = RunStoppedBy(c);

    EXPECT_FALSE(m_bTimedOut);
    Calls rows = m_view.Calls("row ");
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.m_rows);
    EXPECT_EQ(m_view.Calls("insert 2"), (Calls{"insert 2 Not run: c.sql"}));
    EXPECT_EQ(m_view.Calls("insert 3"), (Calls{"insert 3 Not run: d.sql"}));
    EXPECT_EQ(Sent(), (Calls{"INSERT INTO a VALUES (1)", "INSERT INTO a VALUES (2) -- HOLD",
                             "INSERT INTO b VALUES (1)", "INSERT INTO b VALUES (2) -- HOLD"}));
    EXPECT_EQ(totals.m_end, c.m_end);
    EXPECT_EQ(totals.m_nNotRun, 2);
    EXPECT_EQ(totals.m_nErrors, c.m_nErrors);
    EXPECT_EQ(totals.m_nLogged, c.m_nErrors);
    EXPECT_EQ(totals.m_strJournalFailure, c.m_strJournalFailure);
    EXPECT_TRUE(m_view.Calls("total 100").empty());
    EXPECT_EQ(m_runState, RUN_STATE_IDLE);
    // The connections log at the same time: their records come in either order.
    const std::u16string log = LogText();
    size_t length = 0;
    for (const auto& record : c.m_logged) {
        const std::u16string text = LeftToResume(record);
        length += text.size();
        EXPECT_NE(log.find(text), std::u16string::npos) << ToUtf8(log);
    }
    EXPECT_EQ(log.size(), length) << ToUtf8(log);
}

INSTANTIATE_TEST_SUITE_P(Stops, ExecutionRunParallelStopTest, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.m_szName);
                         });
