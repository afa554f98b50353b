/*
 * Does the POSIX system work for CJournalFile on a plain file descriptor. Exclusion is an fcntl
 * write lock over the whole file, taken without waiting; LockHolder reads back the process holding
 * a conflicting lock, so the error can name it. Write keeps each record whole by cutting the file
 * back to where the record began when a write fails.
 */
#include "odbcrun/sys/JournalFile.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace odbcrun {

namespace {

// Which other process holds a lock on the open file; 0 when none does.
pid_t LockHolder(int fd) {
    // An l_start and l_len of 0 ask about the whole file to its end, however it grows; F_GETLK
    // leaves l_type F_UNLCK when nothing conflicts.
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) {
        return 0;
    }
    return holder.l_pid;
}

std::string HeldText(const std::u16string& path, pid_t holder) {
    return ToUtf8(DisplayName(path)) + " is held by another run of the list (process " +
           std::to_string(holder) + "); one run at a time loads a list";
}

} // namespace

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

bool CJournalFile::Stamp(const std::u16string& path, uint64_t& size, int64_t& time) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) {
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds become one count: 2 s and 500000000 ns give 2500000000.
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool CJournalFile::OpenLocked(const std::u16string& path, std::string& error) {
    // Not truncated yet: the journal may be another run's, which the lock tells.
    m_fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0) {
        error = "cannot write the journal " + Named(path) + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot write the journal: " + Named(path) + " is not a regular file";
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK fails at once, with EACCES or EAGAIN, when another process holds a lock; m_fd stays
    // open for Open's Close.
    if (fcntl(m_fd, F_SETLK, &lock) != 0) {
        const int reason = errno;
        const pid_t holder = reason == EACCES || reason == EAGAIN ? LockHolder(m_fd) : 0;
        if (holder != 0) {
            error = HeldText(path, holder);
        } else {
            error = "cannot lock the journal " + Named(path) + ": " + std::strerror(reason);
        }
        return false;
    }
    return true;
}

void CJournalFile::CloseDescriptor(int fd) {
    close(fd);
}

std::string CJournalFile::TruncateAll() {
    // The open leaves the offset at 0, so the header that follows goes at the start.
    return ftruncate(m_fd, 0) == 0 ? std::string() : std::strerror(errno);
}

std::string CJournalFile::SeekEnd() {
    return lseek(m_fd, 0, SEEK_END) >= 0 ? std::string() : std::strerror(errno);
}

std::string CJournalFile::Sync() {
    return fsync(m_fd) == 0 ? std::string() : std::strerror(errno);
}

void CJournalFile::Write(const std::string& line) {
    if (m_fd < 0 || !m_strFailure.empty()) {
        return;
    }
    const off_t start = lseek(m_fd, 0, SEEK_CUR);
    size_t written = 0;
    // write may take only part of the line; the loop goes on from where it stopped, and retries a
    // write that a signal cut short.
    while (written < line.size()) {
        const ssize_t n = write(m_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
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

} // namespace odbcrun
