/*
 * Decides whether a load can go on from the journal an earlier run of its list left. It reads the
 * journal text from store and parses it into state. It then builds a ResumeTarget from the list as
 * it is now: entry names as native bytes, fresh content of loaded scripts still named where they
 * were, and the stamp of the script the run stopped in. It folds in a later position from the
 * journal table and the in-doubt choice, and leaves the verdict to CheckResume. state is rewritten
 * on the way, so the caller sees the adjusted position.
 */
#include "odbcrun/core/ResumableJournal.h"

#include "odbcrun/core/TextCodec.h"

namespace odbcrun {

// Returns JOURNAL_NONE when no journal can be read, and JOURNAL_REFUSED when the journal can't be
// parsed or the check fails. Returns JOURNAL_IN_DOUBT under IN_DOUBT_REFUSE. Otherwise it returns
// JOURNAL_RESUMABLE with point filled.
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
    if (!ParseJournal(text, state, reason)) {
        reason = ToUtf8(DisplayName(path)) + ": " + reason;
        return JOURNAL_REFUSED;
    }
    ResumeTarget target;
    target.m_header = header;
    for (const std::u16string& entry : list.m_arrScripts) {
        target.m_entries.push_back(ToNativeBytes(entry));
    }
    // Loaded scripts still named where they were are read again, to compare their bytes.
    for (const auto& loaded : state.m_content) {
        const size_t at = static_cast<size_t>(loaded.first);
        const auto name = state.m_loaded.find(loaded.first);
        EntryContent now;
        // An entry gets fresh content only when its index still holds the same name and store can
        // read it. Every other entry is left out of target.m_content.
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
    const bool tableKnows =
        inTable && !state.m_bFinished && inTable(state.m_header.m_strRun, table);
    // The table's position wins only when it is ahead of the file's. Example: file at entry 2
    // batch 4, table at entry 2 batch 5: the entry is the same and the file has a batch, so the
    // file's size and time stay. With the table at entry 3, the entry name comes from the list as
    // it is now.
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
    }
    // The in-doubt choice applies only without a table to ask. IN_DOUBT_RESEND leaves the position
    // at the last confirmed batch, so the doubtful batch is sent again. IN_DOUBT_SKIP moves the
    // position onto that batch, as if it had been committed.
    if (state.m_bInDoubt && !inTable) {
        const JournalPosition& doubt = state.m_doubt;
        if (inDoubt == JournalChoice::IN_DOUBT_REFUSE) {
            reason = "batch " + std::to_string(doubt.m_nBatches) + " of " + doubt.m_strEntry +
                     " was being committed when the connection was lost; whether it was "
                     "committed is unknown";
            return JOURNAL_IN_DOUBT;
        }
        if (inDoubt == JournalChoice::IN_DOUBT_SKIP) {
            state.m_position = doubt;
            state.m_bHasBatch = true;
        }
    }
    const int entry = state.m_position.m_nEntry;
    if (state.m_bHasBatch && entry < static_cast<int>(list.m_arrScripts.size())) {
        target.m_bStampFound = store.Stamp(ResolveEntryPath(list, list.m_arrScripts[entry]),
                                           target.m_nScriptSize, target.m_nScriptTime);
        if (stampUnknown) {
            // Taking the current stamp makes CheckResume's size and time comparison pass for a
            // script the file never stamped.
            state.m_position.m_nScriptSize = target.m_nScriptSize;
            state.m_position.m_nScriptTime = target.m_nScriptTime;
        }
    }
    return CheckResume(state, target, point, reason) ? JOURNAL_RESUMABLE : JOURNAL_REFUSED;
}

} // namespace odbcrun
