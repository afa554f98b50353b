/*
 * Maps each run result code to the short cause that a run summary names after "stopped by".
 * Recognised texts give their ORA or SP2 code, and the other failures give a plain phrase.
 */
#include "plusrun/core/RunResult.h"

namespace plusrun {

// RUN_OK gives an empty string, since nothing stopped the run. A code outside the enum, say 42,
// still gives "result 42".
std::string StopCause(int nResult) {
    switch (nResult) {
    case RUN_OK:
        return std::string();
    case RUN_ORA_12154:
        return "ORA-12154";
    case RUN_ORA_01017:
        return "ORA-01017";
    case RUN_BAD_PARAMETERS:
        return "SQL*Plus's usage text";
    case RUN_ORA_12514:
        return "ORA-12514";
    case RUN_ORA_28009:
        return "ORA-28009";
    case RUN_ORA_12203:
        return "ORA-12203";
    case RUN_ORA_01031:
        return "ORA-01031";
    case RUN_START_FAILED:
        return "SQL*Plus not starting";
    case RUN_SCRIPT_NOT_OPENED:
        return "SP2-0310";
    case RUN_CLIENT_SIGNALLED:
        return "a signal";
    case RUN_SCRIPT_NOT_REGULAR:
        return "a script that is no regular file";
    case RUN_KILLED_BY_USER:
        return "the user";
    case RUN_LOGON_DENIED:
        return "a denied logon";
    default:
        return "result " + std::to_string(nResult);
    }
}

} // namespace plusrun
