#pragma once

namespace common {

// While it lives, writing to a pipe whose reader has gone fails with an error instead of
// ending the process (SIGPIPE is ignored), so a run whose output is cut off (`| head`) can
// still finish its script and its log. The previous handling comes back when it goes.
class BrokenPipeIgnored {
public:
    BrokenPipeIgnored();
    ~BrokenPipeIgnored();
    BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
    BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;
};

} // namespace common
