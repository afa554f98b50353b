#pragma once

#include "odbcrun/core/errorlog/RerunStore.h"

namespace odbcrun {

// A rerun's log and files on the file system, named by their native bytes.
class FileRerunStore : public RerunStore {
public:
    common::FileKind Kind(const std::string& path) override;
    std::string RealPath(const std::string& path) override;
    std::unique_ptr<std::istream> Open(const std::string& path) override;
    NewRerunFile Create(const std::string& path, bool onlyNew) override;
    std::string Rename(const std::string& from, const std::string& to) override;
    void Remove(const std::string& path) override;
    void CopyPermissions(const std::string& from, const std::string& to) override;
};

} // namespace odbcrun
