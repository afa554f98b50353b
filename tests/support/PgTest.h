#pragma once

#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/OdbcConnection.h"
#include "tests/support/PrivatePostgres.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using namespace odbcrun;

// Tests against the private PostgreSQL server (fixture pg), with an observer: a
// connection of the test's own that looks at the server from outside the code under test.
// Test processes run in parallel against the one server, so every object a test makes
// carries the process id.
class PgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrivatePostgres::Load()) << PrivatePostgres::Error();
        ASSERT_EQ(m_observer.ConnectTrusted(Server()), 0) << ToUtf8(m_observer.LastError());
    }

    static std::u16string Server() { return FromUtf8(PrivatePostgres::Server()); }
    static std::u16string LoginUser() { return FromUtf8(PrivatePostgres::LoginUser()); }
    static std::u16string LoginPassword() { return FromUtf8(PrivatePostgres::LoginPassword()); }

    // A name no other test process uses: stem_pid.
    static std::u16string Unique(const std::string& stem) {
        return FromUtf8(stem + "_" + std::to_string(getpid()));
    }

    // The first column of the query's rows, as the observer sees them.
    std::vector<std::u16string> Observe(const std::u16string& query) {
        std::vector<std::u16string> rows;
        m_observer.QueryFirstColumn(query, rows);
        return rows;
    }
    // The same in UTF-8, query and rows.
    std::vector<std::string> Observe(const std::string& query) {
        std::vector<std::string> rows;
        for (const std::u16string& row : Observe(FromUtf8(query)))
            rows.push_back(ToUtf8(row));
        return rows;
    }

    std::u16string CountRows(const std::u16string& table) {
        const auto rows = Observe(u"select count(*) from " + table);
        return rows.size() == 1 ? rows[0] : u"?";
    }

    void ObserverExecute(const std::u16string& statement) {
        ASSERT_EQ(m_observer.Execute(statement), 0) << ToUtf8(m_observer.LastError());
    }

    COdbcConnection m_observer;
};
