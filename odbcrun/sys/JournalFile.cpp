/*
 * Keeps a run's journal as a locked file and answers questions about journals and scripts on disk.
 * Open starts every writing session: it closes any earlier descriptor, refuses anything other than
 * a regular file or a folder, then hands over to the platform's OpenLocked. Create and Append
 * build on Open. Every record goes through Write, which stops for good once m_strFailure is set,
 * so End and WriteFailure report the first failed record. m_started carries each entry's text and
 * script stamp from EntryStarted to the batch and entry lines that follow it.
 */
#include "odbcrun/sys/JournalFile.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace odbcrun {

CJournalFile::~CJournalFile() {
    Close();
}

std::string CJournalFile::Named(const std::u16string& path) {
    return ToUtf8(DisplayName(path));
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
    // An empty reason passes on as it is, so Open goes on to open the path.
    const std::string reason = common::NotRegularFileReason(kind);
    return reason.empty() ? reason : Named(path) + " " + reason;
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
    // Reading to the end sets eof and fail but not bad, so only a real read error makes this
    // false.
    return !in.bad();
}

bool CJournalFile::Content(const std::u16string& path, EntryContent& content) {
    // A FIFO would block the open, a device would never end.
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular ||
        !Stamp(path, content.m_nSize, content.m_nTime)) {
        return false;
    }
    std::ifstream in(common::NativeFilePath(NativePath(path)), std::ios::binary);
    if (!in) {
        return false;
    }
    ScriptContent bytes;
    std::vector<char> buffer(64 * 1024);
    // A last short read fails but leaves gcount above 0, so its bytes are fed too: a 150 KiB file
    // feeds 64, 64 and 22 KiB, and the next read, with gcount 0, ends the loop.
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
    // Lets go of any journal held from before, and its lock, so one object never holds two.
    Close();
    const std::string notRegular = NotRegular(path);
    if (!notRegular.empty()) {
        error = "cannot write the journal: " + notRegular;
        return false;
    }
    // OpenLocked may leave the descriptor open when it fails; Close lets it and its lock go.
    if (!OpenLocked(path, error)) {
        Close();
        return false;
    }
    // A new session starts with no failure, so Write writes again.
    m_strFailure.clear();
    return true;
}

bool CJournalFile::Refuse(const std::u16string& path, const std::string& reason,
                          std::string& error) {
    error = "cannot write the journal " + Named(path) + ": " + reason;
    Close();
    return false;
}

void CJournalFile::Close() {
    if (m_fd >= 0) {
        // Closing lets the lock go.
        CloseDescriptor(std::exchange(m_fd, -1));
    }
}

bool CJournalFile::Create(const std::u16string& path, const JournalHeader& header,
                          std::string& error) {
    if (!Open(path, error)) {
        return false;
    }
    // The file is emptied only once the lock is held, so another run's journal is never cut.
    if (const std::string reason = TruncateAll(); !reason.empty()) {
        return Refuse(path, reason, error);
    }
    Write(JournalHeaderText(header));
    // Refuse always returns false, so this is true only when the header was written whole.
    return m_strFailure.empty() || Refuse(path, m_strFailure, error);
}

bool CJournalFile::Append(const std::u16string& path, std::string& error) {
    if (!Open(path, error)) {
        return false;
    }
    const std::string reason = SeekEnd();
    return reason.empty() || Refuse(path, reason, error);
}

bool CJournalFile::End(std::string_view word) {
    if (m_fd < 0) {
        return false;
    }
    Write(JournalEndLine(word));
    // A journal whose records already failed is not synced; it is closed either way, and then
    // reported false.
    if (m_strFailure.empty()) {
        m_strFailure = Sync();
    }
    Close();
    return m_strFailure.empty();
}

void CJournalFile::EntryStarted(int entry, const std::u16string& entryText,
                                const std::u16string& path) {
    Started& started = m_started[entry];
    // Replaces any earlier record of the entry; a script that can't be stamped keeps size and time
    // 0.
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
    // Copied rather than referenced, because erase destroys the map's element.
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
