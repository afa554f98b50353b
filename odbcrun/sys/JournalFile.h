#pragma once

#include "odbcrun/core/JournalFormat.h"
#include "odbcrun/core/JournalStore.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// The journal file of a run, `<list>.journal`. Each record is handed to the system as soon
// as it is made, so a killed process loses none; it reaches the disk (fsync) when the run
// ends, not after every batch.
class CJournalFile : public odbcrun::JournalSink {
public:
    // The journal of the list file at listPath.
    static std::u16string PathFor(const std::u16string& listPath);
    // The journal's bytes; false when there is none or it can't be read.
    static bool Read(const std::u16string& path, std::string& text);
    // A script's size in bytes and modification time in nanoseconds since 1970.
    static bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time);

    // Starts a new journal at path, replacing any, with its header. False, with the
    // system's reason in error, when it can't be written.
    bool Create(const std::u16string& path, const JournalHeader& header, std::string& error);
    // Opens the journal at path to go on with it.
    bool Append(const std::u16string& path, std::string& error);
    // Records how the run ended ("completed", "stopped"...) and puts the journal on disk.
    // False when a record could not be written during the run or now.
    bool End(std::string_view word) override;

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override;
    void BatchStarting(int, uint64_t, uint64_t) override {}
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override;
    void EntryFinished(int entry) override;

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool Open(const std::u16string& path, const char* mode, std::string& error);
    void Write(const std::string& line);

    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_bFailed = false;
    std::string m_strEntry; // the entry in progress, as bytes
    uint64_t m_nScriptSize = 0;
    int64_t m_nScriptTime = 0;
};

// Journals as files beside their lists.
class FileJournalStore : public JournalStore {
public:
    bool Read(const std::u16string& path, std::string& text) override {
        return CJournalFile::Read(path, text);
    }
    bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time) override {
        return CJournalFile::Stamp(path, size, time);
    }
    std::unique_ptr<JournalSink> Create(const std::u16string& path, const JournalHeader& header,
                                        std::string& error) override;
    std::unique_ptr<JournalSink> Append(const std::u16string& path, std::string& error) override;
};

} // namespace odbcrun
