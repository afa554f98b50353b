#pragma once

#include "common/core/FileKind.h"

#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace odbcrun {

class RerunFile;

// A file made by RerunStore::Create, or why there is none.
struct NewRerunFile {
    std::unique_ptr<RerunFile> m_file;
    bool m_bTaken = false; // made only new, and something stands at its name
    std::string m_strReason;
};

// A file a rerun writes, its bytes as they come. After a write that failed, none is made.
class RerunFile {
public:
    virtual ~RerunFile() = default;
    // False when the bytes could not be written whole.
    virtual bool Write(std::string_view bytes) = 0;
    // Puts the file on disk; false when this or a write before it failed.
    virtual bool Close() = 0;
    // The system's reason for the first failure; empty while there was none.
    virtual std::string Failure() const = 0;
};

// Where a rerun finds the log and keeps its files: the file system in the program, memory
// in tests. Paths are the bytes of native names.
class RerunStore {
public:
    virtual ~RerunStore() = default;

    // What stands at path, links followed.
    virtual common::FileKind Kind(const std::string& path) = 0;
    // The path of what path names, every link followed; empty when it can't be had.
    virtual std::string RealPath(const std::string& path) = 0;
    // The file's bytes; null when it can't be opened.
    virtual std::unique_ptr<std::istream> Open(const std::string& path) = 0;
    // A new file at path, replacing what stands there; with onlyNew, made only where
    // nothing stands, so that nothing is ever replaced.
    virtual NewRerunFile Create(const std::string& path, bool onlyNew) = 0;
    // Renames from to to, replacing the file there; the reason when it failed, else empty.
    virtual std::string Rename(const std::string& from, const std::string& to) = 0;
    virtual void Remove(const std::string& path) = 0;
    // Gives the file at to the permissions of the file at from, as far as it can.
    virtual void CopyPermissions(const std::string& from, const std::string& to) = 0;
};

} // namespace odbcrun
