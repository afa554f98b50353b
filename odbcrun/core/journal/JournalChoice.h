#pragma once

#include "odbcrun/core/journal/TableJournal.h"

#include <string>

namespace odbcrun {

// Whether a load keeps a journal, and whether it goes on where an earlier one stopped.
struct JournalChoice {
    enum Kind {
        JOURNAL_NONE,  // no journal at all
        JOURNAL_FILE,  // the file beside the list
        JOURNAL_TABLE, // the file, and each batch also recorded in m_strTable inside its
                       // own transaction
    };
    enum Resume {
        RESUME_NEVER,  // a new journal
        RESUME_ASK,    // a stopped load that can be continued is put to the user
        RESUME_ALWAYS, // go on after the last batch journalled, or refuse to start
    };
    Kind m_kind = JOURNAL_TABLE;
    std::u16string m_strTable = kDefaultJournalTable;
    bool m_bTableNamed = false; // the table was asked for by name: without the file the load
                                // can't start, where otherwise it goes on without a journal
    bool m_bKeepTable = false;  // a run that completes leaves its records in the table
    Resume m_resume = RESUME_NEVER;
    // A batch whose commit was never answered, with no journal table to tell whether it was
    // committed: refused (or put to the user with RESUME_ASK), sent again, or taken as
    // committed.
    enum InDoubt { IN_DOUBT_REFUSE, IN_DOUBT_RESEND, IN_DOUBT_SKIP };
    InDoubt m_inDoubt = IN_DOUBT_REFUSE;
    bool m_bRestart = false; // with RESUME_ALWAYS: a journal that can't be resumed loads
                             // the list from its start instead of refusing
};

} // namespace odbcrun
