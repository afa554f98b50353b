/*
 * Registers itself as the file dialog service on construction and unregisters on destruction. Run
 * records every dialog spec, then hands out the scripted answers front first.
 */
#include "tests/support/gui/ScriptedFileDialogs.h"

using namespace wizard;

ScriptedFileDialogs::ScriptedFileDialogs() {
    SetFileDialogService(this);
}

ScriptedFileDialogs::~ScriptedFileDialogs() {
    SetFileDialogService(nullptr);
}

void ScriptedFileDialogs::Choose(const QString& path) {
    m_script.emplace_back(path);
}

void ScriptedFileDialogs::Cancel() {
    m_script.emplace_back(std::nullopt);
}

std::optional<QString> ScriptedFileDialogs::Run(const FileDialogSpec& dialog) {
    m_dialogs.push_back(dialog);
    if (m_script.empty())
        return std::nullopt;
    // A Cancel entry is used up and gives no path; an empty script gives none too and uses up
    // nothing.
    if (!m_script.front()) {
        m_script.pop_front();
        return std::nullopt;
    }
    const QString path = *m_script.front();
    m_script.pop_front();
    return path;
}
