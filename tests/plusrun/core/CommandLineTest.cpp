#include "plusrun/core/CommandLine.h"
#include "plusrun/core/CommandLineSplit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const ClientFileNames kWindowsNames{"\\plus80.exe", "\\sqlplus.exe", "\\BIN"};
const ClientFileNames kPosixNames{"/plus80", "/sqlplus", "/bin"};

struct FormatCase {
    int nKind;
    bool bOsAuth;
    const char* expected;
};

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
    EXPECT_EQ(BuildCommandLine(kPosixNames, CLIENT_SQLPLUS, false, "/opt/ora/bin", "a b", "p/w", "",
                               "/data/out/s.sql"),
              "/opt/ora/bin/sqlplus a b/p/w@ \"@/data/out/s.sql\"");
}

// What SQL*Plus receives: the arguments of the built line, split by the Windows rules.
TEST(BuildCommandLineTest, SplitsIntoTheArgumentsSqlPlusExpects) {
    EXPECT_THAT(SplitCommandLine(BuildCommandLine(kPosixNames, CLIENT_SQLPLUS, true, "/ora/bin",
                                                  "u", "p", "ORCL", "/data/my out/s.sql")),
                ElementsAre("/ora/bin/sqlplus", "sys/qoz@ORCL as sysdba", "@/data/my out/s.sql"));
    EXPECT_THAT(SplitCommandLine(BuildCommandLine(kPosixNames, CLIENT_PLUS80, false, "/ora/bin",
                                                  "scott", "ti ger", "ORCL", "/s.sql")),
                ElementsAre("/ora/bin/plus80", "scott/ti", "ger@ORCL", "@/s.sql"));
}

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

TEST(SplitCommandLineTest, WindowsRules) {
    const SplitCase cases[] = {
        {"", {}},
        {" \t ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        {"C:\\dir\\\"x\" a", {"C:\\dir\\\"x\"", "a"}}, // the program name has no escapes
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p \"\" x", {"p", "", "x"}},
        {"p a\\\\b", {"p", "a\\\\b"}},                 // backslashes not before a quote are plain
        {"p a\\\"b", {"p", "a\"b"}},                   // 1 backslash + quote: a literal quote
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},           // 2 backslashes + quote: one, and quoting
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},             // 3 backslashes + quote: one and a quote
        {"p \"@D:\\out\\\" x", {"p", "@D:\\out\" x"}}, // a trailing backslash escapes the quote
        {"p \"a\"\"b\" c", {"p", "a\"b c"}},           // a doubled quote inside quotes ends them
        {"p \"\"\"a\"", {"p", "\"a"}},                 // a tripled quote is a literal quote
        {"p \"unterminated arg", {"p", "unterminated arg"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_THAT(SplitCommandLine(c.line), ElementsAreArray(c.args)) << c.line;
}

TEST(SplitCommandLineTest, LongLinesAreNotCut) {
    const std::string script(10000, 's');
    EXPECT_THAT(SplitCommandLine("p \"@" + script + "\""), ElementsAre("p", "@" + script));
    EXPECT_THAT(SplitCommandLine(std::string()), IsEmpty());
}

} // namespace
