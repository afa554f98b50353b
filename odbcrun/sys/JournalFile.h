#pragma once

#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/JournalStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace odbcrun {

// The journal file of a run, `<list>.journal`. The run holds a lock on it from its start to
// its end, so that no two runs load one list at once. Each record is handed to the system
// as soon as it is made, whole or not at all (a short write is cut back), so a killed
// process loses none and a full disk leaves no part of one; it reaches the disk (fsync)
// when the run ends, not after every batch. After a record that could not be written, none
// is written: a later one would skip it.
class CJournalFile : public odbcrun::JournalSink {
public:
    CJournalFile() = default;
    ~CJournalFile() override;
    CJournalFile(const CJournalFile&) = delete;
    CJournalFile& operator=(const CJournalFile&) = delete;

    // The journal of the list file at listPath.
    static std::u16string PathFor(const std::u16string& listPath);
    // Why path can't hold a journal though something is there; empty when it can.
    static std::string NotRegular(const std::u16string& path);
    // Which other run holds the journal at path; empty when none does.
    static std::string HeldElsewhere(const std::u16string& path);
    // The journal's bytes; false when there is none or it can't be read.
    static bool Read(const std::u16string& path, std::string& text);
    // A script's size in bytes and modification time in nanoseconds since 1970.
    static bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time);
    // A script's stamp and the hash of its bytes; false when it is no regular file or
    // can't be read.
    static bool Content(const std::u16string& path, EntryContent& content);

    // Starts a new journal at path, replacing any, with its header. False, with the
    // system's reason in error, when it can't be written or another run holds it.
    bool Create(const std::u16string& path, const JournalHeader& header, std::string& error);
    // Opens the journal at path to go on with it.
    bool Append(const std::u16string& path, std::string& error);
    // Records how the run ended ("completed", "stopped"...) and puts the journal on disk.
    // False when a record could not be written during the run or now.
    bool End(std::string_view word) override;

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override;
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override;
    void BatchInDoubt(int entry, uint64_t batch, uint64_t offset) override;
    void EntryFinished(int entry, const ScriptContent* content) override;
    void EntryMissed(int entry, const std::u16string& entryText, std::string_view word) override;
    std::string WriteFailure() const override { return m_strFailure; }

private:
    static std::string Named(const std::u16string& path);
    // Opens and locks the journal at path for writing; false with error set when it can't.
    bool Open(const std::u16string& path, std::string& error);
    // Closes the journal after a failure to get it ready; always false.
    bool Refuse(const std::u16string& path, const std::string& reason, std::string& error);
    void Close();
    // The system's part, one file per platform; each returns the system's reason or "".
    // OpenLocked opens a journal known not to be anything but a regular file, and locks it.
    bool OpenLocked(const std::u16string& path, std::string& error);
    static void CloseDescriptor(int fd);
    std::string TruncateAll();
    std::string SeekEnd();
    std::string Sync();
    void Write(const std::string& line);

    int m_fd = -1; // a C runtime descriptor on every platform
    std::string m_strFailure;
    // The entries in progress (several when entries load at the same time): each as
    // bytes, and its script's size and time when it was opened.
    struct Started {
        std::string m_strEntry;
        uint64_t m_nScriptSize = 0;
        int64_t m_nScriptTime = 0;
    };
    std::map<int, Started> m_started;
};

// Journals as files beside their lists.
class FileJournalStore : public JournalStore {
public:
    std::string NotRegular(const std::u16string& path) override {
        return CJournalFile::NotRegular(path);
    }
    std::string HeldElsewhere(const std::u16string& path) override {
        return CJournalFile::HeldElsewhere(path);
    }
    bool Read(const std::u16string& path, std::string& text) override {
        return CJournalFile::Read(path, text);
    }
    bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time) override {
        return CJournalFile::Stamp(path, size, time);
    }
    bool Content(const std::u16string& path, EntryContent& content) override {
        return CJournalFile::Content(path, content);
    }
    std::unique_ptr<JournalSink> Create(const std::u16string& path, const JournalHeader& header,
                                        std::string& error) override;
    std::unique_ptr<JournalSink> Append(const std::u16string& path, std::string& error) override;
};

} // namespace odbcrun
