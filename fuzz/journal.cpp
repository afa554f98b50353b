// The resume journal against the reference rules.
//
// The first byte chooses what the rest is. Even: a header and records (batch, doubt, entry,
// missed, end)
// with arbitrary numbers and names, written by the journal's own writers; the text must read
// back to the header as written and the position of the last batch or entry record, the
// last "end" word only when it is the last record, and fails exactly when the run id is not
// one a statement takes as it is, or a record holds a negative entry or batch 0, or an
// "entry" record for the largest int, which has no entry after it. Cutting the text anywhere inside
// its last line reads as the text without that line. Odd: arbitrary bytes, which read as they do up
// to their last line feed, since a line without one is ignored.
#include "FuzzCheck.h"

#include "odbcrun/core/journal/JournalFormat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <string>
#include <string_view>

using namespace odbcrun;

namespace {

// A name as the journal can hold it: a line feed would end its record.
std::string Name(FuzzedDataProvider& provider) {
    std::string name = provider.ConsumeRandomLengthString(64);
    std::erase(name, '\n');
    return name;
}

bool SamePosition(const JournalPosition& a, const JournalPosition& b) {
    return a.m_nEntry == b.m_nEntry && a.m_nBatches == b.m_nBatches && a.m_nOffset == b.m_nOffset &&
           a.m_nScriptSize == b.m_nScriptSize && a.m_nScriptTime == b.m_nScriptTime &&
           a.m_strEntry == b.m_strEntry;
}

bool SameState(const JournalState& a, const JournalState& b) {
    return a.m_header.m_strRun == b.m_header.m_strRun &&
           a.m_header.m_strList == b.m_header.m_strList &&
           a.m_header.m_strServer == b.m_header.m_strServer &&
           a.m_header.m_strDatabase == b.m_header.m_strDatabase &&
           SamePosition(a.m_position, b.m_position) && a.m_bHasBatch == b.m_bHasBatch &&
           a.m_bFinished == b.m_bFinished && a.m_strEnd == b.m_strEnd &&
           a.m_bInDoubt == b.m_bInDoubt && (!a.m_bInDoubt || SamePosition(a.m_doubt, b.m_doubt)) &&
           a.m_missed == b.m_missed && a.m_loaded == b.m_loaded;
}

// The same reading of two texts: both fail, or both read to the same state.
void CheckSameReading(std::string_view text, std::string_view expected, const char* what) {
    JournalState got;
    JournalState want;
    std::string error;
    const bool gotRead = ParseJournal(text, got, error);
    const bool wantRead = ParseJournal(expected, want, error);
    FUZZ_CHECK(gotRead == wantRead, "%s: read %d, expected %d", what, gotRead, wantRead);
    FUZZ_CHECK(!gotRead || SameState(got, want), "%s: another state", what);
}

void CheckWritten(FuzzedDataProvider& provider) {
    JournalState expected;
    expected.m_header.m_strRun =
        provider.ConsumeBool() ? NewRunId(provider.ConsumeIntegral<uint64_t>()) : Name(provider);
    expected.m_header.m_strList = Name(provider);
    expected.m_header.m_strServer = Name(provider);
    expected.m_header.m_strDatabase = Name(provider);
    std::string text = JournalHeaderText(expected.m_header);
    bool readable = IsRunId(expected.m_header.m_strRun);
    size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    while (provider.remaining_bytes() > 0) {
        lastLine = text.size();
        expected.m_strEnd.clear();
        expected.m_bFinished = false;
        switch (provider.ConsumeIntegralInRange(0, 4)) {
        case 0:
        case 3: {
            const bool doubt = provider.ConsumeBool();
            JournalPosition p;
            p.m_nEntry = provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0, 40)
                                                : provider.ConsumeIntegral<int>();
            p.m_nBatches = provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0, 40)
                                                  : provider.ConsumeIntegral<uint64_t>();
            p.m_nOffset = provider.ConsumeIntegral<uint64_t>();
            p.m_nScriptSize = provider.ConsumeIntegral<uint64_t>();
            p.m_nScriptTime = provider.ConsumeIntegral<int64_t>();
            p.m_strEntry = Name(provider);
            text += (doubt ? JournalDoubtLine : JournalBatchLine)(p.m_nEntry, p.m_nBatches,
                                                                  p.m_nOffset, p.m_nScriptSize,
                                                                  p.m_nScriptTime, p.m_strEntry);
            readable = readable && p.m_nEntry >= 0 && p.m_nBatches > 0;
            // A doubt leaves where the run got to as it was; a batch of another entry, loaded
            // beside it, leaves the doubt as it was.
            if (doubt) {
                expected.m_doubt = p;
            } else {
                expected.m_position = p;
                expected.m_bHasBatch = true;
            }
            expected.m_bInDoubt =
                doubt || (expected.m_bInDoubt && expected.m_doubt.m_nEntry != p.m_nEntry);
            break;
        }
        case 4: {
            const int entry = provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0, 40)
                                                     : provider.ConsumeIntegral<int>();
            std::string word = Name(provider);
            std::erase(word, ' ');
            text += JournalMissedLine(entry, word, Name(provider));
            readable = readable && entry >= 0 && !word.empty();
            if (readable) {
                expected.m_missed.insert(entry);
                expected.m_loaded.erase(entry);
            }
            break;
        }
        case 1: {
            const int entry = provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0, 40)
                                                     : provider.ConsumeIntegral<int>();
            const std::string name = Name(provider);
            text += JournalEntryLine(entry, name);
            // The run goes on at the entry after it, which must be one an int can count.
            readable = readable && entry >= 0 && entry < std::numeric_limits<int>::max();
            expected.m_position = JournalPosition{};
            expected.m_position.m_nEntry = readable ? entry + 1 : 0;
            expected.m_position.m_strEntry = name;
            expected.m_bHasBatch = false;
            expected.m_bInDoubt = expected.m_bInDoubt && expected.m_doubt.m_nEntry != entry;
            if (readable) {
                expected.m_missed.erase(entry);
                expected.m_loaded[entry] = name;
            }
            break;
        }
        default: {
            const std::string word =
                provider.ConsumeBool() ? std::string("completed") : Name(provider);
            text += JournalEndLine(word);
            expected.m_strEnd = word;
            expected.m_bFinished = word == "completed";
            break;
        }
        }
    }

    JournalState state;
    std::string error;
    const bool read = ParseJournal(text, state, error);
    FUZZ_CHECK(read == readable, "read %d, expected %d (%s)", read, readable, error.c_str());
    FUZZ_CHECK(read || !error.empty(), "no reason given");
    FUZZ_CHECK(!read || SameState(state, expected), "another state: entry %d batches %llu [%s]",
               state.m_position.m_nEntry,
               static_cast<unsigned long long>(state.m_position.m_nBatches),
               state.m_strEnd.c_str());

    // A kill may cut the last write anywhere before its line feed.
    const std::string_view whole(text);
    const std::string_view without = whole.substr(0, lastLine);
    for (size_t cut = lastLine; cut + 1 < whole.size(); cut += 1 + (whole.size() - cut) / 8) {
        CheckSameReading(whole.substr(0, cut), without, "a torn last line");
    }
    CheckSameReading(whole.substr(0, whole.size() - 1), without, "a torn last line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        FuzzedDataProvider provider(data + 1, size - 1);
        CheckWritten(provider);
    } else {
        const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
        const size_t end = text.rfind('\n');
        CheckSameReading(text, text.substr(0, end == std::string_view::npos ? 0 : end + 1),
                         "bytes after the last line feed");
    }
    return 0;
}
