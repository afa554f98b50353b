#pragma once

#include "tests/support/PgTest.h"

#include <string>
#include <vector>

// A test with a database of its own on the private server, made fresh before the test
// and dropped after it, and a connection to it.
class PgDatabaseTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (HasFatalFailure())
            return;
        m_strDatabase = ToUtf8(Unique("batch"));
        ObserverExecute(u"drop database if exists " + FromUtf8(m_strDatabase) + u" with (force)");
        ObserverExecute(u"create database " + FromUtf8(m_strDatabase));
        m_strConnect = "DRIVER={SQL Server};SERVER=" + PrivatePostgres::Server() +
                       ";DATABASE=" + m_strDatabase + ";";
        m_database.m_strConnect = FromUtf8(m_strConnect);
        ASSERT_EQ(m_database.Connect(), 0) << ToUtf8(m_database.LastError());
    }

    void TearDown() override {
        m_database.Disconnect();
        if (!m_strDatabase.empty())
            m_observer.Execute(u"drop database if exists " + FromUtf8(m_strDatabase) +
                               u" with (force)");
    }

    // The first column of the query's rows in the test's database (UTF-8).
    std::vector<std::string> Query(const std::string& query) {
        std::vector<std::u16string> rows;
        m_database.QueryFirstColumn(FromUtf8(query), rows);
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(ToUtf8(row));
        return out;
    }

    std::string m_strDatabase;
    // The connection string that reaches the database.
    std::string m_strConnect;
    COdbcConnection m_database;
};
