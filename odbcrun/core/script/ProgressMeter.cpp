/*
 * Computes the truncated percentage, capped at 100, that progress reports use.
 */
#include "odbcrun/core/script/ProgressMeter.h"

namespace odbcrun {

int PercentOf(uint64_t part, uint64_t whole) {
    if (part >= whole) {
        return 100;
    }
    return static_cast<int>(100 * part / whole);
}

} // namespace odbcrun
