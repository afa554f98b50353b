/*
 * The About box, built from the IDD_ABOUTBOX template once plusrun's templates are added.
 */
#include "plusrun/ui/CAboutDlg.h"

#include "plusrun/ui/PlusrunTemplates.h"
#include "plusrun/ui/Resource.h"

namespace plusrun {

CAboutDlg::CAboutDlg(QWidget* parent) : wizard::TemplateDialog(IDD_ABOUTBOX, parent) {
    AddPlusrunTemplates();
}

} // namespace plusrun
