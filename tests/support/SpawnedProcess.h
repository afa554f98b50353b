#pragma once

#include "tests/support/ScratchFolder.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// How a child process ended, in a form a test compares and prints.
struct ProcessEnd {
    enum class Kind { NotStarted, Exited, Signalled, TimedOut };
    Kind kind = Kind::NotStarted;
    // The exit status, or the number of the signal that ended it.
    int value = 0;

    static ProcessEnd Exit(int status) { return {Kind::Exited, status}; }
    static ProcessEnd Signal(int signal) { return {Kind::Signalled, signal}; }
    bool operator==(const ProcessEnd&) const = default;
};
void PrintTo(const ProcessEnd& end, std::ostream* os);

// A program a test starts as a child process, never through a shell. Its standard input
// is a given text, its standard output and error go to files of its own that can be read
// at any time, also while it runs. A child still running when the object ends is killed
// and reaped, so a failed test leaves no process behind.
class SpawnedProcess {
public:
    // Changes to this process's environment for the child: a value sets the variable,
    // none removes it.
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    SpawnedProcess() = default;
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // Starts program (looked up in PATH when it has no "/") with args; false, with the
    // reason in Error(), when it could not be started. One start per object.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const Environment& environment = {}, std::string_view input = {});

    pid_t Pid() const { return m_pid; }
    // Sends a signal to the child while it has not been waited for.
    bool Signal(int signal) const;
    // Waits for the child's end up to limit. A child still running then is killed and
    // the end is TimedOut.
    ProcessEnd Wait(std::chrono::milliseconds limit);

    std::string Out() const { return m_files.Read("out"); }
    std::string Err() const { return m_files.Read("err"); }
    const std::string& Error() const { return m_strError; }

private:
    ScratchFolder m_files{"child-process-"};
    pid_t m_pid = -1;
    std::optional<ProcessEnd> m_end;
    std::string m_strError;
};
