#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list file and its folder, as the application object holds them.
struct ScriptList {
    std::u16string m_strListFile;             // path of the list file found at start-up
    std::u16string m_strScriptDir;            // its folder with the trailing separator, or empty
    std::vector<std::u16string> m_arrScripts; // the entries in file order, unchanged
};

// Reads the list file at path into list (or takes a path ending in "sql" as the single
// entry). A list file that can't be opened leaves the entries empty.
void LoadScriptList(ScriptList& list, const std::u16string& path);

// An entry longer than two characters whose second character is ':', or one that starts
// with '/', is used as it stands.
bool IsFullPathEntry(std::u16string_view entry);

// Its last three characters are "bcp" in any letter case.
bool IsDataFile(std::u16string_view entryOrPath);

// The path an entry names: the entry itself when full, else the folder followed by it.
std::u16string ResolveEntryPath(const ScriptList& list, const std::u16string& entry);

// The name this platform's file calls take: '\' and '/' both separate folders; UTF-8, with
// the bytes FromNativeBytes kept given back as they were.
std::string NativePath(std::u16string_view path);

// path made full against folder: a full path (starting at the root or with a drive
// letter) as it is, any other path after folder and a separator. Leading "./" parts are
// dropped; nothing else is resolved, so a symbolic link or ".." stays as the user wrote it.
std::u16string AbsolutePath(std::u16string_view path, std::u16string_view folder);

// The process's current folder, its name's bytes kept as FromNativeBytes keeps them.
std::u16string CurrentFolder();
