#pragma once

#include <mutex>
#include <string>

namespace odbcrun {

// One error log written by the steps of several connections at once.
struct SharedErrorLog {
    std::mutex m_lock;
    std::u16string m_strLastScript; // the script the last record stands under
};

} // namespace odbcrun
