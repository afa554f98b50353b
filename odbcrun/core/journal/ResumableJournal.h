#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/journal/JournalChoice.h"
#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/JournalStore.h"
#include "odbcrun/core/journal/ResumeCheck.h"
#include "odbcrun/core/script/ScriptList.h"

#include <functional>
#include <string>

namespace odbcrun {

// The journal an earlier run of list left in store, checked against the target now
// (header) and the scripts as they are now. inTable, when given, finds the last batch a
// journal table holds of the journal's run (false when it holds none): a batch committed
// just before a kill may be there but not yet in the file, and a batch whose commit was
// never answered is there exactly when it was committed. Without the table such a batch is
// JOURNAL_IN_DOUBT unless inDoubt says to send it again or to take it as committed.
// JOURNAL_RESUMABLE fills state and point; otherwise reason says why not.
// inTable is asked with entry -1 for the last entry the table holds; with an entry, for that
// entry's last batch (entries loaded at the same time each have their own).
using TablePositionOf =
    std::function<bool(const std::string& run, int entry, JournalPosition& position)>;
JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const TablePositionOf& inTable, JournalChoice::InDoubt inDoubt,
                                  JournalStore& store, JournalState& state, ResumePoint& point,
                                  std::string& reason);

} // namespace odbcrun
