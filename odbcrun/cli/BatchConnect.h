#pragma once

#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/server/Connection.h"
#include "odbcrun/sys/OdbcConnection.h"

#include <ostream>
#include <string>

namespace odbcrun {

// The password of --user, unless a dry run needs none: from the variable --password-env
// names, else ODBCRUN_PASSWORD, else asked for on a terminal. False, with the reason in
// error, when there is none or it is empty.
bool GetPassword(const BatchOptions& options, std::ostream& err, std::string& password,
                 std::string& error);

// Connects as settings say; 0 when connected (COdbcConnection's codes otherwise).
int Connect(COdbcConnection& connection, const odbcrun::ConnectionSettings& settings,
            const std::string& password);

// The create and use statements before the run; false, told on err, when one failed.
bool SelectDatabase(Connection& connection, const odbcrun::DatabaseChoice& database,
                    std::ostream& err);

} // namespace odbcrun
