#include "tests/support/ScratchFolder.h"
#include "tests/support/UnusedPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The odbcinst.ini example the README gives for FreeTDS: the lines of the fenced block
// that starts with "[SQL Server]".
std::string ReadmeDriverExample() {
    const std::string readme = ScratchFolder::ReadFile(README_FILE);
    const size_t start = readme.find("```\n[SQL Server]\n");
    if (start == std::string::npos)
        return "";
    const size_t body = start + 4;
    return readme.substr(body, readme.find("```", body) - body);
}

// Runs the program with ODBCSYSINI naming folder; returns its exit status and what it
// wrote to standard error.
std::pair<int, std::string> RunProgram(const std::vector<std::string>& args,
                                       const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, "pipe failed"};
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        setenv("ODBCSYSINI", folder.c_str(), 1);
        unsetenv("ODBCRUN_DRIVER");
        std::vector<char*> argv{const_cast<char*>(ODBCRUN_PROGRAM)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execve(ODBCRUN_PROGRAM, argv.data(), environ);
        _exit(127);
    }
    close(fds[1]);
    std::string err;
    char buffer[512];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// The README's odbcinst.ini example, as a user would copy it, registers FreeTDS as "SQL
// Server": odbcrun reaches the network through it with either login, and a server where
// nothing listens gives the driver's own error. Without it the driver is named as missing.
TEST(ReadmeDriverTest, TheOdbcinstExampleRegistersARealSqlServerDriver) {
    const std::string example = ReadmeDriverExample();
    ASSERT_NE(example.find("Driver="), std::string::npos) << example;
    ScratchFolder folder;
    folder.Write("odbc.ini", "");
    const std::string script = folder.Write("a.sql", "select 1\n");
    const std::string server = "127.0.0.1," + std::to_string(UnusedPort());

    folder.Write("odbcinst.ini", example);
    setenv("ODBCRUN_README_PASSWORD", "secret", 1);
    for (const std::vector<std::string>& login :
         {std::vector<std::string>{},
          std::vector<std::string>{"--user", "sa", "--password-env", "ODBCRUN_README_PASSWORD"}}) {
        std::vector<std::string> args = {"--batch", "--server", server, "--error-log", ""};
        args.insert(args.end(), login.begin(), login.end());
        args.push_back(script);
        const auto [status, err] = RunProgram(args, folder.Folder());
        EXPECT_EQ(status, 2) << err;
        EXPECT_EQ(err.rfind("odbcrun: could not connect: [FreeTDS][SQL Server]", 0), 0u) << err;
        EXPECT_NE(err.find("Adaptive Server is unavailable or does not exist"), std::string::npos)
            << err;
    }
    unsetenv("ODBCRUN_README_PASSWORD");

    folder.Write("odbcinst.ini", "");
    const auto [status, err] =
        RunProgram({"--batch", "--server", server, "--error-log", "", script}, folder.Folder());
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.rfind("odbcrun: could not connect: No ODBC driver named \"SQL Server\" is "
                        "registered in odbcinst.ini",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("ODBCRUN_DRIVER"), std::string::npos) << err;
}

} // namespace
