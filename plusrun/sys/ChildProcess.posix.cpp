#include "plusrun/sys/ChildProcess.h"

#include "plusrun/sys/RunningChild.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, which no header declares.
extern char** environ;

namespace plusrun {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

// How often a read that waits looks whether the child has ended.
constexpr int kEndCheckMs = 50;

// Puts fd at target for the program; the copy must survive exec, which a pipe end made
// close-on-exec already at its place would not.
bool MoveTo(int fd, int target) {
    if (fd == target)
        return fcntl(target, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

// What the child needs between fork and exec, all made before the fork: the parent may
// have other threads (the wizard's), so the child may only make calls that are safe in a
// signal handler.
struct ChildSetup {
    const char* program;
    char* const* args;
    const char* workingDir;
    int input;
    int output;
    // Where the child writes errno when it can't get to exec: close-on-exec, so the parent
    // reads nothing once the program runs.
    int report;
    pid_t parent;
};

[[noreturn]] void Fail(const ChildSetup& setup) {
    const int error = errno;
    if (write(setup.report, &error, sizeof error) < 0) {
    }
    _exit(127);
}

// In the child: a process group of its own, killed with us, every signal at its default
// action (an ignored one would otherwise stay ignored across exec) and none blocked, the
// pipes as standard input and output, standard error discarded, no other file of ours.
[[noreturn]] void ExecChild(const ChildSetup& setup) {
    if (setpgid(0, 0) != 0)
        Fail(setup);
#ifdef __linux__
    // A SQL*Plus that outlived us (kill -9, a closed terminal) would go on loading beside
    // the load that takes ours up. The signal comes when the thread that forked ends, and
    // that thread waits for the child. Had we ended before the call, it would never come.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        Fail(setup);
    if (getppid() != setup.parent)
        _exit(127);
#endif
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || !MoveTo(setup.input, STDIN_FILENO) || !MoveTo(setup.output, STDOUT_FILENO) ||
        !MoveTo(null, STDERR_FILENO))
        Fail(setup);
    // Files of ours opened without close-on-exec (the session log among them) stay ours.
    if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        Fail(setup);
    if (setup.workingDir != nullptr && chdir(setup.workingDir) != 0)
        Fail(setup);
    execve(setup.program, setup.args, environ);
    Fail(setup);
}

} // namespace

void FileDescriptorTraits::GiveBack(int fd) noexcept {
    close(fd);
}

void ProcessGroupTraits::GiveBack(int leader) noexcept {
    kill(-leader, SIGKILL);
    while (waitpid(leader, nullptr, 0) == -1 && errno == EINTR) {
    }
    int published = leader;
    g_nRunningChildGroup.compare_exchange_strong(published, 0);
}

std::error_code ChildProcess::Start(const std::vector<std::string>& argv,
                                    const std::string& strWorkingDir, std::string_view input) {
    if (const std::error_code refused = StartRefused(argv, input))
        return refused;

    // The child changes its folder before the program is looked up, so a relative program
    // path is made absolute against ours first.
    std::error_code error;
    const std::string program = std::filesystem::absolute(argv.front(), error).string();
    if (error)
        return error;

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

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        const std::error_code reportError = LastError();
        close(pipe[0]);
        close(pipe[1]);
        close(inputPipe[0]);
        return reportError;
    }

    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const ChildSetup setup{
        program.c_str(), args.data(), strWorkingDir.empty() ? nullptr : strWorkingDir.c_str(),
        inputPipe[0],    pipe[1],     report[1],
        getpid()};

    const pid_t pid = fork();
    if (pid == 0)
        ExecChild(setup);
    const int forkError = errno;
    close(pipe[1]);
    close(inputPipe[0]);
    close(report[1]);
    int childError = 0;
    ssize_t got = -1;
    if (pid > 0) {
        while ((got = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    if (pid < 0 || got != 0) {
        close(pipe[0]);
        if (pid < 0)
            return {forkError, std::system_category()};
        // The child never got to the program: it ended, and is reaped here.
        while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
        return {got == sizeof childError ? childError : EIO, std::system_category()};
    }
    m_process.Reset(pid);
    m_output.Reset(pipe[0]);
    m_bEnded = false;
    m_bOutputHeld = false;
    g_nRunningChildGroup = pid;
    // A stop for good that came while it was being started.
    if (g_bChildKilledByUser)
        Kill();
    return {};
}

std::size_t ChildProcess::Read(char* pBuffer, std::size_t nSize) noexcept {
    if (!m_output)
        return 0;
    const int fd = m_output.Get();
    for (;;) {
        int timeout = kEndCheckMs;
        if (m_bEnded) {
            const std::int64_t left = m_nEndedAtMs + kHeldOutputWaitMs - NowMs();
            if (left <= 0) {
                // The child is gone; what holds its output is a process it started.
                m_bOutputHeld = true;
                kill(-m_process.Get(), SIGKILL);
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
    if (!m_process || m_bEnded)
        return;
    int status = 0;
    if (waitpid(m_process.Get(), &status, WNOHANG) == m_process.Get()) {
        m_bEnded = true;
        m_nStatus = status;
        m_nEndedAtMs = NowMs();
    }
}

void ChildProcess::Kill() noexcept {
    // The child leads its group. Until Wait, the group's id is ours: reaped or not, the
    // child's id isn't handed out again while its group still has members to kill.
    if (m_process)
        kill(-m_process.Get(), SIGKILL);
}

int ChildProcess::Wait() noexcept {
    m_output.Reset();
    if (!m_process)
        return 0;
    int status = m_nStatus;
    bool bKnown = m_bEnded;
    if (!bKnown) {
        pid_t waited;
        while ((waited = waitpid(m_process.Get(), &status, 0)) == -1 && errno == EINTR) {
        }
        bKnown = waited != -1;
    }
    g_nRunningChildGroup = 0;
    m_process.Release();
    m_bEnded = false;
    return bKnown && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace plusrun
