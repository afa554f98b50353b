#pragma once

#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/errorlog/RerunStore.h"
#include "odbcrun/core/text/ContentHash.h"

#include <cstdint>
#include <memory>
#include <string>

namespace odbcrun {

// The log a rerun writes in place of the one it reads, a record at a time as the rerun
// keeps it: UTF-16 little-endian with its mark (none for a log without records), each
// header once before its first record. Its size and hash tell it again after a stop.
class RerunNewLog {
public:
    explicit RerunNewLog(std::unique_ptr<RerunFile> file) : m_file(std::move(file)) {}

    // False when the record could not be written (nor will any after it).
    bool Keep(const ErrorLogRecord& record);
    // Puts the log on disk; false when any write failed.
    bool Close() { return m_file->Close(); }
    std::string Failure() const { return m_file->Failure(); }
    uint64_t Size() const { return m_nSize; }
    uint64_t Hash() const { return m_hash.Value(); }

private:
    std::unique_ptr<RerunFile> m_file;
    uint64_t m_nSize = 0;
    ContentHash m_hash;
    ErrorLogTextWriter m_text;
};

} // namespace odbcrun
