/*
 * Ignores SIGPIPE while the object lives, then restores the saved disposition.
 */
#include "common/sys/BrokenPipe.h"

#include <csignal>

namespace common {

namespace {

// There is one shared slot: a second live object would overwrite it and lose the original
// disposition.
struct sigaction g_previous;

} // namespace

BrokenPipeIgnored::BrokenPipeIgnored() {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, &g_previous);
}

BrokenPipeIgnored::~BrokenPipeIgnored() {
    sigaction(SIGPIPE, &g_previous, nullptr);
}

} // namespace common
