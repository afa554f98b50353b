#pragma once

#include "odbcrun/core/run/BatchReport.h"
#include "odbcrun/core/server/PassThroughConnection.h"

namespace odbcrun {

// Passes everything on to another connection and tells the report of each batch sent and
// each one that failed, with the server's reason, so the reason reaches the terminal and
// not only the error log.
class ReportingConnection : public PassThroughConnection {
public:
    ReportingConnection(Connection& inner, BatchReport& report)
        : PassThroughConnection(inner), m_report(report) {}

    int Execute(const Batch& batch) override;
    int Commit() override;

private:
    BatchReport& m_report;
};

} // namespace odbcrun
