#pragma once

#include "wizard/WizardPage.h"

// The diagnostics page: SQL*Plus output, line by line, and the run's overall progress. The
// host and the run write into its controls (DiagnosticsView).
class CPlusRunPageDiagnostic : public WizardPage {
    Q_OBJECT
public:
    CPlusRunPageDiagnostic(unsigned templateId, QWidget* host);

    bool OnNext() override { return true; }

protected:
    bool OnInitDialog() override;
};
