/*
 * Describes plusrun's five dialogs as constant tables of controls in dialog units, and joins each
 * table with its resource id, size, font and caption into a template. It then registers these
 * templates with the wizard library. The host's frame is a hidden placeholder. Each page template
 * is exactly the frame's size, 336 x 266, so a page laid out here fills the frame without scaling
 * or clipping.
 */
#include "plusrun/ui/PlusrunTemplates.h"

#include "ProjectVersion.h"
#include "plusrun/ui/Resource.h"
#include "wizard/DialogTemplate.h"
#include "wizard/TemplateDialog.h"
#include "wizard/WizardHost.h"

namespace plusrun {

namespace {

// Every template uses this font and size, so dialog units convert to the same pixels in the host,
// its pages and the About box.
constexpr const char* kFont = "Tahoma";
constexpr int kFontPoints = 8;

// The pages are 336 x 266 units; the host holds them in its frame, with a line and the
// buttons below.
constexpr wizard::ControlSpec kHostControls[] = {
    {wizard::IDC_WIZ_BACK, wizard::ControlKind::PushButton, "< Back", 186, 286, 50, 14},
    {wizard::IDC_WIZ_NEXT, wizard::ControlKind::PushButton, "Next >", 236, 286, 50, 14},
    {wizard::IDC_WIZ_FINISH, wizard::ControlKind::PushButton, "Finish", 236, 286, 50, 14,
     wizard::CS_DEFAULT},
    {IDC_CANCEL_RUN, wizard::ControlKind::PushButton, "Cancel", 293, 286, 50, 14},
    {IDC_HELP_BUTTON, wizard::ControlKind::PushButton, "&Help", 7, 286, 50, 14},
    {wizard::IDC_WIZ_FRAME, wizard::ControlKind::Frame, "", 7, 7, 336, 266, wizard::CS_HIDDEN},
    {IDC_BUTTON_LINE, wizard::ControlKind::Label, "", 7, 278, 336, 1, wizard::CS_SUNKEN},
};

// Each entry gives the id, kind, text, x, y, width, height and optional style flags. The user name
// and password edits and their labels start disabled, and the header sits at y 7 beside the icon
// at 0,0, as on the other pages.
constexpr wizard::ControlSpec kLoginControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_EDIT_DATABASE, wizard::ControlKind::Edit, "", 61, 47, 211, 12},
    // Wide enough for the caption it takes with plus80, "... as default SYSTEM"; it ends
    // where the edits end.
    {IDC_RADIO_OS_AUTH, wizard::ControlKind::RadioButton, "OS Authenticated connection as SYSDBA",
     60, 141, 212, 10},
    {IDC_RADIO_DB_AUTH, wizard::ControlKind::RadioButton, "Database Authenticated", 60, 90, 90, 8},
    {IDC_EDIT_USER, wizard::ControlKind::Edit, "", 128, 105, 144, 12, wizard::CS_DISABLED},
    {IDC_EDIT_PASSWORD, wizard::ControlKind::Edit, "", 128, 123, 144, 12,
     wizard::CS_DISABLED | wizard::CS_PASSWORD},
    {IDC_STATIC_USER, wizard::ControlKind::Label, "User Name", 82, 107, 38, 8, wizard::CS_DISABLED},
    {IDC_STATIC_PASSWORD, wizard::ControlKind::Label, "Password", 82, 124, 36, 8,
     wizard::CS_DISABLED},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Welcome to Saltmarsh. This utility will load recovered data into an existing or newly "
     "created database.",
     30, 7, 300, 20},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Important: before pressing Next make sure the selected server is running.", 56, 253, 240, 9},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Authentication Method", 61, 75, 79, 9},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Enter Oracle database name to load recovered data into:", 61, 36, 217, 9},
    {IDC_STATIC_TEST_STATUS, wizard::ControlKind::Label, "", 61, 170, 211, 9, wizard::CS_HIDDEN},
    {IDC_PROGRESS_TEST, wizard::ControlKind::ProgressBar, "", 61, 182, 211, 10, wizard::CS_HIDDEN},
};

// The list spans the page's full width, from y 23 down to 247, below the one-line note.
constexpr wizard::ControlSpec kScriptsControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_LIST_SCRIPTS, wizard::ControlKind::ListView, "", 0, 23, 335, 224},
    {IDC_STATIC_START_NOTE, wizard::ControlKind::Label,
     "The folowing SQL-scripts will be executed for the new database. Press &Next button to "
     "start.",
     30, 6, 300, 8},
};

// The bar starts at 116, past the 102-unit label at 0, and ends at 335, the list's right edge, so
// the two line up.
constexpr wizard::ControlSpec kDiagnosticControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Icon, "", 0, 0, 20, 20},
    {IDC_LIST_DIAGNOSTICS, wizard::ControlKind::ListView, "", 0, 23, 335, 224},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Diagnostics:", 30, 7, 40, 8},
    {IDC_PROGRESS, wizard::ControlKind::ProgressBar, "", 116, 251, 219, 12},
    {IDC_STATIC_PROGRESS, wizard::ControlKind::Label, "Common progress", 0, 254, 102, 8},
};

// PROJECT_VERSION_TEXT is joined to the literal at compile time, so the About box shows the
// version the program was built with.
constexpr wizard::ControlSpec kAboutControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Icon, "", 11, 17, 20, 20},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "plusrun Version " PROJECT_VERSION_TEXT, 40,
     10, 119, 8},
    {wizard::IDOK, wizard::ControlKind::PushButton, "OK", 178, 7, 50, 16, wizard::CS_DEFAULT},
};

// The host size follows from the frame and buttons: 7 + 336 + 7 = 350 wide, and buttons at 286, 14
// high, plus a 7 margin give 307 tall. The separator at 278 lies between the frame's bottom at 273
// and the buttons. Next and Finish take the same place and size.
constexpr wizard::DialogTemplate kHostTemplate{
    IDD_PLUSRUN_DIALOG, 350, 307, kFont, kFontPoints, "Oracle Database Creation Wizard",
    kHostControls};
// Page templates carry no caption; only the host's title bar shows one.
constexpr wizard::DialogTemplate kLoginTemplate{IDD_PROPPAGE_LOGIN, 336, 266,           kFont,
                                                kFontPoints,        "",  kLoginControls};
constexpr wizard::DialogTemplate kScriptsTemplate{
    IDD_PROPPAGE_SCRIPTS, 336, 266, kFont, kFontPoints, "", kScriptsControls};
constexpr wizard::DialogTemplate kDiagnosticTemplate{
    IDD_PROPPAGE_DIAGNOSTIC, 336, 266, kFont, kFontPoints, "", kDiagnosticControls};
constexpr wizard::DialogTemplate kAboutTemplate{
    IDD_ABOUTBOX, 235, 55, kFont, kFontPoints, "About plusrun", kAboutControls};

} // namespace

void AddPlusrunTemplates() {
    wizard::AddDialogTemplate(kHostTemplate);
    wizard::AddDialogTemplate(kLoginTemplate);
    wizard::AddDialogTemplate(kScriptsTemplate);
    wizard::AddDialogTemplate(kDiagnosticTemplate);
    wizard::AddDialogTemplate(kAboutTemplate);
}

} // namespace plusrun
