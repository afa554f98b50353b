/*
 * Checks how connection strings for an ODBC driver are built. QuoteConnectionValue decides for
 * each value whether it needs braces, and the trusted and login builders put the driver, server,
 * user and password through it, so no value can add a key of its own. The texts for a missing
 * driver, a browse request and a login timeout are checked for what they name and that they stay
 * on one line.
 */
#include "odbcrun/core/server/ConnectionString.h"

#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

struct QuoteCase {
    std::u16string value;
    std::u16string quoted;
};

class QuoteConnectionValueTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteConnectionValueTest, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(QuoteConnectionValue(GetParam().value), GetParam().quoted);
}

// A value is braced when it holds ';', '=', '{' or '}' or starts or ends with a blank. Inside the
// braces only '}' is doubled, so "a}b" becomes "{a}}b}" while "{a" becomes "{{a}". Inner spaces
// and other punctuation leave a value bare.
INSTANTIATE_TEST_SUITE_P(
    Values, QuoteConnectionValueTest,
    ::testing::Values(QuoteCase{u"", u""}, QuoteCase{u"localhost", u"localhost"},
                      QuoteCase{u"DBHOST\\SQL2005", u"DBHOST\\SQL2005"},
                      QuoteCase{u"two words", u"two words"},
                      QuoteCase{u"p@ss-w0rd!", u"p@ss-w0rd!"}, QuoteCase{u"a;b", u"{a;b}"},
                      QuoteCase{u"a=b", u"{a=b}"}, QuoteCase{u"{a", u"{{a}"},
                      QuoteCase{u"a}b", u"{a}}b}"}, QuoteCase{u"}}", u"{}}}}}"},
                      QuoteCase{u" lead", u"{ lead}"}, QuoteCase{u"trail ", u"{trail }"},
                      QuoteCase{u"\ttab", u"{\ttab}"},
                      QuoteCase{u"x;PWD=y;DATABASE=z", u"{x;PWD=y;DATABASE=z}"}));

// The trusted form ends with a semicolon after SERVER, unlike the login form below.
TEST(ConnectionStringTest, TrustedFormKeepsTheFixedLayout) {
    EXPECT_EQ(TrustedConnectionString(u"SQL Server", u"localhost"),
              u"DRIVER={SQL Server};Trusted_Connection=yes;SERVER=localhost;");
}

// A SQL Server driver logs in with the user and password only when the connection is not
// a trusted one.
TEST(ConnectionStringTest, LoginFormSaysNotTrustedAndHasNoSemicolonAfterThePassword) {
    EXPECT_EQ(LoginConnectionString(u"SQL Server", u"DBHOST\\SQL2005", u"sa", u"secret"),
              u"DRIVER={SQL Server};Trusted_Connection=no;SERVER=DBHOST\\SQL2005;UID=sa;PWD="
              u"secret");
}

// An empty password is not dropped: the string still ends in the PWD key with no value.
TEST(ConnectionStringTest, EmptyPasswordLeavesPwdAtTheEnd) {
    const std::u16string text = LoginConnectionString(u"SQL Server", u"h", u"u", u"");
    EXPECT_TRUE(text.ends_with(u";PWD=")) << text.size();
}

// Each value is braced on its own, so the DATABASE inside the password stays part of the password.
TEST(ConnectionStringTest, ValuesThatWouldBreakTheStringAreBraced) {
    EXPECT_EQ(LoginConnectionString(u"SQL Server", u"h;x=1", u"u}", u"p;DATABASE=master"),
              u"DRIVER={SQL Server};Trusted_Connection=no;SERVER={h;x=1};UID={u}}};PWD={p;"
              u"DATABASE=master}");
}

// The driver name is always braced, even when it would need no quoting, and a '}' in it is
// doubled. The browse request below leaves a plain name bare.
TEST(ConnectionStringTest, OtherDriverNamesGoInBraces) {
    EXPECT_EQ(TrustedConnectionString(u"ODBC Driver 18 for SQL Server", u"db"),
              u"DRIVER={ODBC Driver 18 for SQL Server};Trusted_Connection=yes;SERVER=db;");
    EXPECT_EQ(TrustedConnectionString(u"odd}name", u"db"),
              u"DRIVER={odd}}name};Trusted_Connection=yes;SERVER=db;");
}

TEST(ConnectionStringTest, LongValuesArePassedWhole) {
    const std::u16string password(2000, u'p');
    const std::u16string text = LoginConnectionString(u"SQL Server", u"h", u"u", password);
    EXPECT_TRUE(text.ends_with(u";PWD=" + password));
}

TEST(ConnectionStringTest, AMissingDriverIsNamedWithWhereToRegisterIt) {
    const std::u16string text = MissingDriverText(u"ODBC Driver 18 for SQL Server");
    EXPECT_NE(text.find(u"\"ODBC Driver 18 for SQL Server\""), std::u16string::npos);
    EXPECT_NE(text.find(u"odbcinst.ini"), std::u16string::npos);
    EXPECT_NE(text.find(u"ODBCRUN_DRIVER"), std::u16string::npos);
    EXPECT_EQ(text.find(u'\n'), std::u16string::npos);
}

TEST(ConnectionStringTest, BrowseRequestNamesTheDriverOnly) {
    EXPECT_EQ(BrowseRequestString(u"SQL Server"), u"DRIVER=SQL Server");
    EXPECT_EQ(BrowseRequestString(u"a;b"), u"DRIVER={a;b}");
}

} // namespace

TEST(ConnectionStringTest, LoginTimeoutTextNamesTheServerAndTheSeconds) {
    struct Case {
        std::u16string server;
        unsigned long seconds;
        std::u16string start;
    };
    // An empty server drops the quoted name altogether, and 1 takes the singular "second".
    const Case cases[] = {
        {u"DBHOST\\SQL2005", 15,
         u"The server \"DBHOST\\SQL2005\" did not answer within 15 seconds."},
        {u"h", 1, u"The server \"h\" did not answer within 1 second."},
        {u"", 120, u"The server did not answer within 120 seconds."},
    };
    for (const Case& c : cases) {
        const std::u16string text = LoginTimeoutText(c.server, c.seconds);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << ToUtf8(text);
        EXPECT_EQ(text.find_first_of(u"\r\n"), std::u16string::npos);
    }
}
