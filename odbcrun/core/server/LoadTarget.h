#pragma once

#include "odbcrun/core/server/Connection.h"

#include <string>
#include <vector>

namespace odbcrun {

// What preparing a load asks of its server, once connected and in the load's database.
class LoadTarget {
public:
    virtual ~LoadTarget() = default;

    // The connection the batches run on: a journal table is made and cleared through it,
    // and records each batch on it inside the batch's own transaction.
    virtual Connection& Statements() = 0;
    // The server and database a journal is of.
    virtual void GetServerAndDatabase(std::u16string& server, std::u16string& database) = 0;
    // The first column of the query's rows; none when it fails.
    virtual std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) = 0;
};

} // namespace odbcrun
