#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plusrun {

// What the lookup of names written on Windows reads of the file system.
class FolderReader {
public:
    virtual ~FolderReader() = default;
    virtual bool Exists(const std::string& strPath) const = 0;
    // The names of a folder's entries; none when it can't be read. An empty folder path is
    // the current folder.
    virtual std::vector<std::string> Names(const std::string& strFolder) const = 0;
};

// The disk.
class DiskFolders : public FolderReader {
public:
    bool Exists(const std::string& strPath) const override;
    std::vector<std::string> Names(const std::string& strFolder) const override;
};

// Names that differ only in letter case, each group the full paths of one folder's matches.
using CaseClashes = std::vector<std::vector<std::string>>;

// The path of a name taken from a batch file, below strFolder (a prefix that ends with a
// separator, or empty). The recovery product writes its folders on Windows and users copy
// them as they are, so '\' separates folders like '/', and a part of the name that doesn't
// exist exactly is looked up without regard to letter case: the exact name wins, otherwise
// the first match in sorted order. From the first part that nothing matches on, the name
// stays as written (with '/' between its parts), so a missing file is still named.
// When a part matches several names that differ only in letter case and none exactly, the
// choice would be a guess: their paths go to pClashes when given, as one group.
std::string FindIgnoringCase(const std::string& strFolder, std::string_view name,
                             const FolderReader& folders, CaseClashes* pClashes = nullptr);

} // namespace plusrun
