#include "plusrun/ui/PlusrunTemplates.h"

#include "ProjectVersion.h"
#include "plusrun/ui/Resource.h"
#include "wizard/DialogTemplate.h"
#include "wizard/TemplateDialog.h"
#include "wizard/WizardHost.h"

namespace {

constexpr const char* kFont = "Tahoma";
constexpr int kFontPoints = 8;

// The pages are 336 x 266 units; the host holds them in its frame, with a line and the
// buttons below.
constexpr ControlSpec kHostControls[] = {
    {IDC_WIZ_BACK, ControlKind::PushButton, "< Back", 186, 286, 50, 14},
    {IDC_WIZ_NEXT, ControlKind::PushButton, "Next >", 236, 286, 50, 14},
    {IDC_WIZ_FINISH, ControlKind::PushButton, "Finish", 236, 286, 50, 14, CS_DEFAULT},
    {IDC_CANCEL_RUN, ControlKind::PushButton, "Cancel", 293, 286, 50, 14},
    {IDC_HELP_BUTTON, ControlKind::PushButton, "&Help", 7, 286, 50, 14},
    {IDC_WIZ_FRAME, ControlKind::Frame, "", 7, 7, 336, 266, CS_HIDDEN},
    {IDC_BUTTON_LINE, ControlKind::Label, "", 7, 278, 336, 1, CS_SUNKEN},
};

constexpr ControlSpec kLoginControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_EDIT_DATABASE, ControlKind::Edit, "", 61, 47, 211, 12},
    // Wide enough for the caption it takes with plus80, "... as default SYSTEM"; it ends
    // where the edits end.
    {IDC_RADIO_OS_AUTH, ControlKind::RadioButton, "OS Authenticated connection as SYSDBA", 60, 141,
     212, 10},
    {IDC_RADIO_DB_AUTH, ControlKind::RadioButton, "Database Authenticated", 60, 90, 90, 8},
    {IDC_EDIT_USER, ControlKind::Edit, "", 128, 105, 144, 12, CS_DISABLED},
    {IDC_EDIT_PASSWORD, ControlKind::Edit, "", 128, 123, 144, 12, CS_DISABLED | CS_PASSWORD},
    {IDC_STATIC_USER, ControlKind::Label, "User Name", 82, 107, 38, 8, CS_DISABLED},
    {IDC_STATIC_PASSWORD, ControlKind::Label, "Password", 82, 124, 36, 8, CS_DISABLED},
    {IDC_STATIC, ControlKind::Label,
     "Welcome to Saltmarsh. This utility will load recovered data into an existing or newly "
     "created database.",
     30, 7, 300, 20},
    {IDC_STATIC, ControlKind::Label,
     "Important: before pressing Next make sure the selected server is running.", 56, 253, 240, 9},
    {IDC_STATIC, ControlKind::Label, "Authentication Method", 61, 75, 79, 9},
    {IDC_STATIC, ControlKind::Label, "Enter Oracle database name to load recovered data into:", 61,
     36, 217, 9},
    {IDC_STATIC_TEST_STATUS, ControlKind::Label, "", 61, 170, 211, 9, CS_HIDDEN},
    {IDC_PROGRESS_TEST, ControlKind::ProgressBar, "", 61, 182, 211, 10, CS_HIDDEN},
};

constexpr ControlSpec kScriptsControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_LIST_SCRIPTS, ControlKind::ListView, "", 0, 23, 335, 224},
    {IDC_STATIC_START_NOTE, ControlKind::Label,
     "The folowing SQL-scripts will be executed for the new database. Press &Next button to "
     "start.",
     30, 6, 300, 8},
};

constexpr ControlSpec kDiagnosticControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_LIST_DIAGNOSTICS, ControlKind::ListView, "", 0, 23, 335, 224},
    {IDC_STATIC, ControlKind::Label, "Diagnostics:", 30, 7, 40, 8},
    {IDC_PROGRESS, ControlKind::ProgressBar, "", 116, 251, 219, 12},
    {IDC_STATIC_PROGRESS, ControlKind::Label, "Common progress", 0, 254, 102, 8},
};

constexpr ControlSpec kAboutControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 11, 17, 20, 20},
    {IDC_STATIC, ControlKind::Label, "plusrun Version " PROJECT_VERSION_TEXT, 40, 10, 119, 8},
    {IDOK, ControlKind::PushButton, "OK", 178, 7, 50, 16, CS_DEFAULT},
};

constexpr DialogTemplate kHostTemplate{
    IDD_PLUSRUN_DIALOG, 350, 307, kFont, kFontPoints, "Oracle Database Creation Wizard",
    kHostControls};
constexpr DialogTemplate kLoginTemplate{IDD_PROPPAGE_LOGIN, 336, 266,           kFont,
                                        kFontPoints,        "",  kLoginControls};
constexpr DialogTemplate kScriptsTemplate{IDD_PROPPAGE_SCRIPTS, 336, 266, kFont, kFontPoints, "",
                                          kScriptsControls};
constexpr DialogTemplate kDiagnosticTemplate{
    IDD_PROPPAGE_DIAGNOSTIC, 336, 266, kFont, kFontPoints, "", kDiagnosticControls};
constexpr DialogTemplate kAboutTemplate{IDD_ABOUTBOX,    235,           55, kFont, kFontPoints,
                                        "About plusrun", kAboutControls};

} // namespace

void AddPlusrunTemplates() {
    AddDialogTemplate(kHostTemplate);
    AddDialogTemplate(kLoginTemplate);
    AddDialogTemplate(kScriptsTemplate);
    AddDialogTemplate(kDiagnosticTemplate);
    AddDialogTemplate(kAboutTemplate);
}
