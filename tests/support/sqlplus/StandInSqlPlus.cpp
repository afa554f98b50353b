// A stand-in for SQL*Plus, which can't be installed here. The runner's tests start it as
// SQL*Plus and tell it what to do by directives: first the arguments that start with "+",
// then the lines of the script named by its "@" argument. Script lines that are no
// directive are taken for SQL and ignored. Like SQL*Plus, it prints its usage text when it
// is given no "@" argument, and at the end of a script without "exit" it reads its
// standard input until that ends.
//
// The logon is its first argument that is no directive, option or script. Like SQL*Plus it
// reads a password missing from the logon ("user@db", "sys@db as sysdba") as the first line
// of its standard input. When PLUSRUN_STANDIN_PASSWORD is set, any other password is
// refused as SQL*Plus refuses it, with ORA-01017, and the script doesn't run. When
// PLUSRUN_STANDIN_ARGV_FILE is set, every argument is appended to that file, one a line.
//
// Directives:
//   print TEXT          writes TEXT in one write; \n \r \t \0 \\ and \xHH are escapes
//   PROMPT TEXT         writes TEXT and a line feed (the SQL*Plus command)
//   sleep MS            sleeps MS milliseconds
//   read-stdin          reads standard input until it ends
//   flood-stdout BYTES  writes BYTES bytes of 64-byte lines to standard output
//   flood-stderr BYTES  the same to standard error
//   flood-unbroken BYTES  writes BYTES bytes of "x" without a line end
//   args                prints each argument as "arg N: VALUE", argument 0 first
//   cwd                 prints "cwd: " and the working directory
//   pid                 prints "pid: " and its process id
//   password            prints "password: " and the password it read from standard input
//   fds                 prints "fd N: PATH" for each open file but the standard ones
//                       (the script is one)
//   kill-self SIGNAL    ends itself with the signal number SIGNAL
//   interrupt-parent    sends SIGINT to its parent process
//   record FILE         appends the script's path, a blank and its process id as a line
//                       to FILE: a record of what ran that outlives the run's output
//   wait-file FILE      waits until FILE exists
//   spawn-sleeper MS    starts a process of its own that holds standard output and sleeps
//                       MS milliseconds, and prints "sleeper: PID"
//   exit [CODE], EXIT   ends with CODE (0 when none)

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <dirent.h>
#endif

namespace {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0)
            std::exit(3);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else if (c == 't')
            out += '\t';
        else if (c == '0')
            out += '\0';
        else if (c == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(
                std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::string g_strPassword;
std::string g_strScript;

void Flood(int fd, unsigned long long bytes, bool bLines) {
    std::string line(63, 'x');
    line += bLines ? '\n' : 'x';
    std::string block;
    while (block.size() < 65536)
        block += line;
    while (bytes > 0) {
        const std::size_t size =
            bytes < block.size() ? static_cast<std::size_t>(bytes) : block.size();
        WriteAll(fd, std::string_view(block).substr(0, size));
        bytes -= size;
    }
}

void ReadStdinToItsEnd() {
    char buffer[4096];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
}

#ifdef _WIN32
// Windows has no list of a process's open files to read.
std::string OpenFiles() {
    return "fds: ?\n";
}

// The arguments in UTF-8: main's own are in the ANSI code page.
std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.pop_back();
        args.push_back(arg);
    }
    LocalFree(wide);
    return args;
}

// A copy of itself, started with "+sleep MS +exit", holding standard output.
int SpawnSleeper(const std::string& ms) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" \"+sleep " +
                        std::filesystem::path(ms).wstring() + L"\" +exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(process.dwProcessId);
}
#else
// "fd N: PATH" for each open file above standard error but the one that lists them.
std::string OpenFiles() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return "fds: ?\n";
    std::vector<int> fds;
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(dir))
            fds.push_back(fd);
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    std::string text;
    for (const int fd : fds) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t size = readlink(link.c_str(), target, sizeof target);
        text += "fd " + std::to_string(fd) + ": " +
                std::string(target, size > 0 ? static_cast<std::size_t>(size) : 0) + "\n";
    }
    return text;
}
#endif

// The first line of standard input, read byte by byte so the rest stays for the script.
std::string ReadPasswordLine() {
    std::string line;
    char c;
    while (read(0, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Carries out one directive line; any other line is SQL, which the stand-in ignores.
void Directive(const std::string& line, const std::vector<std::string>& args) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (word == "print")
        WriteAll(1, Unescape(rest));
    else if (word == "PROMPT")
        WriteAll(1, rest + "\n");
    else if (word == "sleep")
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(rest)));
    else if (word == "read-stdin")
        ReadStdinToItsEnd();
    else if (word == "flood-stdout")
        Flood(1, std::stoull(rest), true);
    else if (word == "flood-stderr")
        Flood(2, std::stoull(rest), true);
    else if (word == "flood-unbroken")
        Flood(1, std::stoull(rest), false);
    else if (word == "args") {
        for (std::size_t i = 0; i < args.size(); ++i)
            WriteAll(1, "arg " + std::to_string(i) + ": " + args[i] + "\n");
    } else if (word == "cwd") {
        char dir[4096];
        WriteAll(1, std::string("cwd: ") + (getcwd(dir, sizeof dir) ? dir : "?") + "\n");
    } else if (word == "pid")
        WriteAll(1, "pid: " + std::to_string(getpid()) + "\n");
    else if (word == "record") {
        std::ofstream record(rest, std::ios::binary | std::ios::app);
        record << g_strScript << ' ' << getpid() << '\n';
    } else if (word == "wait-file") {
        while (access(rest.c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (word == "password")
        WriteAll(1, "password: " + g_strPassword + "\n");
    else if (word == "fds")
        WriteAll(1, OpenFiles());
#ifdef _WIN32
    // Windows ends a process with an exit code only; its parent is reached by the console.
    else if (word == "kill-self")
        std::raise(std::atoi(rest.c_str()));
    else if (word == "interrupt-parent")
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    else if (word == "spawn-sleeper")
        WriteAll(1, "sleeper: " + std::to_string(SpawnSleeper(rest)) + "\n");
#else
    else if (word == "kill-self")
        kill(getpid(), std::atoi(rest.c_str()));
    else if (word == "interrupt-parent")
        kill(getppid(), SIGINT);
    else if (word == "spawn-sleeper") {
        const pid_t sleeper = fork();
        if (sleeper == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(rest)));
            _exit(0);
        }
        WriteAll(1, "sleeper: " + std::to_string(sleeper) + "\n");
    }
#endif
    else if (word == "exit" || word == "EXIT")
        std::exit(rest.empty() ? 0 : std::atoi(rest.c_str()));
}

const char* const kUsage =
    "\nUsage: SQLPLUS [ [<option>] [<logon>] [<start>] ]\n"
    "where <option> ::= -H | -V | [ [-C <version>] [-L] [-M \"<options>\"] [-R <level>] [-S] ]\n"
    "      <logon> ::= <username>[/<password>][@<connect_identifier>] | / | /NOLOG\n"
    "      <start> ::= @<URL>|<filename>[.<ext>] [<parameter> ...]\n";

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const std::vector<std::string> args = Arguments();
    // Lines go out as they are; no CR is added.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
#else
    const std::vector<std::string> args(argv, argv + argc);
#endif
    if (const char* argvFile = std::getenv("PLUSRUN_STANDIN_ARGV_FILE")) {
        std::ofstream record(argvFile, std::ios::binary | std::ios::app);
        for (const std::string& arg : args)
            record << arg << '\n';
    }
    std::string script;
    std::string logon;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind('+', 0) == 0)
            Directive(args[i].substr(1), args);
        else if (args[i].rfind('@', 0) == 0 && script.empty())
            script = args[i].substr(1);
        else if (logon.empty() && args[i].rfind('-', 0) != 0 && script.empty())
            logon = args[i];
    }
    if (script.empty()) {
        WriteAll(1, kUsage);
        return 1;
    }
    if (!logon.empty()) {
        const std::size_t slash = logon.find('/');
        g_strPassword = slash == std::string::npos
                            ? ReadPasswordLine()
                            : logon.substr(slash + 1, logon.find('@') - slash - 1);
        const char* expected = std::getenv("PLUSRUN_STANDIN_PASSWORD");
        if (expected && g_strPassword != expected) {
            WriteAll(1, "ERROR:\nORA-01017: invalid username/password; logon denied\n\n");
            return 1;
        }
    }
    g_strScript = script;
    std::ifstream file(std::filesystem::path(std::u8string(script.begin(), script.end())),
                       std::ios::binary);
    if (!file)
        WriteAll(1, "SP2-0310: unable to open file \"" + script + "\"\n");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Directive(line, args);
    }
    ReadStdinToItsEnd();
    return 0;
}
