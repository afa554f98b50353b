#include "odbcrun/sys/JournalFile.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TextCodec.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <io.h>
#include <iterator>

namespace odbcrun {

std::u16string CJournalFile::PathFor(const std::u16string& listPath) {
    return odbcrun::JournalPathFor(listPath);
}

bool CJournalFile::Read(const std::u16string& path, std::string& text) {
    // A folder opens as a stream whose first read throws; a FIFO would block the open.
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular) {
        return false;
    }
    std::ifstream in(common::NativeFilePath(NativePath(path)), std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool CJournalFile::Stamp(const std::u16string& path, uint64_t& size, int64_t& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(common::NativeFilePath(NativePath(path)).c_str(),
                              GetFileExInfoStandard, &data)) {
        return false;
    }
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // 100-nanosecond ticks since 1601; 1970 is 11644473600 seconds later.
    const int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             data.ftLastWriteTime.dwLowDateTime);
    time = (ticks - 116444736000000000LL) * 100;
    return true;
}

bool CJournalFile::Open(const std::u16string& path, const char* mode, std::string& error) {
    errno = 0;
    m_file.reset(common::OpenNativeFile(NativePath(path), mode));
    if (!m_file) {
        error =
            "cannot write the journal " + ToUtf8(DisplayName(path)) + ": " + std::strerror(errno);
        return false;
    }
    m_bFailed = false;
    return true;
}

bool CJournalFile::Create(const std::u16string& path, const JournalHeader& header,
                          std::string& error) {
    if (!Open(path, "wb", error)) {
        return false;
    }
    Write(JournalHeaderText(header));
    if (m_bFailed) {
        error = "cannot write the journal " + ToUtf8(DisplayName(path));
        m_file.reset();
        return false;
    }
    return true;
}

bool CJournalFile::Append(const std::u16string& path, std::string& error) {
    return Open(path, "ab", error);
}

void CJournalFile::Write(const std::string& line) {
    if (!m_file) {
        return;
    }
    // One write per record: a kill can cut at most the last line short, which a reader
    // ignores.
    if (std::fwrite(line.data(), 1, line.size(), m_file.get()) != line.size() ||
        std::fflush(m_file.get()) != 0) {
        m_bFailed = true;
    }
}

bool CJournalFile::End(std::string_view word) {
    if (!m_file) {
        return false;
    }
    Write(JournalEndLine(word));
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_file.get())));
    if (!FlushFileBuffers(handle)) {
        m_bFailed = true;
    }
    if (std::fclose(m_file.release()) != 0) {
        m_bFailed = true;
    }
    return !m_bFailed;
}

void CJournalFile::EntryStarted(int, const std::u16string& entryText, const std::u16string& path) {
    m_strEntry = ToNativeBytes(entryText);
    m_nScriptSize = 0;
    m_nScriptTime = 0;
    Stamp(path, m_nScriptSize, m_nScriptTime);
}

void CJournalFile::BatchCommitted(int entry, uint64_t batch, uint64_t offset) {
    Write(JournalBatchLine(entry, batch, offset, m_nScriptSize, m_nScriptTime, m_strEntry));
}

void CJournalFile::EntryFinished(int entry) {
    Write(JournalEntryLine(entry, m_strEntry));
}

} // namespace odbcrun
