/*
 * Chooses batch mode, the wizard or the no-display message from the arguments alone.
 */
#include "common/core/LaunchMode.h"

namespace common {

const char* const kNoDisplayReason = "no display: use --batch for the headless mode; see --help";
const char* const kNoWizardReason = "this build has no wizard: use --batch; see --help";

Launch ChooseLaunch(const std::vector<std::string>& args, bool bHaveDisplay) {
    for (const std::string& arg : args) {
        // Words after "--" are names even when dashed: "-- -x" leaves the choice to the display.
        if (arg == "--")
            break;
        if (arg.size() > 1 && arg[0] == '-')
            return Launch::Batch;
    }
    return bHaveDisplay ? Launch::Wizard : Launch::NoDisplay;
}

} // namespace common
