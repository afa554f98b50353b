#pragma once

#include "wizard/TemplateDialog.h"

namespace plusrun {

// The About box: the program's icon, name and version, and OK.
class CAboutDlg : public wizard::TemplateDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);
};

} // namespace plusrun
