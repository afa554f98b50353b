/*
 * Keeps a rerun's log and files on the native file system. Paths become native names through the
 * common NativeFile helpers. Reads go through a binary ifstream, and writes go through a C runtime
 * FILE held by NativeRerunFile. A written file keeps the errno of its first failure, so later
 * writes fail at once and Close reports that first failure. Create with onlyNew never replaces a
 * file that already exists, and tells that case apart from other failures.
 */
#include "odbcrun/sys/RerunFileStore.h"

#include "common/core/NativeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace odbcrun {

namespace {

// A file written through the C runtime; its first failure's errno is kept.
class NativeRerunFile : public RerunFile {
public:
    explicit NativeRerunFile(std::FILE* file) : m_file(file) {}
    ~NativeRerunFile() override {
        if (m_file) {
            std::fclose(m_file);
        }
    }
    NativeRerunFile(const NativeRerunFile&) = delete;
    NativeRerunFile& operator=(const NativeRerunFile&) = delete;

    bool Write(std::string_view bytes) override {
        // Once a write has failed, every later write fails without writing, so nothing is added
        // after a gap.
        if (m_nError != 0) {
            return false;
        }
        // errno is cleared first because fwrite need not set it; a short write that leaves it at 0
        // is kept as EIO.
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
            m_nError = errno != 0 ? errno : EIO;
            return false;
        }
        return true;
    }
    bool Close() override {
        if (m_file) {
            errno = 0;
            // A close failure is kept only when no write failed before it, so the reason reported
            // is the earliest one.
            if (std::fclose(m_file) != 0 && m_nError == 0) {
                m_nError = errno != 0 ? errno : EIO;
            }
            m_file = nullptr;
        }
        return m_nError == 0;
    }
    std::string Failure() const override {
        return m_nError != 0 ? std::strerror(m_nError) : std::string();
    }

private:
    std::FILE* m_file;
    int m_nError = 0;
};

} // namespace

common::FileKind FileRerunStore::Kind(const std::string& path) {
    return common::FileKindAt(path);
}

std::string FileRerunStore::RealPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(common::NativeFilePath(path), ec);
    // A path that is missing or can't be resolved gives an empty string.
    return ec ? std::string() : common::NativeFileName(real);
}

std::unique_ptr<std::istream> FileRerunStore::Open(const std::string& path) {
    auto in = std::make_unique<std::ifstream>(common::NativeFilePath(path), std::ios::binary);
    if (!*in) {
        return nullptr;
    }
    return in;
}

NewRerunFile FileRerunStore::Create(const std::string& path, bool onlyNew) {
    NewRerunFile made;
    errno = 0;
    // "x": made new or not at all, so nothing that stands there is replaced.
    std::FILE* file = common::OpenNativeFile(path, onlyNew ? "wbx" : "wb");
    if (!file) {
        // True only for an exclusive create refused with EEXIST; any other errno leaves it false.
        made.m_bTaken = onlyNew && errno == EEXIST;
        made.m_strReason = std::strerror(errno != 0 ? errno : EIO);
        return made;
    }
    made.m_file = std::make_unique<NativeRerunFile>(file);
    return made;
}

std::string FileRerunStore::Rename(const std::string& from, const std::string& to) {
    const std::error_code ec = common::RenameNativeFile(from, to);
    return ec ? ec.message() : std::string();
}

void FileRerunStore::Remove(const std::string& path) {
    common::RemoveNativeFile(path);
}

void FileRerunStore::CopyPermissions(const std::string& from, const std::string& to) {
    std::error_code ec;
    const std::filesystem::perms perms =
        std::filesystem::status(common::NativeFilePath(from), ec).permissions();
    std::filesystem::permissions(common::NativeFilePath(to), perms, ec);
}

} // namespace odbcrun
