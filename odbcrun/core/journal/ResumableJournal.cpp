/*
 * Finds the journal beside a list and decides whether a stopped load can be resumed from it. It
 * parses the file, then builds a ResumeTarget from the list as it is now: entry names, the current
 * bytes of loaded scripts, and script stamps. When a journal table is given, its rows can move
 * positions past what the file recorded before a kill. Without a table, the in-doubt policy
 * decides what happens to an unanswered commit. SettleInterleaved and CheckResume then give the
 * verdict.
 */
#include "odbcrun/core/journal/ResumableJournal.h"

#include "odbcrun/core/text/TextCodec.h"

#include <set>

namespace odbcrun {

JournalFound FindResumableJournal(const ScriptList& list, const JournalHeader& header,
                                  const TablePositionOf& inTable, JournalChoice::InDoubt inDoubt,
                                  JournalStore& store, JournalState& state, ResumePoint& point,
                                  std::string& reason) {
    const std::u16string path = JournalPathFor(list.m_strListFile);
    std::string text;
    if (!store.Read(path, text)) {
        reason = "no journal of an earlier run: " + ToUtf8(DisplayName(path));
        return JOURNAL_NONE;
    }
    // A journal that can't be parsed refuses the resume rather than being ignored.
    if (!ParseJournal(text, state, reason)) {
        reason = ToUtf8(DisplayName(path)) + ": " + reason;
        return JOURNAL_REFUSED;
    }
    ResumeTarget target;
    target.m_header = header;
    // Journal names are the list file's bytes, so list entries are compared in their native byte
    // form.
    for (const std::u16string& entry : list.m_arrScripts) {
        target.m_entries.push_back(ToNativeBytes(entry));
    }
    // Loaded scripts still named where they were are read again, to compare their bytes.
    for (const auto& loaded : state.m_content) {
        const size_t at = static_cast<size_t>(loaded.first);
        const auto name = state.m_loaded.find(loaded.first);
        EntryContent now;
        // The script is read again only when the list still names the same script at that index.
        // CheckResume then compares what it holds now with what the journal recorded.
        if (at < target.m_entries.size() && name != state.m_loaded.end() &&
            target.m_entries[at] == name->second &&
            store.Content(ResolveEntryPath(list, list.m_arrScripts[at]), now)) {
            target.m_content[loaded.first] = now;
        }
    }
    // When the file has no batch of the table's script, no size or time was journalled
    // for it and the table's word stands alone.
    bool stampUnknown = false;
    JournalPosition table;
    // The table is asked with entry -1 for the run's furthest position. A completed run is not
    // asked.
    const bool tableKnows =
        inTable && !state.m_bFinished && inTable(state.m_header.m_strRun, -1, table);
    // Batches the table holds of entries loaded beside the last one, beyond what the file
    // heard of before a kill; their scripts' stamps are read now, as below.
    std::set<int> stampsNow;
    if (tableKnows) {
        // For each unfinished entry before the table's, a table row with more batches than the
        // file's replaces it. Example: file at batch 2, row at batch 4, so batch 4 is taken and
        // the stamp is read now.
        for (int entry = 0; entry < table.m_nEntry; ++entry) {
            if (state.m_loaded.count(entry) || state.m_missed.count(entry)) {
                continue;
            }
            JournalPosition inRow;
            const auto open = state.m_open.find(entry);
            if (!inTable(state.m_header.m_strRun, entry, inRow) ||
                (open != state.m_open.end() && open->second.m_nBatches >= inRow.m_nBatches)) {
                continue;
            }
            inRow.m_nEntry = entry;
            inRow.m_strEntry = static_cast<size_t>(entry) < target.m_entries.size()
                                   ? target.m_entries[static_cast<size_t>(entry)]
                                   : "";
            state.m_open[entry] = inRow;
            stampsNow.insert(entry);
        }
    }
    // When the table is further on than the file, the position moves to it. If the file had no
    // batch of that entry, its name comes from the list and no stamp was journalled for it.
    if (tableKnows && table.After(state.m_position)) {
        const size_t entry = static_cast<size_t>(table.m_nEntry);
        stampUnknown = !state.m_bHasBatch || state.m_position.m_nEntry != table.m_nEntry;
        if (stampUnknown) {
            state.m_position.m_strEntry =
                entry < target.m_entries.size() ? target.m_entries[entry] : "";
        }
        state.m_position.m_nEntry = table.m_nEntry;
        state.m_position.m_nBatches = table.m_nBatches;
        state.m_position.m_nOffset = table.m_nOffset;
        state.m_bHasBatch = true;
        if (!state.m_loaded.count(table.m_nEntry)) {
            state.m_open[table.m_nEntry] = state.m_position;
            if (stampUnknown) {
                stampsNow.insert(table.m_nEntry);
            }
        }
    }
    // A journal table can tell whether the doubted batch committed, so the policy applies only
    // without one. RESEND leaves the position before that batch, so it is sent again.
    if (state.m_bInDoubt && !inTable) {
        const JournalPosition& doubt = state.m_doubt;
        if (inDoubt == JournalChoice::IN_DOUBT_REFUSE) {
            reason = "batch " + std::to_string(doubt.m_nBatches) + " of " + doubt.m_strEntry +
                     " was being committed when the connection was lost; whether it was "
                     "committed is unknown";
            return JOURNAL_IN_DOUBT;
        }
        if (inDoubt == JournalChoice::IN_DOUBT_SKIP) {
            // SKIP counts the doubted batch as committed by resuming after it.
            state.m_position = doubt;
            state.m_bHasBatch = true;
            state.m_open[doubt.m_nEntry] = doubt;
        }
    }
    SettleInterleaved(state);
    for (auto& [entry, at] : state.m_openAhead) {
        uint64_t size = 0;
        int64_t time = 0;
        // Stamps of entries loaded ahead are read now for comparison. Entries known only from the
        // table have no journalled stamp, so they take these.
        if (store.Stamp(ResolveEntryPath(list, list.m_arrScripts[static_cast<size_t>(entry)]), size,
                        time)) {
            target.m_aheadStamps[entry] = {size, time};
            if (stampsNow.count(entry)) {
                at.m_nScriptSize = size;
                at.m_nScriptTime = time;
            }
        }
    }
    // The position's script was stamped by the table alone: its stamp is the one it has now.
    stampUnknown = state.m_bHasBatch && stampsNow.count(state.m_position.m_nEntry) > 0;
    const int entry = state.m_position.m_nEntry;
    // The guard keeps a position past the list's last entry from indexing the list.
    if (state.m_bHasBatch && entry < static_cast<int>(list.m_arrScripts.size())) {
        target.m_bStampFound = store.Stamp(ResolveEntryPath(list, list.m_arrScripts[entry]),
                                           target.m_nScriptSize, target.m_nScriptTime);
        if (stampUnknown) {
            state.m_position.m_nScriptSize = target.m_nScriptSize;
            state.m_position.m_nScriptTime = target.m_nScriptTime;
        }
    }
    return CheckResume(state, target, point, reason) ? JOURNAL_RESUMABLE : JOURNAL_REFUSED;
}

} // namespace odbcrun
