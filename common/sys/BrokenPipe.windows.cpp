#include "common/sys/BrokenPipe.h"

namespace common {

// Windows has no SIGPIPE: a write to a pipe whose reader has gone already fails with an
// error, which is all this object is for.
BrokenPipeIgnored::BrokenPipeIgnored() = default;

BrokenPipeIgnored::~BrokenPipeIgnored() = default;

} // namespace common
