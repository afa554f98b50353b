#pragma once

#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/sys/OdbcConnection.h"

namespace odbcrun {

// The ODBC connection a batch-mode load runs on, as its preparation asks it.
class OdbcLoadTarget : public odbcrun::LoadTarget {
public:
    explicit OdbcLoadTarget(COdbcConnection& connection) : m_connection(connection) {}

    Connection& Statements() override { return m_connection; }
    void GetServerAndDatabase(std::u16string& server, std::u16string& database) override {
        m_connection.GetServerAndDatabase(server, database);
    }
    std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) override {
        std::vector<std::u16string> rows;
        m_connection.QueryFirstColumn(query, rows);
        return rows;
    }

private:
    COdbcConnection& m_connection;
};

} // namespace odbcrun
