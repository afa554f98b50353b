/*
 * Checks the three ways the client invocation is built. BuildCommandLine makes one text line.
 * BuildSqlPlusCommand makes an argument vector, with the password fed as standard input.
 * QuoteWindowsArguments joins arguments into a line that splits back into the same arguments. The
 * Windows and POSIX name sets differ only in executable suffix, separator and folder case; each
 * name is appended to the client folder as given.
 */
#include "plusrun/core/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const ClientFileNames kWindowsNames{"\\plus80.exe", "\\sqlplus.exe", "\\BIN"};
const ClientFileNames kPosixNames{"/plus80", "/sqlplus", "/bin"};

struct FormatCase {
    int nKind;
    bool bOsAuth;
    const char* expected;
};

// With OS authentication the typed user and password are not used: plus80 logs on with a fixed
// account, and sqlplus with a fixed sysdba logon quoted as one argument. Without it,
// user/password@database is built. In each case the script follows '@' inside quotes.
TEST(BuildCommandLineTest, FourFormats) {
    const FormatCase cases[] = {
        {CLIENT_PLUS80, true, "C:\\ora\\bin\\plus80.exe system/vintner@ORCL \"@D:\\out\\s1.sql\""},
        {CLIENT_PLUS80, false, "C:\\ora\\bin\\plus80.exe scott/tiger@ORCL \"@D:\\out\\s1.sql\""},
        {CLIENT_SQLPLUS, true,
         "C:\\ora\\bin\\sqlplus.exe \"sys/qoz@ORCL as sysdba\" \"@D:\\out\\s1.sql\""},
        {CLIENT_SQLPLUS, false, "C:\\ora\\bin\\sqlplus.exe scott/tiger@ORCL \"@D:\\out\\s1.sql\""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(BuildCommandLine(kWindowsNames, c.nKind, c.bOsAuth, "C:\\ora\\bin", "scott",
                                   "tiger", "ORCL", "D:\\out\\s1.sql"),
                  c.expected);
    }
}

TEST(BuildCommandLineTest, ValuesGoInAsTyped) {
    // Values go in unescaped: the blank in the user and the slash in the password pass straight
    // into the line, and an empty database leaves a bare '@'.
    EXPECT_EQ(BuildCommandLine(kPosixNames, CLIENT_SQLPLUS, false, "/opt/ora/bin", "a b", "p/w", "",
                               "/data/out/s.sql"),
              "/opt/ora/bin/sqlplus a b/p/w@ \"@/data/out/s.sql\"");
}

struct ArgumentsCase {
    int nKind;
    bool bOsAuth;
    std::vector<std::string> args;
    const char* input;
};

// The logon argument carries only user@database. The password, fixed under OS authentication and
// typed otherwise, goes to m_strInput with a newline, so it never appears among the arguments.
TEST(BuildSqlPlusCommandTest, LogonWithoutPasswordPasswordAsInput) {
    const ArgumentsCase cases[] = {
        {CLIENT_PLUS80, true, {"/ora/bin/plus80", "system@ORCL", "@/out/s1.sql"}, "vintner\n"},
        {CLIENT_PLUS80, false, {"/ora/bin/plus80", "scott@ORCL", "@/out/s1.sql"}, "tiger\n"},
        {CLIENT_SQLPLUS, true, {"/ora/bin/sqlplus", "sys@ORCL as sysdba", "@/out/s1.sql"}, "qoz\n"},
        {CLIENT_SQLPLUS, false, {"/ora/bin/sqlplus", "scott@ORCL", "@/out/s1.sql"}, "tiger\n"},
    };
    for (const ArgumentsCase& c : cases) {
        const SqlPlusCommand command = BuildSqlPlusCommand(
            kPosixNames, c.nKind, c.bOsAuth, "/ora/bin", "scott", "tiger", "ORCL", "/out/s1.sql");
        EXPECT_THAT(command.m_args, ElementsAreArray(c.args)) << c.nKind << c.bOsAuth;
        EXPECT_EQ(command.m_strInput, c.input);
        EXPECT_EQ(command.m_strScript, "/out/s1.sql");
    }
}

// Blanks and quotes in a folder or in what the user typed stay inside their own argument.
TEST(BuildSqlPlusCommandTest, NothingTypedAddsOrSplitsAnArgument) {
    // A blank in the folder, a quote in the user and " @evil.sql" in the database each stay inside
    // one argument instead of splitting into more. The password, with its blank and quote, goes
    // only to the input.
    const SqlPlusCommand command =
        BuildSqlPlusCommand(kPosixNames, CLIENT_SQLPLUS, false, "/opt/ora client/bin", "a \"b",
                            "ti ger\"", "orcl @evil.sql", "/data/my out/s.sql");
    EXPECT_THAT(command.m_args, ElementsAre("/opt/ora client/bin/sqlplus", "a \"b@orcl @evil.sql",
                                            "@/data/my out/s.sql"));
    EXPECT_EQ(command.m_strInput, "ti ger\"\n");
}

struct QuoteCase {
    std::vector<std::string> args;
    const char* line;
};

// Each line as CommandLineToArgvW splits it gives the arguments back.
TEST(QuoteWindowsArgumentsTest, EachArgumentComesBackWhole) {
    // An argument is quoted only when it is empty or holds a blank, tab or quote. Inside the
    // quotes, each quote is escaped with a backslash. Backslashes are doubled only when they stand
    // before a quote, including the closing quote added after a trailing backslash. Non-ASCII
    // bytes pass unchanged.
    const QuoteCase cases[] = {
        {{"C:\\ora\\bin\\sqlplus.exe", "scott@ORCL", "@D:\\out\\s1.sql"},
         "C:\\ora\\bin\\sqlplus.exe scott@ORCL @D:\\out\\s1.sql"},
        {{"C:\\Program Files\\sqlplus.exe", "sys@ORCL as sysdba"},
         "\"C:\\Program Files\\sqlplus.exe\" \"sys@ORCL as sysdba\""},
        {{"x", ""}, "x \"\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        // Backslashes count only before a quote, the closing one too.
        {{"a\\\\b", "D:\\my scripts\\", "a\\\"b c"},
         "a\\\\b \"D:\\my scripts\\\\\" \"a\\\\\\\"b c\""},
        {{"tab\there", "\xC3\xAB"}, "\"tab\there\" \xC3\xAB"},
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(QuoteWindowsArguments(c.args), c.line) << c.line;
}

} // namespace
