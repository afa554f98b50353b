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

// The path of a name taken from a batch file, below strFolder (a prefix that ends with a
// separator, or empty). The recovery product writes its folders on Windows and users copy
// them as they are, so '\' separates folders like '/', and a part of the name that doesn't
// exist exactly is looked up without regard to letter case: the exact name wins, otherwise
// the first match in sorted order. From the first part that nothing matches on, the name
// stays as written (with '/' between its parts), so a missing file is still named.
std::string FindIgnoringCase(const std::string& strFolder, std::string_view name,
                             const FolderReader& folders);

} // namespace plusrun
