#pragma once

#include "odbcrun/core/BatchJournal.h"
#include "odbcrun/core/JournalFormat.h"
#include "odbcrun/core/ScriptList.h"

#include <string>

// The journal an earlier run of list left, checked against the target now (header) and
// the scripts as they are now. inTable, when given, is the last batch a journal table
// holds: a batch committed just before a kill may be there but not yet in the file.
// JOURNAL_RESUMABLE fills state and point; JOURNAL_REFUSED gives the reason.
enum JournalFound { JOURNAL_NONE, JOURNAL_REFUSED, JOURNAL_RESUMABLE };
JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const JournalPosition* inTable, JournalState& state,
                                  ResumePoint& point, std::string& reason);
