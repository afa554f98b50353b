#pragma once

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
};
