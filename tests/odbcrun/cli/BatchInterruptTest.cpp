#include "BatchPgTest.h"
#include "tests/support/ScriptsFolder.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// Ctrl-C while a statement runs on the server: that statement finishes and its batch is
// committed, nothing after it runs, and the batch mode ends with 130.
TEST_F(BatchPgTest, CtrlCStopsTheRunAfterTheStatementBeingExecuted) {
    WriteScriptList(m_folder, {{"one.sql", "create table t (a int);\n"},
                               {"two.sql", "insert into t values (1);\ngo\n"
                                           "insert into t values (2); select pg_sleep(1.5);\ngo\n"
                                           "insert into t values (3);\ngo\n"},
                               {"three.sql", "insert into t values (4);\n"}});

    // The watcher connects before the run does: psqlODBC sets the process's locale while it
    // connects, so two connects at once race inside the driver.
    COdbcConnection watcher;
    const bool watching = watcher.ConnectTrusted(Server()) == 0;
    std::thread interrupter([this, &watcher, watching] {
        if (!watching) {
            return;
        }
        // The handler is in place before the run's connection is made, so the signal can
        // only arrive while the run is going on.
        const std::u16string query = u"select count(*) from pg_stat_activity where datname = '" +
                                     FromUtf8(m_strDatabase) +
                                     u"' and query like '%pg_sleep(1.5)%' and pid <> "
                                     u"pg_backend_pid()";
        for (int i = 0; i < 1000; ++i) {
            std::vector<std::u16string> rows;
            watcher.QueryFirstColumn(query, rows);
            if (rows == std::vector<std::u16string>{u"1"}) {
                kill(getpid(), SIGINT);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    const int status = BatchOnList();
    interrupter.join();

    EXPECT_EQ(status, 130);
    EXPECT_EQ(m_out, "one.sql: 1 batch done, 0 failed\n"
                     "two.sql (stopped): 2 batches done, 0 failed\n"
                     "Not run: three.sql\n"
                     "Stopped by you: 3 batches done, 0 failed, in 2 entries; 1 not run; took T\n");
    EXPECT_EQ(Query("select a from t order by a"), (std::vector<std::string>{"1", "2"}));
}
