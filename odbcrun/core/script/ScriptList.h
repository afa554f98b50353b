#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// The list file and its folder, as the application object holds them.
struct ScriptList {
    std::u16string m_strListFile;             // path of the list file found at start-up
    std::u16string m_strScriptDir;            // its folder with the trailing separator, or empty
    std::vector<std::u16string> m_arrScripts; // the entries in file order, unchanged
};

// Reads the list file at path into list (or takes a path ending in "sql" as the single
// entry). A list file that can't be opened, or that is no regular file (a FIFO would block
// for ever, /dev/zero never ends), leaves the entries empty. A line longer than
// kMaxEntryBytes is kept cut to one byte more than that, so however long it is it costs no
// more, and it stays an invalid entry: it is never cut into the name of another file.
void LoadScriptList(ScriptList& list, const std::u16string& path);

// The longest list-file line that can be an entry, in bytes; no file name is that long.
constexpr size_t kMaxEntryBytes = 32 * 1024;

// Why an entry names no file: "holds a NUL byte" (a name ends at its first NUL, so it
// would name another file) or "longer than 32 KiB"; empty for an entry that can name one.
std::u16string InvalidEntryReason(std::u16string_view entry);

// The row of an invalid entry: "Invalid entry: " with the entry as it can be shown (a NUL
// as \0, a long one cut after 80 characters and "...") and the reason in parentheses.
std::u16string InvalidEntryText(std::u16string_view entry);

// An entry longer than two characters whose second character is ':', or one that starts
// with '/', is used as it stands.
bool IsFullPathEntry(std::u16string_view entry);

// Its last three characters are "bcp" in any letter case.
bool IsDataFile(std::u16string_view entryOrPath);

// The path an entry names: the entry itself when full, else the folder followed by it.
std::u16string ResolveEntryPath(const ScriptList& list, const std::u16string& entry);

} // namespace odbcrun
