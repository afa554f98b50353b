#include "common/sys/BrokenPipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

// A write to a pipe nobody reads fails with EPIPE instead of ending the process, and the
// handling from before comes back afterwards.
TEST(BrokenPipeIgnored, WriteToAClosedPipeFailsInsteadOfEndingTheProcess) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    {
        const common::BrokenPipeIgnored ignored;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[0]);
        errno = 0;
        EXPECT_EQ(write(fds[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
        close(fds[1]);
    }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
