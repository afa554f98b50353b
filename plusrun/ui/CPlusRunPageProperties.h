#pragma once

#include "wizard/WizardPage.h"

#include <string>
#include <vector>

namespace plusrun {

// The script list page: reads the master batch file into the script list when it is
// created, and shows each script with its size. Its rows are not refreshed afterwards.
class CPlusRunPageProperties : public wizard::WizardPage {
    Q_OBJECT
public:
    CPlusRunPageProperties(unsigned templateId, QWidget* host, const std::string& strScriptDir,
                           std::vector<std::string>& scripts);

protected:
    bool OnInitDialog() override;

private:
    const std::string& m_strScriptDir;
    std::vector<std::string>& m_scripts;
};

} // namespace plusrun
