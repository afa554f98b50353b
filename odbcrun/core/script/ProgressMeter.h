#pragma once

#include <cstdint>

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

} // namespace odbcrun
