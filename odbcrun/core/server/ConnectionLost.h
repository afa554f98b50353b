#pragma once

#include <string_view>

namespace odbcrun {

// Whether a failure's SQLSTATE says that the connection to the server is gone: the whole
// connection-exception class 08 (08S01 communication link failure, 08003 connection not
// open, 08007 connection failure during a transaction ...). A statement that fails with one
// of these has nothing left to run on.
bool IsConnectionLostState(std::u16string_view sqlState);

} // namespace odbcrun
