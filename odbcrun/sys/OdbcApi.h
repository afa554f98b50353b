#pragma once

// The ODBC API. Windows' ODBC headers take their base types from windows.h.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
