#pragma once

#include "odbcrun/core/script/ProgressMeter.h"
#include "odbcrun/core/script/ScriptSteps.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace odbcrun {

// Cuts a script's text into batches at its "go" lines and produces the Execute, Commit and
// Progress steps between the script's Begin and End: Progress every kProgressInterval
// units, and after a batch's Commit when the percentage has moved since the last one. The
// text may arrive in pieces of any size; a line may span pieces.
class BatchSplitter {
public:
    static constexpr uint64_t kProgressInterval = 10000;

    BatchSplitter(ScriptSteps& steps, const std::u16string& scriptPath,
                  const std::atomic<int>& runState, const ProgressMeter& meter);

    // Scans the next piece of text. False once a stop was requested (runState > 0): the
    // pending line and batch are dropped, and nothing more may be scanned.
    bool Scan(std::u16string_view text);

    // The text has ended without a stop: the last line and batch, then the last Commit.
    void Finish();

private:
    void EndLine();
    void EndBatch();
    void TrimBatch();
    void Report(int percent);

    ScriptSteps& m_steps;
    const std::u16string& m_scriptPath;
    const std::atomic<int>& m_runState;
    const ProgressMeter& m_meter;

    // The pending line is kept at the end of the batch, from m_lineStart on, so that a line
    // joins its batch without a second copy.
    std::u16string m_batch;
    size_t m_lineStart = 0;
    uint64_t m_scanned = 0;
    uint64_t m_nextProgress = kProgressInterval;
    // The last percentage reported and the unit it was reported at.
    int m_nReported = -1;
    uint64_t m_reportedAt = 0;
};

} // namespace odbcrun
