#pragma once

#include "wizard/TemplateDialog.h"

// The About box: the program's icon, name and version, and OK.
class CAboutDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);
};
