#pragma once

#include "wizard/FileDialogService.h"

#include <deque>
#include <vector>

using namespace wizard;

// File dialogs for tests: records every dialog and answers from a script (a path, or
// nothing for Cancel). A dialog with no scripted answer left is cancelled. While it lives
// it is the service in use.
class ScriptedFileDialogs : public FileDialogService {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;

    void Choose(const QString& path);
    void Cancel();

    const std::vector<FileDialogSpec>& Dialogs() const { return m_dialogs; }

    std::optional<QString> Run(const FileDialogSpec& dialog) override;

private:
    std::deque<std::optional<QString>> m_script;
    std::vector<FileDialogSpec> m_dialogs;
};
