#include "plusrun/core/RecognitionTable.h"

#include "plusrun/core/RunResult.h"

#include <algorithm>

namespace plusrun {

const std::array<RecognisedText, 13> kRecognitionTable = {{
    {"ORA-12514:", RUN_ORA_12514},
    {"ORA-28009:", RUN_ORA_28009},
    {"ORA-01017:", RUN_ORA_01017},
    {"ORA-12154:", RUN_ORA_12154},
    {"ORA-12203:", RUN_ORA_12203},
    // SQL*Plus's usage text, from its second letter on.
    {"sage: SQLPLUS [ [<option>] [<logon>] [<start>]", RUN_BAD_PARAMETERS},
    {"SQLPLUS [<option>] [<user>[/<password>]", RUN_BAD_PARAMETERS},
    {"SQLPLUS [<", RUN_BAD_PARAMETERS},
    {"SP2-0306", RUN_BAD_PARAMETERS},
    {"SQLPLUS [ [<", RUN_BAD_PARAMETERS},
    {">::= { -s | -? }", RUN_BAD_PARAMETERS},
    {"ORA-01031", RUN_ORA_01031},
    // SQL*Plus could not open the script: nothing of it ran, which must stop the run too.
    {"SP2-0310", RUN_SCRIPT_NOT_OPENED},
}};

std::size_t LongestRecognisedText() {
    std::size_t longest = 0;
    for (const RecognisedText& row : kRecognitionTable)
        longest = std::max(longest, row.m_text.size());
    return longest;
}

} // namespace plusrun
