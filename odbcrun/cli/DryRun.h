#pragma once

#include "odbcrun/core/run/RunView.h"
#include "odbcrun/core/server/Connection.h"

#include <ostream>
#include <string>

namespace odbcrun {

// A connection to nothing that prints each statement as it would be sent, followed by a
// line "GO"; every statement succeeds. Line ends inside a statement print as "\n".
class DryRunConnection : public Connection {
public:
    explicit DryRunConnection(std::ostream& out) : m_out(out) {}

    int Execute(const Batch& batch) override;
    int Commit() override { return 0; }
    int Rollback() override { return 0; }
    int EnableAutoCommit() override { return 0; }
    int DisableAutoCommit() override { return 0; }
    const Outcome& LastOutcome() const override { return m_outcome; }
    const std::u16string& LastError() const override { return m_strLastError; }
    bool LostConnection() override { return false; }

private:
    std::ostream& m_out;
    Outcome m_outcome;
    std::u16string m_strLastError;
};

// The view of a dry run: a comment line naming each entry before its statements ("-- "
// and the entry, "-- File not found: ...", "-- Could not open: ..."); messages go to err.
class DryRunView : public RunView {
public:
    DryRunView(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    void RunStarted() override {}
    void RunFinished() override {}
    void DeleteAllRows() override {}
    void InsertRow(int row, const std::u16string& message) override;
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override;
    void SetFileProgress(int) override {}
    void SetTotalProgress(int) override {}
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override;
    StatementErrorAnswer AskStatementError(std::u16string&, const std::u16string&) override {
        return {false, true};
    }

private:
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace odbcrun
