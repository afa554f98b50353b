#pragma once

#include "odbcrun/core/BatchJournal.h"
#include "odbcrun/core/JournalFormat.h"
#include "odbcrun/core/JournalStore.h"
#include "odbcrun/core/ResumeCheck.h"
#include "odbcrun/core/ScriptList.h"

#include <string>

namespace odbcrun {

// The journal an earlier run of list left in store, checked against the target now
// (header) and the scripts as they are now. inTable, when given, is the last batch a
// journal table holds: a batch committed just before a kill may be there but not yet in
// the file. JOURNAL_RESUMABLE fills state and point; otherwise reason says why not.
JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const JournalPosition* inTable, JournalStore& store,
                                  JournalState& state, ResumePoint& point, std::string& reason);

} // namespace odbcrun
