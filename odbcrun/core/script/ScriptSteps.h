#pragma once

#include <cstdint>
#include <string>

namespace odbcrun {

// The steps one list entry turns into, in order; the run carries them out.
// A script gives Begin, then Execute/Commit/Progress steps, then End; a data file gives
// Begin, a single Execute without a script path, Commit and End.
class ScriptSteps {
public:
    virtual ~ScriptSteps() = default;

    virtual void Begin() = 0;
    // The callee may replace the statement (a corrected rerun). scriptPath is the script's
    // resolved path, or null for a data file's statement.
    virtual void Execute(std::u16string& statement, const std::u16string* scriptPath) = 0;
    // Before a batch's Execute (if any) and Commit: where the batch ends in the script's
    // text, in code units after any byte-order mark (its "go" line's line feed included).
    virtual void EndsAt(uint64_t /*offset*/) {}
    virtual void Commit() = 0;
    virtual void Progress(int percent) = 0;
    virtual void End() = 0;
};

} // namespace odbcrun
