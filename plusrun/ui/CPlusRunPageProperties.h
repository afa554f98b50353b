#pragma once

#include "wizard/WizardPage.h"

#include <string>
#include <vector>

namespace plusrun {

// The script list page: reads the master batch file into the script list when it is
// created, and shows each script with its size. A load that takes up an earlier one marks
// the scripts it skips; the rows are not refreshed otherwise.
class CPlusRunPageProperties : public wizard::WizardPage {
    Q_OBJECT
public:
    CPlusRunPageProperties(unsigned templateId, QWidget* host, const std::string& strScriptDir,
                           std::vector<std::string>& scripts);

    // The batch files COMMIT_ALL.bat calls that could not be read: their scripts are not in
    // the list.
    const std::vector<std::string>& Unopened() const { return m_unopened; }
    // The scripts before nFirst will be skipped: their rows say so, greyed.
    void MarkSkipped(std::size_t nFirst);

protected:
    bool OnInitDialog() override;

private:
    const std::string& m_strScriptDir;
    std::vector<std::string>& m_scripts;
    std::vector<std::string> m_unopened;
};

} // namespace plusrun
