#include "odbcrun/cli/BatchOptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace odbcrun;

TEST(OdbcrunBatchOptions, ValuesComeAfterASpaceOrAnEqualsSignAndTheLastOneCounts) {
    BatchOptions o;
    std::string error;
    ASSERT_TRUE(ParseBatchOptions({"--batch", "--server=a", "--server", "b=c", "--user", "u",
                                   "--password-env=P", "--statement-timeout=30",
                                   "--error-log=", "--stop-on-error", "--stop-on-error", "-q", "-v",
                                   "--", "-x.txt"},
                                  o, error))
        << error;
    EXPECT_EQ(o.m_strServer, "b=c");
    EXPECT_EQ(o.m_strUser, "u");
    EXPECT_EQ(o.m_strPasswordEnv, "P");
    EXPECT_EQ(o.m_nStatementTimeout, 30u);
    EXPECT_EQ(o.m_strErrorLog, "");
    EXPECT_TRUE(o.m_bStopOnError);
    EXPECT_EQ(o.m_verbosity, BatchOptions::VERBOSITY_VERBOSE);
    // After "--" a word with a dash is a file name.
    EXPECT_EQ(o.m_strList, "-x.txt");

    ASSERT_TRUE(ParseBatchOptions({"--batch", "--", "--list"}, o, error)) << error;
    EXPECT_EQ(o.m_strList, "--list");
    EXPECT_EQ(o.m_strServer, "localhost");
    EXPECT_EQ(o.m_verbosity, BatchOptions::VERBOSITY_NORMAL);

    ASSERT_TRUE(ParseBatchOptions({"l.txt", "--quiet", "--batch"}, o, error)) << error;
    EXPECT_EQ(o.m_verbosity, BatchOptions::VERBOSITY_QUIET);

    ASSERT_TRUE(ParseBatchOptions({"--batch", "--rerun-log=e.log", "--user=u"}, o, error)) << error;
    EXPECT_EQ(o.m_strRerunLog, "e.log");
    EXPECT_EQ(o.m_strList, "");
}

TEST(OdbcrunBatchOptions, StatementTimeoutIsAWholeNumberOfSeconds) {
    for (const char* bad : {"", "-1", "1.5", "1e3", "1234567890"}) {
        BatchOptions o;
        std::string error;
        EXPECT_FALSE(ParseBatchOptions(
            {"--batch", std::string("--statement-timeout=") + bad, "l.txt"}, o, error))
            << bad;
        EXPECT_EQ(error, "--statement-timeout needs a whole number of seconds") << bad;
    }
    BatchOptions o;
    std::string error;
    ASSERT_TRUE(
        ParseBatchOptions({"--batch", "--statement-timeout", "999999999", "l.txt"}, o, error));
    EXPECT_EQ(o.m_nStatementTimeout, 999999999u);
}

// Every option the usage text names is one the parser knows.
TEST(OdbcrunBatchOptions, EveryOptionInTheUsageIsKnown) {
    const std::string usage = BatchUsage();
    std::set<std::string> named;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    EXPECT_GE(named.size(), 15u);
    for (const std::string& name : named) {
        BatchOptions options;
        std::string error;
        ParseBatchOptions({"--batch", name, "v", "l.txt"}, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
}
