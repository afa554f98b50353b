/*
 * Binds odbcrun::FindResumableJournal to journals kept as files beside their lists, through a
 * FileJournalStore that lives only for this call.
 */
#include "odbcrun/sys/JournalResume.h"

#include "odbcrun/sys/JournalFile.h"

JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const JournalPosition* inTable, JournalState& state,
                                  ResumePoint& point, std::string& reason) {
    odbcrun::FileJournalStore store;
    return odbcrun::FindResumableJournal(list, header, inTable, store, state, point, reason);
}
