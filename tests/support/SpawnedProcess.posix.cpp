/*
 * Starts a child with posix_spawnp, its standard input, output and error pointed at the files
 * "in", "out" and "err" of the object's scratch folder, and its environment built from this
 * process's with the requested changes. Wait polls waitpid without blocking every 5 ms until the
 * child ends or the limit passes, and then kills and reaps it. The end it records in m_end marks
 * the pid as reaped, so Signal, later Waits and the destructor leave it alone. The destructor
 * kills and reaps a started child that was never waited for.
 */
#include "tests/support/SpawnedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// This process's own environment, which ChildEnvironment copies entry by entry.
extern char** environ;

namespace {

// waitpid without WUNTRACED reports only ended children, so a status that is not an exit is taken
// as a signal.
ProcessEnd EndOf(int status) {
    return WIFEXITED(status) ? ProcessEnd::Exit(WEXITSTATUS(status))
                             : ProcessEnd::Signal(WTERMSIG(status));
}

// "PATH=/bin" gives "PATH"; an entry with no '=' gives the whole entry, since find returns npos.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// This process's environment with the changes made.
std::vector<std::string> ChildEnvironment(const SpawnedProcess::Environment& changes) {
    std::vector<std::string> entries;
    // An inherited entry named by any change is dropped, so a change without a value removes the
    // variable and a change with one replaces it rather than adding a second entry.
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = NameOf(*entry);
        bool changed = false;
        for (const auto& change : changes)
            changed = changed || change.first == name;
        if (!changed)
            entries.emplace_back(*entry);
    }
    // Changes are appended in their given order; two changes with values for one name give two
    // entries.
    for (const auto& [name, value] : changes)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

// The pointers point into the strings' buffers, so the strings must live, unchanged, until the
// spawn has used them; Start keeps them in locals for that reason.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

void PrintTo(const ProcessEnd& end, std::ostream* os) {
    switch (end.kind) {
    case ProcessEnd::Kind::NotStarted:
        *os << "not started";
        break;
    case ProcessEnd::Kind::Exited:
        *os << "exit status " << end.value;
        break;
    case ProcessEnd::Kind::Signalled:
        *os << "ended by signal " << end.value << " (" << strsignal(end.value) << ")";
        break;
    case ProcessEnd::Kind::TimedOut:
        *os << "still running at the deadline (killed)";
        break;
    }
}

// SIGKILL cannot be caught, so the blocking waitpid that follows returns and no zombie is left.
SpawnedProcess::~SpawnedProcess() {
    if (m_pid > 0 && !m_end) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

bool SpawnedProcess::Start(const std::string& program, const std::vector<std::string>& args,
                           const Environment& environment, std::string_view input) {
    if (m_pid > 0) {
        m_strError = "the child has been started already";
        return false;
    }
    // The input is written before the spawn so the child finds it complete; the child creates
    // "out" and "err" itself and truncates them.
    const std::string in = m_files.Write("in", input);
    const std::string out = m_files.File("out");
    const std::string err = m_files.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the program name as given.
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = ChildEnvironment(environment);
    const std::vector<char*> argv = NullEnded(argvStrings);
    const std::vector<char*> envp = NullEnded(envStrings);
    pid_t pid = -1;
    // Unlike most calls, posix_spawnp returns the error number instead of setting errno.
    const int error =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        m_strError = "could not start " + program + ": " + std::strerror(error);
        return false;
    }
    m_pid = pid;
    return true;
}

bool SpawnedProcess::Signal(int signal) const {
    return m_pid > 0 && !m_end && kill(m_pid, signal) == 0;
}

ProcessEnd SpawnedProcess::Wait(std::chrono::milliseconds limit) {
    // A child that was never started, or has already ended, gets its recorded end, or NotStarted.
    if (m_pid <= 0 || m_end)
        return m_end.value_or(ProcessEnd{});
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(m_pid, &status, WNOHANG);
        // A result of 0 means the child is still running; EINTR retries, and any other error is
        // recorded as NotStarted.
        if (got == m_pid || (got < 0 && errno != EINTR)) {
            m_end = got == m_pid ? EndOf(status) : ProcessEnd{};
            return *m_end;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reaping after the kill leaves no zombie, and setting m_end stops the destructor from killing
    // again.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_end = ProcessEnd{ProcessEnd::Kind::TimedOut, 0};
    return *m_end;
}
