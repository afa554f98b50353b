#include "plusrun/sys/ChildProcess.h"
#include "tests/plusrun/sys/RunSqlPlusFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using plusrun::ChildProcess;

namespace {

class ChildProcessMoveTest : public ::testing::Test {
protected:
    // Starts the stand-in on a script of directives.
    void Start(ChildProcess& child, const std::string& script) {
        const std::string path = m_folder.Write("script.sql", script);
        // A false result from Start means the child started.
        ASSERT_FALSE(child.Start({StandInPath(), "x@db", "@" + path}, "", "y\n"));
    }
    // What the child writes until its output holds text or ends.
    static std::string ReadUntil(ChildProcess& child, const std::string& text) {
        std::string output;
        char buffer[256];
        // Reads in 256-byte chunks until the text appears. A Read of 0 counts as the end of
        // output, so a text that never appears, such as "never", reads everything.
        while (output.find(text) == std::string::npos) {
            const std::size_t count = child.Read(buffer, sizeof buffer);
            if (count == 0)
                break;
            output.append(buffer, count);
        }
        return output;
    }

    ScratchFolder m_folder;
};

TEST_F(ChildProcessMoveTest, TheNewOwnerReadsAndWaitsTheOldHoldsNothing) {
    ChildProcess first;
    // The child blocks at wait-file until "go" exists, so the move happens while its output is
    // only half written.
    Start(first, "PROMPT one\nwait-file " + m_folder.File("go") + "\nPROMPT two\nexit\n");
    EXPECT_EQ(ReadUntil(first, "one\n"), "one\n");
    ChildProcess moved(std::move(first));
    char byte = 0;
    EXPECT_EQ(first.Read(&byte, 1), 0u);
    EXPECT_EQ(first.Wait(), 0);
    m_folder.Write("go", "");
    EXPECT_EQ(ReadUntil(moved, "\n"), "two\n");
    EXPECT_EQ(ReadUntil(moved, "never"), "");
    EXPECT_EQ(moved.Wait(), 0);

    // The moved-from object starts a child of its own again.
    Start(first, "PROMPT again\nexit\n");
    EXPECT_EQ(ReadUntil(first, "never"), "again\n");
    EXPECT_EQ(first.Wait(), 0);
}

TEST_F(ChildProcessMoveTest, AChildAssignedOverIsKilledAndWaitedFor) {
    ChildProcess running;
    const std::string never = m_folder.File("never");
    Start(running, "pid\nwait-file " + never + "\nexit\n");
    const std::string said = ReadUntil(running, "\n");
    // rfind with position 0 only matches at the start, so this checks that the line begins with
    // "pid: ".
    ASSERT_EQ(said.rfind("pid: ", 0), 0u) << said;
    const int pid = std::stoi(said.substr(5));

    ChildProcess next;
    Start(next, "PROMPT next\nexit\n");
    running = std::move(next);
    // Checked before the wait file is written, so the child can only be gone because the
    // assignment ended it.
    const bool gone = ProcessIsGone(pid);
    // A child left running would wait for ever; it ends here either way.
    m_folder.Write("never", "");
    EXPECT_TRUE(gone);
    EXPECT_EQ(ReadUntil(running, "never"), "next\n");
    EXPECT_EQ(running.Wait(), 0);
}

} // namespace
