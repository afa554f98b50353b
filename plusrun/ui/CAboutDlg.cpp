#include "plusrun/ui/CAboutDlg.h"

#include "plusrun/ui/PlusrunTemplates.h"
#include "plusrun/ui/Resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : TemplateDialog(IDD_ABOUTBOX, parent) {
    AddPlusrunTemplates();
}
