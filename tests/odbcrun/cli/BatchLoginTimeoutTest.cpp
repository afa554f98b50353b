#include "tests/odbcrun/cli/BatchPgTest.h"

#include "odbcrun/core/server/ConnectionString.h"
#include "odbcrun/core/text/TextCodec.h"
#include "tests/support/SilentListener.h"

using namespace odbcrun;

namespace {

// The batch mode against a server that accepts and never answers: --login-timeout ends the
// wait, a failed connection (status 2) that says so in plain words.
TEST_F(BatchPgTest, ASilentServerEndsTheRunAfterTheLoginTimeout) {
    SilentListener listener;
    ASSERT_NE(listener.Port(), 0);
    m_folder.Write("a.sql", "select 1;\n");
    int status = 0;
    {
        const PortOverride port(listener.Port());
        status = Batch({"--server", "127.0.0.1", "--login-timeout", "2", m_folder.File("a.sql")});
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err,
              "odbcrun: could not connect: " + ToUtf8(LoginTimeoutText(u"127.0.0.1", 2)) + "\n");
}

} // namespace
