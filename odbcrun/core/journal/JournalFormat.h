#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace odbcrun {

// The journal of a load, `<list>.journal` beside the list file: a text a person can read,
// one record a line, appended as the run goes.
//
//   odbcrun journal 2
//   run 5f0c2a9e41d87b36
//   list /data/recovery/scripts.txt
//   server sqlhost
//   database recovery
//   batch 1 3 5120 1048576 1765000000123456789 02_orders.sql
//   entry 1 02_orders.sql
//   end stopped
//
// The run id names the run: a journal table's records carry it, so records of another
// run never count. "batch E N OFFSET SIZE MTIME ENTRY": batch N (counted from 1) of entry E
// (counted from 0) was committed; OFFSET is where the batch ended in the script's text (code units
// after any byte-order mark), SIZE and MTIME the script's size in bytes and modification time
// (nanoseconds since 1970) when it was opened. "doubt E N OFFSET SIZE MTIME ENTRY": the
// commit of that batch was sent and never answered (the connection was lost): it may or may
// not be committed. "entry E ENTRY": the entry ran to its end; a script's entry record has
// a line "content E SIZE MTIME HASH" before it, written with it in one piece: what the script
// held (HASH 16 hex digits) when it was read for the load. Older journals have none: their
// entries count by name alone. "missed E WORD ENTRY": the
// entry did not load (not-found, not-regular, invalid, failed); a resumed run tries it again.
// "end WORD": the run ended (completed, stopped, connection-lost, stopped-by-error); a
// resumed run appends to the journal it resumes. Names are the bytes of the list file; a
// line without its line feed (a write cut short by a kill) is ignored.

struct JournalHeader {
    std::string m_strRun;  // letters and digits
    std::string m_strList; // bytes as the file system takes them
    std::string m_strServer;
    std::string m_strDatabase;
};

// Where a run got to: entries before m_nEntry are loaded, and of entry m_nEntry the first
// m_nBatches batches, the last ending at m_nOffset.
struct JournalPosition {
    int m_nEntry = 0;
    uint64_t m_nBatches = 0;
    uint64_t m_nOffset = 0;
    uint64_t m_nScriptSize = 0;
    int64_t m_nScriptTime = 0;
    std::string m_strEntry; // the entry the last batch record names

    // Later in the run than other.
    bool After(const JournalPosition& other) const {
        return m_nEntry != other.m_nEntry ? m_nEntry > other.m_nEntry
                                          : m_nBatches > other.m_nBatches;
    }
};

// What a loaded script was: its size in bytes, modification time and a hash of its bytes.
struct EntryContent {
    uint64_t m_nSize = 0;
    int64_t m_nTime = 0;
    uint64_t m_nHash = 0;
    bool operator==(const EntryContent&) const = default;
};

struct JournalState {
    JournalHeader m_header;
    JournalPosition m_position;
    bool m_bHasBatch = false; // m_position's entry has batch records and sizes to check
    bool m_bFinished = false; // the last record is "end completed"
    std::string m_strEnd;     // the word of the last "end" record, if it is the last record
    bool m_bInDoubt = false;  // the last batch or entry record is a "doubt" record,
    JournalPosition m_doubt;  // of this batch
    // Entries whose last record is "missed", and the name each "entry" record gave the
    // entries that loaded.
    std::set<int> m_missed;
    std::map<int, std::string> m_loaded;
    // What the loaded entries whose record tells it held.
    std::map<int, EntryContent> m_content;
    // Entries whose last record is a batch record, at that batch (several when entries
    // loaded at the same time), and the names "missed" records gave.
    std::map<int, JournalPosition> m_open;
    std::map<int, std::string> m_missedNames;
    // Set by SettleInterleaved: entries after m_position's that loaded whole, and those
    // of which some batches are committed, at their last.
    std::set<int> m_loadedAhead;
    std::map<int, JournalPosition> m_openAhead;
};

// Entries loaded at the same time leave records of entries after the first one not loaded
// (the first entry neither loaded nor missed). When there are such records, m_position
// becomes that entry (at its last batch, when it has one) and the entries after it go to
// m_loadedAhead and m_openAhead; a journal of one entry after another stays as it is read.
void SettleInterleaved(JournalState& state);

std::string JournalHeaderText(const JournalHeader& header);
// A run id as a journal and a journal table may hold it: 1 to 32 lower-case letters and
// digits, so it goes into a statement as it is.
bool IsRunId(std::string_view id);
// A new run id: 16 hex digits, from seed (any bits that differ from run to run).
std::string NewRunId(uint64_t seed);
std::string JournalBatchLine(int entry, uint64_t batch, uint64_t offset, uint64_t scriptSize,
                             int64_t scriptTime, std::string_view entryName);
std::string JournalDoubtLine(int entry, uint64_t batch, uint64_t offset, uint64_t scriptSize,
                             int64_t scriptTime, std::string_view entryName);
// content: what the entry's script held; null for a data file, which the server reads.
std::string JournalEntryLine(int entry, std::string_view entryName,
                             const EntryContent* content = nullptr);
std::string JournalMissedLine(int entry, std::string_view word, std::string_view entryName);
std::string JournalEndLine(std::string_view word);

// Reads a journal's text. False, with a reason in error, when it is not a journal (its
// first line or its header is wrong, or a record can't be read).
bool ParseJournal(std::string_view text, JournalState& state, std::string& error);

} // namespace odbcrun
