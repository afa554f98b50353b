#include "tests/support/ScratchFolder.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/UnusedPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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

// Runs the program with ODBCSYSINI naming folder and no driver of its own chosen.
ProcessEnd RunProgram(SpawnedProcess& program, const std::vector<std::string>& args,
                      const std::string& folder) {
    if (!program.Start(ODBCRUN_PROGRAM, args, {{"ODBCSYSINI", folder}, {"ODBCRUN_DRIVER", {}}}))
        return ProcessEnd{};
    return program.Wait(std::chrono::seconds(60));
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
        SpawnedProcess program;
        EXPECT_EQ(RunProgram(program, args, folder.Folder()), ProcessEnd::Exit(2))
            << program.Error() << program.Err();
        const std::string err = program.Err();
        EXPECT_EQ(err.rfind("odbcrun: could not connect: [FreeTDS][SQL Server]", 0), 0u) << err;
        EXPECT_NE(err.find("Adaptive Server is unavailable or does not exist"), std::string::npos)
            << err;
    }
    unsetenv("ODBCRUN_README_PASSWORD");

    folder.Write("odbcinst.ini", "");
    SpawnedProcess program;
    EXPECT_EQ(RunProgram(program, {"--batch", "--server", server, "--error-log", "", script},
                         folder.Folder()),
              ProcessEnd::Exit(2))
        << program.Error();
    const std::string err = program.Err();
    EXPECT_EQ(err.rfind("odbcrun: could not connect: No ODBC driver named \"SQL Server\" is "
                        "registered in odbcinst.ini",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("ODBCRUN_DRIVER"), std::string::npos) << err;
}

} // namespace
