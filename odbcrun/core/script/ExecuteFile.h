#pragma once

#include "odbcrun/core/script/ScriptContent.h"
#include "odbcrun/core/script/ScriptSteps.h"

#include <atomic>
#include <optional>
#include <string>

namespace odbcrun {

enum ExecuteFileResult : int {
    EXECUTE_FILE_OK = 0,
    EXECUTE_FILE_STOPPED = 1,      // a stop cut the script short; End was still produced
    EXECUTE_FILE_OPEN_FAILED = -1, // no step at all was produced
    EXECUTE_FILE_READ_FAILED = -2, // a read failed part-way; End was still produced
};

// Turns one entry (its resolved path) into its steps: a data file into one BULK INSERT, a
// script into its batches, read as a stream. runState > 0 requests a stop. content, when
// given, gets what a script held once it was read to its end (a data file is the server's
// to read: none).
int ExecuteFile(const std::u16string& path, ScriptSteps& steps, const std::atomic<int>& runState,
                std::optional<ScriptContent>* content = nullptr);

// The statement that loads a data file at its resolved path.
std::u16string BulkInsertStatement(const std::u16string& nativePath);

} // namespace odbcrun
