#pragma once

#include "wizard/WizardPage.h"

namespace plusrun {

class CplusrunDlg;

// The diagnostics page: SQL*Plus output, line by line, and the run's overall progress. The
// run writes into its controls (DiagnosticsView). Entering it runs the rest of the load.
class CPlusRunPageDiagnostic : public wizard::WizardPage {
    Q_OBJECT
public:
    CPlusRunPageDiagnostic(unsigned templateId, CplusrunDlg& host);

    // The second to the last script on a worker, while the wizard keeps answering; then
    // the end rows.
    void OnEnter() override;

protected:
    bool OnInitDialog() override;

private:
    CplusrunDlg& m_host;
};

} // namespace plusrun
