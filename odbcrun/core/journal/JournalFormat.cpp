/*
 * Writes and reads the line-based journal text. The header writer and the record-line builders
 * produce the lines that a run appends as it goes. ParseJournal replays every whole line in order
 * into a JournalState, so each later record overrides what earlier ones said about the same entry.
 * SettleInterleaved then runs on a parsed state: when entries loaded side by side, it moves the
 * resume position back to the first unfinished entry and sets the entries after it aside.
 */
#include "odbcrun/core/journal/JournalFormat.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

namespace odbcrun {

namespace {

constexpr std::string_view kFirstLine = "odbcrun journal 2";
// The first line plus the run, list, server and database lines.
constexpr size_t kHeaderLines = 5;

// The next blank-separated field of line, which loses it and the blank after it.
std::string_view TakeField(std::string_view& line) {
    const size_t blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    // With no blank left, the whole remainder is the field and line becomes empty. Two blanks in a
    // row yield an empty field.
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return field;
}

template <typename T> bool TakeNumber(std::string_view& line, T& value) {
    const std::string_view field = TakeField(line);
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be a number: "12x" and an empty field both fail. A '-' fails for
    // unsigned targets.
    return ec == std::errc() && end == field.data() + field.size() && !field.empty();
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool IsRunId(std::string_view id) {
    return !id.empty() && id.size() <= 32 &&
           id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
}

std::string JournalHeaderText(const JournalHeader& header) {
    // Writes five lines in the order ParseJournal checks them, matching kHeaderLines. Each ends in
    // '\n' so that none is dropped as cut short.
    return std::string(kFirstLine) + "\nrun " + header.m_strRun + "\nlist " + header.m_strList +
           "\nserver " + header.m_strServer + "\ndatabase " + header.m_strDatabase + "\n";
}

std::string NewRunId(uint64_t seed) {
    // A mix (splitmix64) so that seeds close together give ids far apart.
    uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    static const char kDigits[] = "0123456789abcdef";
    std::string id(16, '0');
    // Takes z's low four bits sixteen times, filling from the right, so all 64 bits appear most
    // significant digit first. Sixteen lower-case hex digits always pass IsRunId.
    for (int i = 15; i >= 0; --i, z >>= 4) {
        id[static_cast<size_t>(i)] = kDigits[z & 15];
    }
    return id;
}

namespace {

std::string PositionLine(std::string_view kind, int entry, uint64_t batch, uint64_t offset,
                         uint64_t scriptSize, int64_t scriptTime, std::string_view entryName) {
    // Field order kind, entry, batch, offset, size, time, name. TakePosition reads it back after
    // TakeField has removed the kind.
    std::string line(kind);
    line += ' ';
    line += std::to_string(entry);
    line += ' ';
    line += std::to_string(batch);
    line += ' ';
    line += std::to_string(offset);
    line += ' ';
    line += std::to_string(scriptSize);
    line += ' ';
    line += std::to_string(scriptTime);
    line += ' ';
    line += entryName;
    line += '\n';
    return line;
}

// The fields of a batch or doubt record after its kind.
bool TakePosition(std::string_view line, JournalPosition& p) {
    // Batches count from 1, so a batch number of 0 is rejected.
    const bool read = TakeNumber(line, p.m_nEntry) && TakeNumber(line, p.m_nBatches) &&
                      TakeNumber(line, p.m_nOffset) && TakeNumber(line, p.m_nScriptSize) &&
                      TakeNumber(line, p.m_nScriptTime) && p.m_nEntry >= 0 && p.m_nBatches > 0;
    // Everything after the five numbers is the name, blanks included, since it is never split.
    p.m_strEntry = std::string(line);
    return read;
}

} // namespace

std::string JournalBatchLine(int entry, uint64_t batch, uint64_t offset, uint64_t scriptSize,
                             int64_t scriptTime, std::string_view entryName) {
    return PositionLine("batch", entry, batch, offset, scriptSize, scriptTime, entryName);
}

std::string JournalDoubtLine(int entry, uint64_t batch, uint64_t offset, uint64_t scriptSize,
                             int64_t scriptTime, std::string_view entryName) {
    return PositionLine("doubt", entry, batch, offset, scriptSize, scriptTime, entryName);
}

std::string JournalEntryLine(int entry, std::string_view entryName, const EntryContent* content) {
    std::string lines;
    if (content) {
        char hash[17];
        // Seventeen chars hold the sixteen zero-padded hex digits and the terminating null.
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(content->m_nHash));
        lines = "content " + std::to_string(entry) + " " + std::to_string(content->m_nSize) + " " +
                std::to_string(content->m_nTime) + " " + hash + "\n";
    }
    // The content line comes first in the same string, so one write carries both. ParseJournal
    // pairs them only when they are adjacent.
    return lines + "entry " + std::to_string(entry) + " " + std::string(entryName) + "\n";
}

std::string JournalMissedLine(int entry, std::string_view word, std::string_view entryName) {
    return "missed " + std::to_string(entry) + " " + std::string(word) + " " +
           std::string(entryName) + "\n";
}

std::string JournalEndLine(std::string_view word) {
    return "end " + std::string(word) + "\n";
}

bool ParseJournal(std::string_view text, JournalState& state, std::string& error) {
    // Starts from an empty state so that nothing from a previous parse survives.
    state = JournalState{};
    // Only whole lines count: the last one may have been cut short by a kill.
    std::vector<std::string_view> lines;
    // Only text ending in '\n' becomes a line. For "a\nb" the lines are just "a".
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Fewer than five whole lines, or a wrong first line, means the text is not a journal.
    if (lines.size() < kHeaderLines || lines[0] != kFirstLine) {
        error = "not an odbcrun journal";
        return false;
    }
    const std::string_view keys[] = {"run ", "list ", "server ", "database "};
    std::string* values[] = {&state.m_header.m_strRun, &state.m_header.m_strList,
                             &state.m_header.m_strServer, &state.m_header.m_strDatabase};
    // Line i+1 must start with keys[i]. What follows the key becomes the header value, possibly
    // empty.
    for (size_t i = 0; i < kHeaderLines - 1; ++i) {
        if (!StartsWith(lines[i + 1], keys[i])) {
            error = "the journal's header is damaged";
            return false;
        }
        *values[i] = std::string(lines[i + 1].substr(keys[i].size()));
    }
    if (!IsRunId(state.m_header.m_strRun)) {
        error = "the journal's run id is damaged";
        return false;
    }
    // The content line just read, waiting for the entry record it goes with.
    int contentOf = -1;
    EntryContent content;
    for (size_t i = kHeaderLines; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        const std::string_view kind = TakeField(line);
        bool read = true;
        // Every record clears these, so m_bFinished and m_strEnd survive only when an "end" record
        // is the last line.
        state.m_strEnd.clear();
        state.m_bFinished = false;
        // pending keeps the content read on the line just before, but only for this one line. Any
        // other record in between drops it.
        const int pending = contentOf;
        contentOf = -1;
        if (kind == "content") {
            // Three decimal fields, then the remainder must be exactly sixteen hex digits parsed
            // in base 16.
            const bool fields = TakeNumber(line, contentOf) && contentOf >= 0 &&
                                TakeNumber(line, content.m_nSize) &&
                                TakeNumber(line, content.m_nTime);
            const auto [end, ec] =
                std::from_chars(line.data(), line.data() + line.size(), content.m_nHash, 16);
            if (!fields || line.size() != 16 || ec != std::errc() ||
                end != line.data() + line.size()) {
                error = "line " + std::to_string(i + 1) + " of the journal can't be read";
                return false;
            }
            // Skips the reset check below, so contentOf stays set for the next line.
            continue;
        }
        if (kind == "batch") {
            JournalPosition p;
            read = TakePosition(line, p);
            if (read) {
                // The latest batch record becomes the position and that entry's open record.
                state.m_position = p;
                state.m_bHasBatch = true;
                state.m_open[p.m_nEntry] = p;
                // Another entry's batch, loaded beside it, leaves a doubt as it is.
                state.m_bInDoubt = state.m_bInDoubt && state.m_doubt.m_nEntry != p.m_nEntry;
            }
        } else if (kind == "doubt") {
            JournalPosition p;
            read = TakePosition(line, p);
            if (read) {
                state.m_doubt = p;
                state.m_bInDoubt = true;
            }
        } else if (kind == "entry") {
            int entry = 0;
            // The last entry a list can hold has no entry after it to go on from.
            read = TakeNumber(line, entry) && entry >= 0 && entry < std::numeric_limits<int>::max();
            if (read) {
                // A finished entry E puts the position at entry E+1 with no batches, named after
                // E.
                state.m_position = JournalPosition{};
                state.m_position.m_nEntry = entry + 1;
                state.m_position.m_strEntry = std::string(line);
                state.m_bHasBatch = false;
                state.m_bInDoubt = state.m_bInDoubt && state.m_doubt.m_nEntry != entry;
                // The entry leaves open and missed and joins loaded, which undoes an earlier
                // "missed" on a rerun.
                state.m_open.erase(entry);
                state.m_missed.erase(entry);
                state.m_loaded[entry] = std::string(line);
                // Content is kept only when the line directly before was content for this same
                // entry. Otherwise any older content for it is dropped, and the entry counts by
                // name alone.
                if (pending == entry) {
                    state.m_content[entry] = content;
                } else {
                    state.m_content.erase(entry);
                }
            }
        } else if (kind == "missed") {
            // Where the run got to stays: a missed entry is tried again in its turn.
            int entry = 0;
            // A non-empty word is required. The rest of the line is the entry's name.
            read = TakeNumber(line, entry) && entry >= 0 && !TakeField(line).empty();
            if (read) {
                state.m_missed.insert(entry);
                state.m_missedNames[entry] = std::string(line);
                // A later miss undoes an earlier load of the same entry. m_open keeps its record,
                // which SettleInterleaved ignores.
                state.m_loaded.erase(entry);
                state.m_content.erase(entry);
            }
        } else if (kind == "end") {
            state.m_strEnd = std::string(line);
            // Only the exact word "completed" marks the run finished.
            state.m_bFinished = line == "completed";
        } else {
            // An unknown record kind fails the whole parse, just as a malformed known one does.
            read = false;
        }
        if (!read) {
            error = "line " + std::to_string(i + 1) + " of the journal can't be read";
            return false;
        }
    }
    return true;
}

void SettleInterleaved(JournalState& state) {
    // first is the lowest entry that has no loaded or missed record. Example: loaded {0,2} gives
    // first 1.
    int first = 0;
    while (state.m_loaded.count(first) || state.m_missed.count(first)) {
        ++first;
    }
    // Acts only if some loaded or open entry lies beyond first. A one-after-another journal never
    // has one, so it returns unchanged.
    const bool beyond = (!state.m_loaded.empty() && state.m_loaded.rbegin()->first > first) ||
                        (!state.m_open.empty() && state.m_open.rbegin()->first > first);
    if (!beyond) {
        return;
    }
    // When first has batch records, the run resumes after its last one. Example: open {1: batch 3,
    // 3: batch 1} resumes entry 1 at batch 3.
    const auto open = state.m_open.find(first);
    if (open != state.m_open.end()) {
        state.m_position = open->second;
        state.m_bHasBatch = true;
    } else {
        state.m_position = JournalPosition{};
        state.m_position.m_nEntry = first;
        state.m_bHasBatch = false;
        // Otherwise entry first starts from its beginning, named after the entry before it,
        // whether that one loaded or was missed. For entry 0 the name stays empty.
        if (first > 0) {
            const auto loaded = state.m_loaded.find(first - 1);
            state.m_position.m_strEntry =
                loaded != state.m_loaded.end() ? loaded->second : state.m_missedNames[first - 1];
        }
    }
    // Rebuilt each call from loaded and open. In the example, loaded-ahead is {2} and open-ahead
    // is {3}.
    state.m_loadedAhead.clear();
    state.m_openAhead.clear();
    for (const auto& [entry, name] : state.m_loaded) {
        if (entry > first) {
            state.m_loadedAhead.insert(entry);
        }
    }
    for (const auto& [entry, position] : state.m_open) {
        // A missed entry is tried again from its start in its turn, as in any run.
        if (entry > first && !state.m_missed.count(entry)) {
            state.m_openAhead[entry] = position;
        }
    }
}

} // namespace odbcrun
