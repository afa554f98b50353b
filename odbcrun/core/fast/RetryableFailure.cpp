/*
 * Decides whether a failed batch may be sent again on its own, judging only the SQLSTATE and
 * native code of its first diagnostic record.
 */
#include "odbcrun/core/fast/RetryableFailure.h"

namespace odbcrun {

bool RetryableAlone(const Outcome& failure) {
    const Diagnostic& first = failure.First();
    const std::u16string& state = first.m_strState;
    return state == u"23503" || state == u"40001" || state == u"40P01" ||
           (state == u"23000" && first.m_nNative == 547);
}

} // namespace odbcrun
