#pragma once

#include "odbcrun/core/errorlog/RerunStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace odbcrun {

// The files of the rerun of the log at target (its real path, links followed).
std::string RerunStatePath(const std::string& target);
std::string RerunNewLogPath(const std::string& target);

// What a rerun of the error log keeps beside the log (PATH.rerun) while it runs, so that a
// rerun stopped at any point and started again goes on with the same marks: its key in the
// journal table, the log it reads (size and hash: an edited log is told), where the log was
// kept before the first statement, and, once the rewritten log is being put in place,
// that log's size and hash. The file is replaced whole, never written in part.
struct RerunState {
    std::string m_strKey;
    uint64_t m_nLogSize = 0;
    uint64_t m_nLogHash = 0;
    std::string m_strBackup;
    bool m_bRewriting = false;
    uint64_t m_nNewSize = 0;
    uint64_t m_nNewHash = 0;
};

std::string FormatRerunState(const RerunState& state);
// False for a text that is no whole state.
bool ParseRerunState(std::string_view text, RerunState& state);

// Reads the state at path: 1 when there is one, 0 when there is none, -1 (with the reason
// in error) when something else stands there or it can't be read or parsed.
int ReadRerunState(RerunStore& store, const std::string& path, RerunState& state,
                   std::string& error);
// Replaces the state at path whole (a new file renamed over it); false with the reason.
bool WriteRerunState(RerunStore& store, const std::string& path, const RerunState& state,
                     std::string& error);

// Copies the log at target to the first of target.1, target.2 ... at which nothing stands,
// never replacing anything; false, with the reason in error, when no copy could be made.
bool KeepErrorLogCopy(RerunStore& store, const std::string& target, std::string& copy,
                      std::string& error);

// A fresh key for a rerun's marks: "rerun " and 16 hexadecimal digits.
std::string NewRerunKey();

} // namespace odbcrun
