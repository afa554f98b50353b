/*
 * Resolves names written with Windows separators and letter case against a FolderReader.
 * FindIgnoringCase walks the name one part at a time, asking Exists for the exact part and, when
 * it is missing, taking the first case-insensitive match among the folder's sorted Names.
 * DiskFolders answers both questions from the disk, with Windows held to the exact case so it
 * resolves as other platforms do. Once a part exists neither exactly nor by a match, the rest is
 * appended as written without further reads.
 */
#include "plusrun/core/FolderLookup.h"

#include "common/core/NativeFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plusrun {

namespace {

char FoldCase(char c) {
    // Only ASCII letters fold; other bytes, UTF-8 included, must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// The names of the folder, in sorted order, that match part.
std::vector<std::string> MatchIgnoringCase(const std::string& strFolder, std::string_view part,
                                           const FolderReader& folders) {
    std::vector<std::string> names = folders.Names(strFolder);
    // Sorting makes the first match the same whatever order the directory lists its entries in.
    std::sort(names.begin(), names.end());
    std::vector<std::string> matches;
    for (const std::string& name : names) {
        if (EqualIgnoringCase(name, part))
            matches.push_back(name);
    }
    return matches;
}

} // namespace

bool DiskFolders::Exists(const std::string& strPath) const {
    const std::filesystem::path path = common::NativeFilePath(strPath);
    std::error_code error;
    // A check that fails with an error counts as not existing.
    if (!std::filesystem::exists(path, error))
        return false;
#ifdef _WIN32
    // Windows finds a name in any letter case; the lookup asks for this one exactly, so that
    // a name written in another case resolves to the name on disk, as it does elsewhere.
    const std::filesystem::path name = path.filename();
    // These have no entry of their own to compare against, so existence alone decides.
    if (name.empty() || name == "." || name == "..")
        return true;
    // A path with no folder part is looked up in the current folder.
    std::filesystem::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(),
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // native() compares the stored characters one by one, so a name in another letter case
        // doesn't match.
        if (it->path().filename().native() == name.native())
            return true;
    }
    return false;
#else
    return true;
#endif
}

std::vector<std::string> DiskFolders::Names(const std::string& strFolder) const {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(
        strFolder.empty() ? std::filesystem::path(".") : common::NativeFilePath(strFolder), error);
    // A folder that can't be opened, or fails partway, yields the names read so far, possibly
    // none.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        names.push_back(common::NativeFileName(it->path().filename()));
    return names;
}

std::string FindIgnoringCase(const std::string& strFolder, std::string_view name,
                             const FolderReader& folders, CaseClashes* pClashes) {
    std::string path = strFolder;
    // bFound turns false at the first part that matches nothing; every later part is then appended
    // without reading a folder.
    bool bFound = true;
    for (bool bFirst = true;; bFirst = false) {
        const std::size_t end = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, end);
        if (!bFirst)
            path += '/';
        std::string match;
        // Empty parts (from doubled separators), "." and ".." are kept as written and never
        // matched.
        if (bFound && !part.empty() && part != "." && part != ".." &&
            !folders.Exists(path + std::string(part))) {
            const std::vector<std::string> matches = MatchIgnoringCase(path, part, folders);
            if (!matches.empty())
                match = matches.front();
            // Several case variants are reported as one group, but the first is still used, so the
            // path stays usable.
            if (matches.size() > 1 && pClashes) {
                std::vector<std::string>& clash = pClashes->emplace_back();
                for (const std::string& same : matches)
                    clash.push_back(path + same);
            }
        }
        if (match.empty()) {
            path += part;
            // Without a match the part is kept as written, and bFound records whether that exact
            // path exists, for the next part.
            bFound = bFound && folders.Exists(path);
        } else {
            path += match;
        }
        if (end == std::string_view::npos)
            return path;
        name.remove_prefix(end + 1);
    }
}

} // namespace plusrun
