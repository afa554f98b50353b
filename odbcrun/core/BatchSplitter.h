#pragma once

#include "odbcrun/core/ScriptSteps.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace odbcrun {

// Turns how many code units of a script have been scanned into the percentage a Progress
// step reports. Asked once every 10000 code units.
class ProgressMeter {
public:
    virtual ~ProgressMeter() = default;
    virtual int PercentAt(uint64_t scanned) const = 0;
};

// 100 * part / whole, truncated, at most 100 (a script may grow while it is read); 100 for
// an empty whole.
int PercentOf(uint64_t part, uint64_t whole);

// The percentage of a text whose length in code units is known before the scan.
class UnitProgress : public ProgressMeter {
public:
    explicit UnitProgress(uint64_t total) : m_total(total) {}
    int PercentAt(uint64_t scanned) const override { return PercentOf(scanned, m_total); }

private:
    uint64_t m_total;
};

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
