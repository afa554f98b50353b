#pragma once

#include "plusrun/sys/ChildHandles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plusrun {

// One child process whose standard output reaches us through a pipe. Its standard input
// holds what the caller hands it and then ends (a child that waits for more input ends
// instead of hanging), and its standard error is discarded (a child that floods it is never
// blocked). It inherits no other open file of ours. It runs in a process group of its own,
// so a Ctrl-C meant for us doesn't reach it, and so that killing it kills whatever it
// started too (a sqlplus that is a wrapper script). On Linux it is killed when we end, also
// by kill -9, so no SQL*Plus goes on loading behind a load that was stopped. Move-only; a child
// still running when the object goes is killed and waited for. While it runs, its process group is
// published in g_nRunningChildGroup, so that a signal handler can end it at once (RunningChild.h).
// On Windows the group is a job object that ends with our last handle on it, so the child
// and what it started die with us there too; the job's handle is what is published.
class ChildProcess {
public:
    ChildProcess() noexcept = default;
    ~ChildProcess();
    // A child running in the object assigned to is killed and waited for.
    ChildProcess(ChildProcess&& other) noexcept = default;
    ChildProcess& operator=(ChildProcess&& other) noexcept = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program argv[0] (a relative path counts from our working directory, as it
    // does for the arguments) with the arguments argv, in strWorkingDir (empty: ours). Our
    // own working directory never changes. No shell is involved. input (at most
    // kMaxInput bytes) is all the child's standard input.
    std::error_code Start(const std::vector<std::string>& argv, const std::string& strWorkingDir,
                          std::string_view input = {});

    // What standard input can hold: written before the child starts, it must fit in a pipe
    // nobody reads yet.
    static constexpr std::size_t kMaxInput = 4096;

    // Reads at most nSize bytes of the child's output, waiting as long as it takes; 0 once
    // the output has ended or can't be read. Once the child itself has ended, the output is
    // waited for kHeldOutputWait more at most: a process it started that still holds the
    // output (and would hold us for as long as it lives) is then killed with its group, and
    // OutputHeld() tells so.
    std::size_t Read(char* pBuffer, std::size_t nSize) noexcept;

    static constexpr int kHeldOutputWaitMs = 2000;
    bool OutputHeld() const noexcept { return m_bOutputHeld; }

    // Ends the child and every process of its group at once: no grace period.
    void Kill() noexcept;

    // Waits for the child to end and closes our end of its output. Returns the signal that
    // ended the child, 0 when it ended by itself (its exit code isn't looked at) or there
    // was none.
    int Wait() noexcept;

private:
    // Looks whether the child has ended, without waiting.
    void Poll() noexcept;
    // Why Start can't begin; none when it can.
    std::error_code StartRefused(const std::vector<std::string>& argv,
                                 std::string_view input) const;
    static std::int64_t NowMs() noexcept;

#ifdef _WIN32
    // The child's process, our end of its output, and the job object that holds it and
    // everything it starts.
    WindowsHandle m_process;
    WindowsHandle m_output;
    JobHandle m_group;
#else
    // The child, which leads its process group, and our end of its output.
    ProcessGroup m_process;
    FileDescriptor m_output;
#endif
    // Set once the child has ended and been reaped: how it ended, and when.
    bool m_bEnded = false;
    int m_nStatus = 0;
    std::int64_t m_nEndedAtMs = 0;
    bool m_bOutputHeld = false;
};

} // namespace plusrun
