#pragma once

#include "odbcrun/core/server/Outcome.h"

namespace odbcrun {

// Whether a failure, by its first diagnostic record, is one that entries loaded at the same
// time can cause and the same batch sent alone does not: a row refused by a foreign key
// whose parent another entry had not yet committed (SQL Server's 547 under 23000,
// PostgreSQL's 23503), or the server choosing the batch as a deadlock victim (40001;
// PostgreSQL's 40P01).
bool RetryableAlone(const Outcome& failure);

} // namespace odbcrun
