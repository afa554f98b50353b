/*
 * Holds the dialog templates behind the test wizard. The host has a hidden frame that marks where
 * pages go, plus Cancel, Back, Next and Finish buttons; the page has a labelled edit and a small
 * button. AddTestTemplates registers both, and TestHost calls it in its constructor so the
 * templates exist before CreateFromTemplate.
 */
#include "tests/wizard/TestWizard.h"

namespace {

constexpr ControlSpec kHostControls[] = {
    {IDC_WIZ_FRAME, ControlKind::Frame, "", 10, 7, 200, 120, CS_HIDDEN},
    {IDC_WIZ_BACK, ControlKind::PushButton, "< Back", 50, 135, 50, 14},
    {IDC_WIZ_NEXT, ControlKind::PushButton, "Next >", 104, 135, 50, 14},
    {IDC_WIZ_FINISH, ControlKind::PushButton, "Finish", 158, 135, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 7, 135, 40, 14},
};

constexpr ControlSpec kPageControls[] = {
    {IDC_STATIC, ControlKind::Label, "&Name :", 7, 9, 40, 8, CS_RIGHT},
    {IDC_TEST_EDIT, ControlKind::Edit, "", 50, 7, 100, 14},
    {IDC_TEST_BUTTON, ControlKind::PushButton, "...", 155, 7, 20, 14},
};

constexpr DialogTemplate kHostTemplate{IDD_TEST_HOST, 220,          156, "Arial", 8,
                                       "Test Wizard", kHostControls};
constexpr DialogTemplate kPageTemplate{IDD_TEST_PAGE, 200, 120, "Arial", 8, "", kPageControls};

} // namespace

void AddTestTemplates() {
    AddDialogTemplate(kHostTemplate);
    AddDialogTemplate(kPageTemplate);
}
