/*
 * Decides whether a stopped run recorded in a journal may go on against the list, target and
 * scripts as they are now, and if so from where. CheckResume first compares the journal's header
 * with the target's, using SameServer so that letter case and loopback spellings don't count as
 * another server. It then checks that the entry the run stopped in, each entry before it and each
 * entry left open beside it still carry the name and script the journal recorded. It fills the
 * ResumePoint as it goes, so on a refusal point may already be partly written and message holds
 * the first mismatch.
 */
#include "odbcrun/core/journal/ResumeCheck.h"

#include <algorithm>

namespace odbcrun {

namespace {

std::string Canonical(std::string_view server) {
    std::string name(server);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const char* loopback : {"localhost", "127.0.0.1", "::1", "(local)", "."}) {
        if (name == loopback) {
            return "localhost";
        }
    }
    return name;
}

} // namespace

bool SameServer(std::string_view a, std::string_view b) {
    return Canonical(a) == Canonical(b);
}

bool CheckResume(const JournalState& state, const ResumeTarget& target, ResumePoint& point,
                 std::string& message) {
    const JournalHeader& was = state.m_header;
    const JournalHeader& now = target.m_header;
    if (was.m_strList != now.m_strList) {
        message = "the journal is of another list file, " + was.m_strList;
        return false;
    }
    // Only the server name is made canonical; database names must match exactly, case included.
    if (!SameServer(was.m_strServer, now.m_strServer) || was.m_strDatabase != now.m_strDatabase) {
        message = "the journal is of a load into database " + was.m_strDatabase + " on server " +
                  was.m_strServer + ", not " + now.m_strDatabase + " on " + now.m_strServer;
        return false;
    }
    if (state.m_bFinished) {
        message = "the journalled run completed; there is nothing to resume";
        return false;
    }
    const JournalPosition& p = state.m_position;
    // With a batch open, p.m_nEntry is the entry the run stopped inside and batches go on at
    // p.m_nOffset into its text, so that entry must sit at the same index with the same name, and
    // its script's size and time must match.
    if (state.m_bHasBatch) {
        const size_t entry = static_cast<size_t>(p.m_nEntry);
        if (entry >= target.m_entries.size() || target.m_entries[entry] != p.m_strEntry) {
            message = "the list no longer names " + p.m_strEntry + " where the run stopped";
            return false;
        }
        if (!target.m_bStampFound) {
            message = p.m_strEntry + " is gone since the run stopped in it";
            return false;
        }
        if (target.m_nScriptSize != p.m_nScriptSize || target.m_nScriptTime != p.m_nScriptTime) {
            message = p.m_strEntry + " changed since the run stopped in it (its size or time)";
            return false;
        }
    } else if (p.m_nEntry > 0) {
        const size_t last = static_cast<size_t>(p.m_nEntry - 1);
        if (last >= target.m_entries.size() || target.m_entries[last] != p.m_strEntry) {
            message = "the list no longer names " + p.m_strEntry + " where the run stopped";
            return false;
        }
    }
    point.m_nEntry = p.m_nEntry;
    // Without an open batch the entry at m_nEntry starts from its beginning, so its count and
    // offset are zero.
    point.m_nBatches = state.m_bHasBatch ? p.m_nBatches : 0;
    point.m_nOffset = state.m_bHasBatch ? p.m_nOffset : 0;
    // Entries that did not load, and loaded entries whose place another name took since,
    // run again in their turn.
    point.m_rerun.clear();
    for (int entry = 0; entry < p.m_nEntry; ++entry) {
        const auto loaded = state.m_loaded.find(entry);
        // An index past the end of the current list counts as renamed: if the list shrinks from 5
        // entries to 3, loaded entries 3 and 4 go into m_rerun.
        const bool renamed = loaded != state.m_loaded.end() &&
                             (static_cast<size_t>(entry) >= target.m_entries.size() ||
                              target.m_entries[static_cast<size_t>(entry)] != loaded->second);
        if (state.m_missed.count(entry) || renamed) {
            point.m_rerun.push_back(entry);
            continue;
        }
        // Its rows are in; skipping it is right only while its script is what was loaded.
        const auto was = state.m_content.find(entry);
        // An entry whose record holds no content is skipped on its name alone.
        if (was == state.m_content.end()) {
            continue;
        }
        const auto now = target.m_content.find(entry);
        if (now == target.m_content.end()) {
            message = loaded->second + " can't be read since it was loaded: restore it to resume";
            return false;
        }
        // Size and hash decide here, not the script's time as for the open entry.
        if (now->second.m_nSize != was->second.m_nSize ||
            now->second.m_nHash != was->second.m_nHash) {
            message = loaded->second + " changed since it was loaded: restore it to resume";
            return false;
        }
    }
    // Entries that loaded beside the one the run stopped in.
    point.m_loadedAhead.clear();
    point.m_startedAhead.clear();
    // Unlike the loop above, a changed name here only leaves the entry out of m_loadedAhead, and
    // content that can't be read counts as changed. at() throws std::out_of_range if an entry
    // lacks a loaded record.
    for (const int entry : state.m_loadedAhead) {
        const std::string& name = state.m_loaded.at(entry);
        if (static_cast<size_t>(entry) >= target.m_entries.size() ||
            target.m_entries[static_cast<size_t>(entry)] != name) {
            continue; // another name took its place: it runs in its turn
        }
        const auto was = state.m_content.find(entry);
        const auto now = target.m_content.find(entry);
        if (was != state.m_content.end() &&
            (now == target.m_content.end() || now->second.m_nSize != was->second.m_nSize ||
             now->second.m_nHash != was->second.m_nHash)) {
            message = name + " changed since it was loaded: restore it to resume";
            return false;
        }
        point.m_loadedAhead.insert(entry);
    }
    // Each entry left with an open batch must still be named at its index with the size and time
    // recorded; its batch count and offset go into m_startedAhead so that it goes on mid-script.
    for (const auto& [entry, at] : state.m_openAhead) {
        if (static_cast<size_t>(entry) >= target.m_entries.size() ||
            target.m_entries[static_cast<size_t>(entry)] != at.m_strEntry) {
            message = "the list no longer names " + at.m_strEntry + " where the run stopped";
            return false;
        }
        const auto stamp = target.m_aheadStamps.find(entry);
        if (stamp == target.m_aheadStamps.end()) {
            message = at.m_strEntry + " is gone since the run stopped in it";
            return false;
        }
        if (stamp->second.first != at.m_nScriptSize || stamp->second.second != at.m_nScriptTime) {
            message = at.m_strEntry + " changed since the run stopped in it (its size or time)";
            return false;
        }
        point.m_startedAhead[entry] = {at.m_nBatches, at.m_nOffset};
    }
    return true;
}

} // namespace odbcrun
