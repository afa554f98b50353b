#pragma once

#include "tests/support/ScratchFolder.h"

#include <string>
#include <utility>
#include <vector>

// Scripts folders as the recovery product writes them, in a scratch folder.

// plusrun's: COMMIT_ALL.bat in the folder `sub` (empty for the scratch folder itself)
// calls part1.bat, which runs one script sN.sql per text, in order, through SQL*Plus.
inline void WriteCommitAllFolder(const ScratchFolder& folder, const std::string& sub,
                                 const std::vector<std::string>& scripts) {
    const std::string at = sub.empty() ? "" : sub + "/";
    std::string called;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const std::string name = "s" + std::to_string(i + 1) + ".sql";
        folder.Write(at + name, scripts[i]);
        called += "sqlplus %1/%2@%3 %4 @" + name + "\r\n";
    }
    folder.Write(at + "COMMIT_ALL.bat", "@echo off\r\ncall part1.bat %1 %2 %3 %4\r\n");
    folder.Write(at + "part1.bat", called);
}

// odbcrun's: the list file scripts.txt naming each script on a line of its own, in order,
// and the scripts (name, text). Returns the list file's full path.
inline std::string
WriteScriptList(const ScratchFolder& folder,
                const std::vector<std::pair<std::string, std::string>>& scripts) {
    std::string list;
    for (const auto& [name, text] : scripts) {
        folder.Write(name, text);
        list += name + "\n";
    }
    return folder.Write("scripts.txt", list);
}
