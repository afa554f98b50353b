#include "odbcrun/sys/OdbcConnection.h"

namespace odbcrun {

// The program's one connection, built before the application object and closed at exit.
COdbcConnection theConnection;

} // namespace odbcrun
