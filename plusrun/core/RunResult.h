#pragma once

#include <string>

namespace plusrun {

// Result codes of one SQL*Plus run. The numbers are fixed: the connection test switches on
// them to pick its message.
enum RunResult : int {
    RUN_OK = 0,
    RUN_ORA_12154 = 1,
    RUN_ORA_01017 = 2,
    RUN_BAD_PARAMETERS = 3,
    RUN_ORA_12514 = 4,
    RUN_ORA_28009 = 5,
    RUN_ORA_12203 = 6,
    RUN_ORA_01031 = 7,
    // The child could not be started at all: a failure of its own, never a success.
    RUN_START_FAILED = 8,
    // SQL*Plus could not open the script (SP2-0310): the script never ran.
    RUN_SCRIPT_NOT_OPENED = 9,
    // SQL*Plus was ended by a signal (killed, crashed): the script may be half done.
    RUN_CLIENT_SIGNALLED = 10,
    // The script is no regular file (a FIFO, a device): SQL*Plus was not started on it.
    RUN_SCRIPT_NOT_REGULAR = 11,
    // The user stopped the run at once (a second Ctrl-C, SIGTERM): SQL*Plus was killed.
    RUN_KILLED_BY_USER = 12,
    // The connection test's output denied the logon with an error the recognition table
    // doesn't hold (DeniesLogon): the script ran without a session.
    RUN_LOGON_DENIED = 13,
};

// What stopped a run with this result, for summaries: "ORA-01031", "SP2-0310" ...
std::string StopCause(int nResult);

} // namespace plusrun
