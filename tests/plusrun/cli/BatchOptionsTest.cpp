/*
 * Checks ParseBatchOptions, which turns a command line into a BatchOptions holding the requested
 * action, the run's fields and, on failure, an error text. Each case parses into a fresh
 * BatchOptions and error string. The first test compares whole parses, flattened by Fields. The
 * second checks only the return value and the chosen action. The third takes every long option
 * that kBatchUsage names and checks that the parser never calls it unknown.
 */
#include "plusrun/cli/BatchOptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace plusrun;

namespace {

// The options as one line, to compare a whole parse at once.
std::string Fields(const BatchOptions& o) {
    // An unset optional shows as "-" and a set one in angle brackets, so an empty value ("<>")
    // stays distinct from a missing one.
    auto opt = [](const std::optional<std::string>& v) { return v ? "<" + *v + ">" : "-"; };
    return "db=" + o.m_strDatabase + " user=" + opt(o.m_user) + " env=" + opt(o.m_passwordEnv) +
           " client=" + opt(o.m_clientDir) + " from=" + opt(o.m_from) +
           " resume=" + (o.m_bResume ? "1" : "0") + " folder=" + o.m_strFolder;
}

} // namespace

// The second case shows that --from splits only at its first '=' ("a=b.sql"). The third shows that
// a value is taken even when it starts with dashes, that --resume may repeat and that the folder
// may come before the options. The last shows "--" ending the options, so "-dash" becomes the
// folder, and an empty database value is kept.
TEST(PlusrunBatchOptions, ValuesComeAfterASpaceOrAnEqualsSign) {
    const struct {
        std::vector<std::string> args;
        std::string fields;
    } cases[] = {
        {{"--batch", "--database", "ORCL", "out"},
         "db=ORCL user=- env=- client=- from=- resume=0 folder=out"},
        {{"--batch", "--database=ORCL", "--user=u", "--password-env=P", "--client-dir=/c",
          "--from=a=b.sql", "out"},
         "db=ORCL user=<u> env=<P> client=</c> from=<a=b.sql> resume=0 folder=out"},
        {{"--batch", "out", "--resume", "--resume", "--database", "--x"},
         "db=--x user=- env=- client=- from=- resume=1 folder=out"},
        // --batch anywhere; --user alone takes its password from elsewhere.
        {{"--database", "ORCL", "--user", "u", "out", "--batch"},
         "db=ORCL user=<u> env=- client=- from=- resume=0 folder=out"},
        {{"--batch", "--database", "", "--", "-dash"},
         "db= user=- env=- client=- from=- resume=0 folder=-dash"},
    };
    // Each case starts from a default BatchOptions, so fields the arguments leave alone show their
    // defaults.
    for (const auto& c : cases) {
        BatchOptions options;
        std::string error;
        EXPECT_TRUE(ParseBatchOptions(c.args, options, error)) << error;
        EXPECT_EQ(options.m_action, BatchOptions::RUN);
        EXPECT_EQ(Fields(options), c.fields);
    }
}

// --help wins even after an unknown option. --version succeeds between other options, but fails
// when an unknown option follows it. Without --batch, help or version, parsing fails and the
// action stays RUN.
TEST(PlusrunBatchOptions, HelpWinsAnywhereVersionWhereTheLineIsRight) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        BatchOptions::Action action;
    } cases[] = {
        {{"--help"}, true, BatchOptions::HELP},
        {{"-h"}, true, BatchOptions::HELP},
        {{"--batch", "--bogus", "--help"}, true, BatchOptions::HELP},
        {{"--version"}, true, BatchOptions::VERSION},
        {{"-V"}, true, BatchOptions::VERSION},
        {{"--batch", "--database", "x", "--version", "out"}, true, BatchOptions::VERSION},
        {{"--version", "--bogus"}, false, BatchOptions::VERSION},
        {{"--database", "x", "out"}, false, BatchOptions::RUN},
    };
    for (const auto& c : cases) {
        BatchOptions options;
        std::string error;
        // The last argument is streamed as a label, so a failure names its case.
        EXPECT_EQ(ParseBatchOptions(c.args, options, error), c.ok) << c.args.back();
        EXPECT_EQ(options.m_action, c.action) << c.args.back();
    }
}

// Every option the usage text names is one the parser knows where the usage puts it.
TEST(PlusrunBatchOptions, EveryOptionInTheUsageIsKnown) {
    const std::string usage = kBatchUsage;
    std::set<std::string> named;
    // Each run of lowercase letters and dashes after two dashes is one name, so "--password-env"
    // is matched whole; the set drops repeats.
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    // The count must reach eight, so a usage text the pattern stops matching cannot pass with an
    // empty set.
    EXPECT_GE(named.size(), 8u);
    for (const std::string& name : named) {
        BatchOptions options;
        std::string error;
        // Each name is given as if it took the value "v", followed by a folder. The return value
        // is ignored, because only an "unknown option" error is looked for; other failures that
        // the extra argument causes do not count here.
        ParseBatchOptions({"--batch", name, "v", "out"}, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
}
