#pragma once

#include <string_view>

namespace odbcrun {

// Whether a failure, as Connection::LastError() tells it ("message,SQLSTATE,native"), is one
// that entries loaded at the same time can cause and the same batch sent alone does not: a
// row refused by a foreign key whose parent another entry had not yet committed (SQL
// Server's 547 under 23000, PostgreSQL's 23503), or the server choosing the batch as a
// deadlock victim (40001; PostgreSQL's 40P01).
bool RetryableAlone(std::u16string_view lastError);

} // namespace odbcrun
