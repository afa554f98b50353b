#pragma once

#include "odbcrun/core/journal/BatchJournal.h"

#include <string_view>

namespace odbcrun {

// A journal being written by a run.
class JournalSink : public BatchJournal {
public:
    // Records how the run ended ("completed", "stopped"...) and puts the journal on disk.
    // False when a record could not be written during the run or now.
    virtual bool End(std::string_view word) = 0;
};

} // namespace odbcrun
