#include "tests/support/PgTest.h"

#include <algorithm>

namespace {

class OdbcDiagnosticTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_EQ(m_connection.ConnectTrusted(Server()), 0) << ToUtf8(m_connection.LastError());
    }

    COdbcConnection m_connection;
};

// The one-line text is the record's fields, joined by commas, line breaks made blanks.
std::u16string LineOf(const Diagnostic& diagnostic) {
    std::u16string line = diagnostic.m_strMessage + u"," + diagnostic.m_strState + u"," +
                          FromUtf8(std::to_string(diagnostic.m_nNative));
    std::replace(line.begin(), line.end(), u'\r', u' ');
    std::replace(line.begin(), line.end(), u'\n', u' ');
    return line;
}

TEST_F(OdbcDiagnosticTest, AFailureFillsTheRecordAndItsLine) {
    struct Case {
        const char16_t* statement;
        const char16_t* state;
        const char16_t* words; // in the message
    };
    const Case cases[] = {
        {u"selec 1", u"42601", u"syntax error"},
        {u"select * from h4_no_such_table", u"42P01", u"h4_no_such_table"},
        {u"select 1 / 0", u"22012", u"division by zero"},
        {u"do $$ begin raise exception using message = E'h4 one\\r\\ntwo', errcode = 'H4001'; "
         u"end $$",
         u"H4001", u"h4 one\r\ntwo"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(m_connection.Execute(c.statement), 0) << ToUtf8(c.statement);
        const Diagnostic& diagnostic = m_connection.LastDiagnostic();
        EXPECT_EQ(diagnostic.m_strState, c.state) << ToUtf8(c.statement);
        EXPECT_NE(diagnostic.m_strMessage.find(c.words), std::u16string::npos)
            << ToUtf8(diagnostic.m_strMessage);
        EXPECT_EQ(m_connection.LastError(), LineOf(diagnostic)) << ToUtf8(c.statement);
        EXPECT_FALSE(m_connection.LostConnection()) << ToUtf8(c.statement);
    }
}

// A failure whose record can't be read says so with both codes and leaves no fields of an
// earlier record behind, so that an old SQLSTATE can't pass for the new failure's.
TEST_F(OdbcDiagnosticTest, AFailureWithoutARecordEmptiesTheFields) {
    EXPECT_NE(m_connection.Execute(u"select * from h4_no_such_table"), 0);
    ASSERT_EQ(m_connection.LastDiagnostic().m_strState, u"42P01");

    m_connection.RecordError(-1, 2);

    EXPECT_EQ(m_connection.LastError(), u"SQLError fail (-1,100)");
    EXPECT_EQ(m_connection.LastDiagnostic().m_strState, u"");
    EXPECT_EQ(m_connection.LastDiagnostic().m_nNative, 0);
    EXPECT_EQ(m_connection.LastDiagnostic().m_strMessage, u"");
}

} // namespace
