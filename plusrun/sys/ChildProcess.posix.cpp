#include "plusrun/sys/ChildProcess.h"

#include "plusrun/sys/RunningChild.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The process environment, which no header declares.
extern char** environ;

namespace plusrun {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How often a read that waits looks whether the child has ended.
constexpr int kEndCheckMs = 50;

// Attributes of the child: a process group of its own, no blocked signals, and every signal
// at its default action (an ignored one would otherwise stay ignored across exec).
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attr);
        sigset_t defaults;
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        sigset_t mask;
        sigemptyset(&mask);
        posix_spawnattr_setsigdefault(&m_attr, &defaults);
        posix_spawnattr_setsigmask(&m_attr, &mask);
        posix_spawnattr_setpgroup(&m_attr, 0);
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attr); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* Get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr;
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

} // namespace

ChildProcess::~ChildProcess() {
    if (m_process != -1)
        Kill();
    Wait();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_process(std::exchange(other.m_process, -1)), m_output(std::exchange(other.m_output, -1)),
      m_bEnded(std::exchange(other.m_bEnded, false)), m_nStatus(other.m_nStatus),
      m_nEndedAtMs(other.m_nEndedAtMs), m_bOutputHeld(std::exchange(other.m_bOutputHeld, false)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (m_process != -1)
            Kill();
        Wait();
        m_process = std::exchange(other.m_process, -1);
        m_output = std::exchange(other.m_output, -1);
        m_bEnded = std::exchange(other.m_bEnded, false);
        m_nStatus = other.m_nStatus;
        m_nEndedAtMs = other.m_nEndedAtMs;
        m_bOutputHeld = std::exchange(other.m_bOutputHeld, false);
    }
    return *this;
}

std::error_code ChildProcess::Start(const std::vector<std::string>& argv,
                                    const std::string& strWorkingDir, std::string_view input) {
    if (m_process != -1)
        return std::make_error_code(std::errc::device_or_resource_busy);
    if (argv.empty())
        return std::make_error_code(std::errc::invalid_argument);

    // The child changes its folder before the program is looked up, so a relative program
    // path is made absolute against ours first.
    std::error_code error;
    const std::string program = std::filesystem::absolute(argv.front(), error).string();
    if (error)
        return error;

    if (input.size() > kMaxInput)
        return std::make_error_code(std::errc::value_too_large);
    // The input goes into its pipe before the child starts: it fits, nobody has to wait for
    // the child to read it, and a child that ends early can't break the pipe under us.
    int inputPipe[2];
    if (pipe2(inputPipe, O_CLOEXEC) != 0)
        return LastError();
    const ssize_t written = write(inputPipe[1], input.data(), input.size());
    close(inputPipe[1]);
    if (written != static_cast<ssize_t>(input.size())) {
        close(inputPipe[0]);
        return written < 0 ? LastError() : std::make_error_code(std::errc::value_too_large);
    }

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        const std::error_code pipeError = LastError();
        close(inputPipe[0]);
        return pipeError;
    }

    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), inputPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Handles of ours opened without close-on-exec (the session log among them) stay ours.
    posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1);
    if (!strWorkingDir.empty())
        posix_spawn_file_actions_addchdir_np(actions.Get(), strWorkingDir.c_str());
    const SpawnAttributes attributes;

    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, program.c_str(), actions.Get(), attributes.Get(), args.data(), environ);
    close(pipe[1]);
    close(inputPipe[0]);
    if (result != 0) {
        close(pipe[0]);
        return {result, std::system_category()};
    }
    m_process = pid;
    m_output = pipe[0];
    m_bEnded = false;
    m_bOutputHeld = false;
    g_nRunningChildGroup = pid;
    // A stop for good that came while it was being started.
    if (g_bChildKilledByUser)
        Kill();
    return {};
}

std::size_t ChildProcess::Read(char* pBuffer, std::size_t nSize) noexcept {
    if (m_output == -1)
        return 0;
    const int fd = static_cast<int>(m_output);
    for (;;) {
        int timeout = kEndCheckMs;
        if (m_bEnded) {
            const std::int64_t left = m_nEndedAtMs + kHeldOutputWaitMs - NowMs();
            if (left <= 0) {
                // The child is gone; what holds its output is a process it started.
                m_bOutputHeld = true;
                kill(-static_cast<pid_t>(m_process), SIGKILL);
                return 0;
            }
            timeout = static_cast<int>(left);
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return 0;
        if (ready > 0) {
            const ssize_t count = read(fd, pBuffer, nSize);
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                return 0;
        }
        if (!m_bEnded)
            Poll();
    }
}

void ChildProcess::Poll() noexcept {
    if (m_process == -1 || m_bEnded)
        return;
    int status = 0;
    if (waitpid(static_cast<pid_t>(m_process), &status, WNOHANG) == static_cast<pid_t>(m_process)) {
        m_bEnded = true;
        m_nStatus = status;
        m_nEndedAtMs = NowMs();
    }
}

void ChildProcess::Kill() noexcept {
    // The child leads its group. Until Wait, the group's id is ours: reaped or not, the
    // child's id isn't handed out again while its group still has members to kill.
    if (m_process != -1)
        kill(-static_cast<pid_t>(m_process), SIGKILL);
}

int ChildProcess::Wait() noexcept {
    if (m_output != -1) {
        close(static_cast<int>(m_output));
        m_output = -1;
    }
    if (m_process == -1)
        return 0;
    int status = m_nStatus;
    bool bKnown = m_bEnded;
    if (!bKnown) {
        pid_t waited;
        while ((waited = waitpid(static_cast<pid_t>(m_process), &status, 0)) == -1 &&
               errno == EINTR) {
        }
        bKnown = waited != -1;
    }
    g_nRunningChildGroup = 0;
    m_process = -1;
    m_bEnded = false;
    return bKnown && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace plusrun
