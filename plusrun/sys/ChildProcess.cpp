/*
 * Holds ChildProcess's platform-independent parts: a destructor that kills and reaps a running
 * child, Start's argument checks, and a steady millisecond clock.
 */
#include "plusrun/sys/ChildProcess.h"

#include <chrono>

namespace plusrun {

ChildProcess::~ChildProcess() {
    if (m_process)
        Kill();
    Wait();
}

std::error_code ChildProcess::StartRefused(const std::vector<std::string>& argv,
                                           std::string_view input) const {
    // The checks run in this order, so a child still held is reported even when argv is empty or
    // the input is too large.
    if (m_process)
        return std::make_error_code(std::errc::device_or_resource_busy);
    if (argv.empty())
        return std::make_error_code(std::errc::invalid_argument);
    if (input.size() > kMaxInput)
        return std::make_error_code(std::errc::value_too_large);
    return {};
}

std::int64_t ChildProcess::NowMs() noexcept {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace plusrun
