/*
 * Checks the batch-mode command-line parser: how option values are taken, which word becomes the
 * list file, what timeouts accept and default to, and that every option named in the usage text is
 * known. Each check fills a BatchOptions through ParseBatchOptions and reads back its fields or
 * the error text.
 */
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
    // The server is given twice, and the later "b=c" wins with its own '=' kept. "--error-log="
    // sets an empty value, and after "-q" then "-v" the later "-v" counts.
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

    // The same o is reused, yet server and verbosity come back to their defaults, so each parse
    // starts from scratch.
    ASSERT_TRUE(ParseBatchOptions({"--batch", "--", "--list"}, o, error)) << error;
    EXPECT_EQ(o.m_strList, "--list");
    EXPECT_EQ(o.m_strServer, "localhost");
    EXPECT_EQ(o.m_verbosity, BatchOptions::VERBOSITY_NORMAL);

    // The list file may stand before --batch.
    ASSERT_TRUE(ParseBatchOptions({"l.txt", "--quiet", "--batch"}, o, error)) << error;
    EXPECT_EQ(o.m_verbosity, BatchOptions::VERBOSITY_QUIET);

    // With --rerun-log and no list file the parse succeeds and the list stays empty.
    ASSERT_TRUE(ParseBatchOptions({"--batch", "--rerun-log=e.log", "--user=u"}, o, error)) << error;
    EXPECT_EQ(o.m_strRerunLog, "e.log");
    EXPECT_EQ(o.m_strList, "");
}

TEST(OdbcrunBatchOptions, TimeoutsAreWholeNumbersOfSeconds) {
    struct Case {
        const char* option;
        // A pointer to member lets one loop check both timeout fields and their defaults.
        unsigned long BatchOptions::*field;
        unsigned long byDefault;
    };
    for (const Case& c : {Case{"--statement-timeout", &BatchOptions::m_nStatementTimeout, 0},
                          Case{"--login-timeout", &BatchOptions::m_nLoginTimeout, 15}}) {
        SCOPED_TRACE(c.option);
        // All five are refused with the same message, while the nine-digit 999999999 below is
        // accepted.
        for (const char* bad : {"", "-1", "1.5", "1e3", "1234567890"}) {
            BatchOptions o;
            std::string error;
            EXPECT_FALSE(ParseBatchOptions({"--batch", std::string(c.option) + "=" + bad, "l.txt"},
                                           o, error))
                << bad;
            EXPECT_EQ(error, std::string(c.option) + " needs a whole number of seconds") << bad;
        }
        BatchOptions o;
        std::string error;
        ASSERT_TRUE(ParseBatchOptions({"--batch", "l.txt"}, o, error)) << error;
        EXPECT_EQ(o.*c.field, c.byDefault);
        ASSERT_TRUE(ParseBatchOptions({"--batch", c.option, "999999999", "l.txt"}, o, error));
        EXPECT_EQ(o.*c.field, 999999999u);
        ASSERT_TRUE(ParseBatchOptions({"--batch", c.option, "0", "l.txt"}, o, error));
        EXPECT_EQ(o.*c.field, 0u);
    }
}

// Every option the usage text names is one the parser knows.
TEST(OdbcrunBatchOptions, EveryOptionInTheUsageIsKnown) {
    const std::string usage = BatchUsage();
    std::set<std::string> named;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    // Without this floor, a regex that found nothing would let the loop pass on no names.
    EXPECT_GE(named.size(), 15u);
    for (const std::string& name : named) {
        BatchOptions options;
        std::string error;
        // "v" gives options that take a value one; only an "unknown option" error fails, so the
        // result is ignored.
        ParseBatchOptions({"--batch", name, "v", "l.txt"}, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
}
