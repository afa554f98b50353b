#include "BatchPgTest.h"
#include "tests/support/ScriptsFolder.h"

namespace {

// A text as UTF-16 little-endian with its mark, as the run writes the log.
std::string AsUtf16(const std::string& text) {
    return "\xFF\xFE" + Utf16Bytes(text);
}

} // namespace

// A load leaves three failures in its log. The user repairs the first, leaves the second,
// deletes the third, and saves the log in UTF-16 as written or in UTF-8 as an editor may:
// the rerun sends the repaired one (the row arrives), the one still failing stays with its
// new message, the deleted one is not run, and the old log is kept as .1.
TEST_F(BatchPgTest, RerunOfTheRepairedLog) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
        m_database.Execute(u"drop table if exists people");
        std::filesystem::remove(m_strLog);
        WriteScriptList(m_folder, {{"people.sql",
                                    "create table people (id int primary key, name varchar(20));\n"
                                    "go\n"
                                    "insert into peeple values (1, 'Zoë');\ngo\n"
                                    "insert into nowhere values (2, 'Bo');\ngo\n"
                                    "insert into people values (3, 'Al', 'extra');\ngo\n"}});
        ASSERT_EQ(BatchOnList({"--no-journal"}), 3) << m_err;
        const std::string written = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
        const std::string header =
            "/* ===== File '" + m_folder.File("people.sql") + "' ===== */\r\n";
        ASSERT_EQ(written.find(header), 0u) << written;

        std::string repaired = written;
        const size_t typo = repaired.find("peeple");
        ASSERT_NE(typo, std::string::npos);
        repaired.replace(typo, 6, "people");
        const size_t third = repaired.find("insert into people values (3");
        ASSERT_NE(third, std::string::npos);
        repaired.erase(third);
        if (utf8) {
            // Line feeds alone, as some editors save.
            std::string lf;
            for (char c : repaired) {
                if (c != '\r') {
                    lf += c;
                }
            }
            m_folder.Write("errors.log", lf);
        } else {
            m_folder.Write("errors.log", AsUtf16(repaired));
        }
        const std::string before = ScratchFolder::ReadFile(m_strLog);

        EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_strLog}), 3) << m_err;
        EXPECT_EQ(m_out.substr(0, m_out.find('\n') + 1),
                  "Record 1 done: insert into people values (1, 'Zoë');\n");
        EXPECT_NE(m_out.find("Record 2 failed again: insert into nowhere values (2, 'Bo'); -- "
                             "ERROR: relation \"nowhere\" does not exist"),
                  std::string::npos)
            << m_out;
        EXPECT_NE(m_out.find("Rerun: 1 done, 1 still failing of 2 records\n"), std::string::npos)
            << m_out;
        EXPECT_EQ(Query("select name from people"), std::vector<std::string>{"Zoë"});
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog + ".1"), before);
        EXPECT_EQ(ErrorLogText(ScratchFolder::ReadFile(m_strLog)),
                  header + "insert into nowhere values (2, 'Bo');\r\n"
                           "/* ERROR: relation \"nowhere\" does not exist; Error while executing "
                           "the query,42P01,1 */\r\n");

        // Once the last failure is repaired the log ends empty and the status is 0.
        std::string last = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
        last.replace(last.find("nowhere"), 7, "people");
        m_folder.Write("errors.log", utf8 ? last : AsUtf16(last));
        EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_strLog}), 0) << m_err;
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog), "");
        EXPECT_NE(m_out.find("The error log is empty"), std::string::npos) << m_out;
        EXPECT_EQ(Query("select count(*) from people"), std::vector<std::string>{"2"});
    }
}

// A log that can't be read stops before anything runs.
TEST_F(BatchPgTest, RerunOfAMissingLog) {
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_folder.File("none.log")}), 2);
    EXPECT_NE(m_err.find("cannot read the error log"), std::string::npos) << m_err;
}
