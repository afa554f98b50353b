#pragma once

#include "odbcrun/cli/BatchMain.h"
#include "tests/support/PgDatabaseTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace odbcrun;

// The batch mode against a database of its own on the private server, with a folder of
// scripts of its own.
class BatchPgTest : public PgDatabaseTest {
protected:
    // Runs the batch mode; what it printed is in m_out and m_err, the time the run took
    // as "took T".
    int Batch(std::vector<std::string> args) {
        std::ostringstream out, err;
        args.insert(args.begin(), "--batch");
        const int status = OdbcRunBatchMain(args, out, err);
        m_out = std::regex_replace(out.str(), std::regex("took [0-9]+\\.[0-9] s"), "took T");
        m_err = err.str();
        return status;
    }
    // The batch mode on the list file in the test's folder, into the test's database.
    int BatchOnList(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--connect", m_strConnect, "--error-log", m_strLog};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(m_folder.File("scripts.txt"));
        return Batch(args);
    }

    ScratchFolder m_folder{"odbcrun-batch-"};
    const std::string m_strLog = m_folder.File("errors.log");
    std::string m_out;
    std::string m_err;
};

// UTF-16 little-endian bytes of a UTF-8 text.
inline std::string Utf16Bytes(const std::string& text) {
    return Utf16Le(FromUtf8(text));
}

// The text of an error log as the run writes it: UTF-16 little-endian after its mark.
inline std::string ErrorLogText(const std::string& bytes) {
    return bytes.size() < 2 ? "" : ToUtf8(Utf16LeText(std::string_view(bytes).substr(2)));
}
