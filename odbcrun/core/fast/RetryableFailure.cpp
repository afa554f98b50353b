#include "odbcrun/core/fast/RetryableFailure.h"

namespace odbcrun {

bool RetryableAlone(std::u16string_view lastError) {
    // The message may hold commas of its own; the state and the native code are the last
    // two fields.
    const size_t nativeAt = lastError.rfind(u',');
    if (nativeAt == std::u16string_view::npos || nativeAt == 0) {
        return false;
    }
    const size_t stateAt = lastError.rfind(u',', nativeAt - 1);
    if (stateAt == std::u16string_view::npos) {
        return false;
    }
    const std::u16string_view state = lastError.substr(stateAt + 1, nativeAt - stateAt - 1);
    const std::u16string_view native = lastError.substr(nativeAt + 1);
    return state == u"23503" || state == u"40001" || state == u"40P01" ||
           (state == u"23000" && native == u"547");
}

} // namespace odbcrun
