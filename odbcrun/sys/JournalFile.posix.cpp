#include "odbcrun/sys/JournalFile.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace odbcrun {

namespace {

std::string Named(const std::u16string& path) {
    return ToUtf8(DisplayName(path));
}

// Which other process holds a lock on the open file; 0 when none does.
pid_t LockHolder(int fd) {
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) {
        return 0;
    }
    return holder.l_pid;
}

std::string HeldText(const std::u16string& path, pid_t holder) {
    return Named(path) + " is held by another run of the list (process " + std::to_string(holder) +
           "); one run at a time loads a list";
}

} // namespace

CJournalFile::~CJournalFile() {
    Close();
}

std::u16string CJournalFile::PathFor(const std::u16string& listPath) {
    return odbcrun::JournalPathFor(listPath);
}

std::string CJournalFile::NotRegular(const std::u16string& path) {
    // A folder is refused by its open, as a journal that can't be written.
    const common::FileKind kind = common::FileKindAt(NativePath(path));
    if (kind == common::FileKind::Folder) {
        return {};
    }
    const std::string reason = common::NotRegularFileReason(kind);
    return reason.empty() ? reason : Named(path) + " " + reason;
}

std::string CJournalFile::HeldElsewhere(const std::u16string& path) {
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular) {
        return {};
    }
    const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    const pid_t holder = LockHolder(fd);
    close(fd);
    return holder == 0 ? std::string() : HeldText(path, holder);
}

bool CJournalFile::Read(const std::u16string& path, std::string& text) {
    // A folder opens as a stream whose first read throws; a FIFO would block the open.
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular) {
        return false;
    }
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool CJournalFile::Stamp(const std::u16string& path, uint64_t& size, int64_t& time) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) {
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool CJournalFile::Content(const std::u16string& path, EntryContent& content) {
    // A FIFO would block the open, a device would never end.
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular ||
        !Stamp(path, content.m_nSize, content.m_nTime)) {
        return false;
    }
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) {
        return false;
    }
    ScriptContent bytes;
    std::vector<char> buffer(64 * 1024);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        bytes.Feed(reinterpret_cast<const unsigned char*>(buffer.data()),
                   static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        return false;
    }
    // The bytes read, not the stamp: a file still growing is not the one loaded either way.
    content.m_nSize = bytes.Size();
    content.m_nHash = bytes.Hash();
    return true;
}

bool CJournalFile::Open(const std::u16string& path, std::string& error) {
    Close();
    const std::string notRegular = NotRegular(path);
    if (!notRegular.empty()) {
        error = "cannot write the journal: " + notRegular;
        return false;
    }
    // Not truncated yet: the journal may be another run's, which the lock tells.
    m_fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0) {
        error = "cannot write the journal " + Named(path) + ": " + std::strerror(errno);
        Close();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot write the journal: " + Named(path) + " is not a regular file";
        Close();
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(m_fd, F_SETLK, &lock) != 0) {
        const int reason = errno;
        const pid_t holder = reason == EACCES || reason == EAGAIN ? LockHolder(m_fd) : 0;
        if (holder != 0) {
            error = HeldText(path, holder);
        } else {
            error = "cannot lock the journal " + Named(path) + ": " + std::strerror(reason);
        }
        Close();
        return false;
    }
    m_strFailure.clear();
    return true;
}

void CJournalFile::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

bool CJournalFile::Create(const std::u16string& path, const JournalHeader& header,
                          std::string& error) {
    if (!Open(path, error)) {
        return false;
    }
    if (ftruncate(m_fd, 0) != 0) {
        error = "cannot write the journal " + Named(path) + ": " + std::strerror(errno);
        Close();
        return false;
    }
    Write(JournalHeaderText(header));
    if (!m_strFailure.empty()) {
        error = "cannot write the journal " + Named(path) + ": " + m_strFailure;
        Close();
        return false;
    }
    return true;
}

bool CJournalFile::Append(const std::u16string& path, std::string& error) {
    if (!Open(path, error)) {
        return false;
    }
    if (lseek(m_fd, 0, SEEK_END) < 0) {
        error = "cannot write the journal " + Named(path) + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

void CJournalFile::Write(const std::string& line) {
    if (m_fd < 0 || !m_strFailure.empty()) {
        return;
    }
    const off_t start = lseek(m_fd, 0, SEEK_CUR);
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write(m_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_strFailure = n < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
            // Whole or not at all: the part written goes.
            if (start >= 0 && ftruncate(m_fd, start) == 0) {
                lseek(m_fd, start, SEEK_SET);
            }
            return;
        }
        written += static_cast<size_t>(n);
    }
}

bool CJournalFile::End(std::string_view word) {
    if (m_fd < 0) {
        return false;
    }
    Write(JournalEndLine(word));
    if (m_strFailure.empty() && fsync(m_fd) != 0) {
        m_strFailure = std::strerror(errno);
    }
    Close();
    return m_strFailure.empty();
}

void CJournalFile::EntryStarted(int entry, const std::u16string& entryText,
                                const std::u16string& path) {
    Started& started = m_started[entry];
    started = Started{ToNativeBytes(entryText), 0, 0};
    Stamp(path, started.m_nScriptSize, started.m_nScriptTime);
}

void CJournalFile::BatchCommitted(int entry, uint64_t batch, uint64_t offset) {
    const Started& s = m_started[entry];
    Write(JournalBatchLine(entry, batch, offset, s.m_nScriptSize, s.m_nScriptTime, s.m_strEntry));
}

void CJournalFile::BatchInDoubt(int entry, uint64_t batch, uint64_t offset) {
    const Started& s = m_started[entry];
    Write(JournalDoubtLine(entry, batch, offset, s.m_nScriptSize, s.m_nScriptTime, s.m_strEntry));
}

void CJournalFile::EntryFinished(int entry, const ScriptContent* content) {
    const Started started = m_started[entry];
    m_started.erase(entry);
    if (!content) {
        Write(JournalEntryLine(entry, started.m_strEntry));
        return;
    }
    // The bytes the load read, and the time the script had when it was opened.
    const EntryContent loaded{content->Size(), started.m_nScriptTime, content->Hash()};
    Write(JournalEntryLine(entry, started.m_strEntry, &loaded));
}

void CJournalFile::EntryMissed(int entry, const std::u16string& entryText, std::string_view word) {
    Write(JournalMissedLine(entry, word, ToNativeBytes(entryText)));
}

} // namespace odbcrun
