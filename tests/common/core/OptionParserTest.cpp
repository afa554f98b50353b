/*
 * Drives ParseOptions over a table of test options whose handlers record each value they take, and
 * checks each argument list for acceptance, the error text, the values taken in order and the
 * operands left. A value is the next word or follows '=', and a flag takes none. ONCE refuses a
 * repeat, a handler may refuse a value, a rejection message refuses the option outright, and a
 * short alias counts as the same option. Parsing stops at the first fault, after the handlers
 * before it have run.
 */
#include "common/core/OptionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::Option;
using common::OptionRules;

namespace {

// A table whose options note every value they take, in order, as "name=value;".
class OptionParserTest : public ::testing::Test {
protected:
    // Built anew for each case; the handlers capture this, so what they take lands in m_taken,
    // which each case clears first.
    std::vector<Option> Table() {
        // Makes a handler that records name=value; and always accepts; a flag records an empty
        // value, as in flag=;.
        auto note = [this](const char* name) {
            return [this, name](const std::string& value, std::string&) {
                m_taken += std::string(name) + "=" + value + ";";
                return true;
            };
        };
        return {
            {"--flag", Option::FLAG, Option::LAST_WINS, note("flag")},
            {"--name", Option::VALUE, Option::LAST_WINS, note("name")},
            {"--once", Option::VALUE, Option::ONCE, note("once")},
            {"--number", Option::VALUE, Option::LAST_WINS,
             [this](const std::string& value, std::string& error) {
                 // Any character outside the digits refuses the value with an error; an empty
                 // value passes, because find_first_not_of finds nothing.
                 if (value.find_first_not_of("0123456789") != std::string::npos) {
                     error = "--number needs digits";
                     return false;
                 }
                 m_taken += "number=" + value + ";";
                 return true;
             }},
            {"--secret", Option::FLAG, Option::LAST_WINS, nullptr, "never give the secret"},
            {"--quiet", Option::FLAG, Option::ONCE, note("quiet"), {}, "-q"},
        };
    }

    std::string m_taken;
};

struct Case {
    std::vector<std::string> args;
    // True lets one-dash words such as -q or -x be options; false leaves them as operands, as the
    // case {"-q"} with false shows.
    bool bSingleDashIsOption;
    std::string error; // empty: accepted
    std::string taken;
    std::vector<std::string> operands;
};

} // namespace

TEST_F(OptionParserTest, ReadsOptionsAndOperandsByTheTable) {
    const Case cases[] = {
        {{}, false, "", "", {}},
        {{"--flag", "a", "--name", "x", "b"}, false, "", "flag=;name=x;", {"a", "b"}},
        {{"--name=x=y", "--name="}, false, "", "name=x=y;name=;", {}},
        // A value is the next word, whatever it looks like.
        {{"--name", "--flag"}, false, "", "name=--flag;", {}},
        {{"--flag", "--flag", "--name", "1", "--name", "2"},
         false,
         "",
         "flag=;flag=;name=1;name=2;",
         {}},
        {{"--once", "1", "--name", "2"}, false, "", "once=1;name=2;", {}},
        {{"--", "--flag", "--", "-x"}, false, "", "", {"--flag", "--", "-x"}},
        {{"-", "", "-x"}, false, "", "", {"-", "", "-x"}},
        {{"-", "--flag"}, true, "", "flag=;", {"-"}},
        {{"--", "-x"}, true, "", "", {"-x"}},

        {{"--bogus"}, false, "unknown option --bogus", "", {}},
        {{"--bogus=secret"}, false, "unknown option --bogus", "", {}},
        {{"--fla"}, false, "unknown option --fla", "", {}},
        {{"-x"}, true, "unknown option -x", "", {}},
        {{"--flag=1"}, false, "--flag takes no value", "", {}},
        {{"--flag", "--name"}, false, "--name needs a value", "flag=;", {}},
        {{"--once", "1", "--once=2"}, false, "--once is given twice", "once=1;", {}},
        {{"--number", "1", "--number", "x1", "--bogus"},
         false,
         "--number needs digits",
         "number=1;",
         {}},
        {{"--secret=hush"}, false, "never give the secret", "", {}},
        {{"--secret", "hush"}, false, "never give the secret", "", {}},
        // A short form is the same option as its long one.
        {{"-q", "a"}, true, "", "quiet=;", {"a"}},
        {{"-q", "--quiet"}, true, "--quiet is given twice", "quiet=;", {}},
        {{"--quiet", "-q"}, true, "-q is given twice", "quiet=;", {}},
        {{"-q=1"}, true, "-q takes no value", "", {}},
        {{"-q"}, false, "", "", {"-q"}},
        // The first fault is told: what follows is not read.
        {{"--bogus", "--flag=1"}, false, "unknown option --bogus", "", {}},
    };
    for (const Case& c : cases) {
        m_taken.clear();
        // Seeded with a stale entry, so a passing case also shows that the operands end up holding
        // only what this parse left, not the stale entry.
        std::vector<std::string> operands{"left over"};
        std::string error;
        const bool ok = common::ParseOptions(c.args, Table(), OptionRules{c.bSingleDashIsOption},
                                             operands, error);
        std::string line;
        for (const std::string& arg : c.args)
            line += "[" + arg + "]";
        EXPECT_EQ(ok, c.error.empty()) << line;
        EXPECT_EQ(error, c.error) << line;
        EXPECT_EQ(m_taken, c.taken) << line;
        // Operands are compared only on success; after a refusal their contents are not checked.
        if (ok) {
            EXPECT_EQ(operands, c.operands) << line;
        }
    }
}
