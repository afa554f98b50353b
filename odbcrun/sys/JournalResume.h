#pragma once

#include "odbcrun/core/ResumableJournal.h"

// The journal an earlier run of list left beside it, as odbcrun::FindResumableJournal
// finds it in the file system.
JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const JournalPosition* inTable, JournalState& state,
                                  ResumePoint& point, std::string& reason);
