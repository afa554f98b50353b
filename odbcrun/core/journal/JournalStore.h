#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/JournalSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace odbcrun {

// The journal of the list file at listPath: `<list>.journal`, beside it.
std::u16string JournalPathFor(const std::u16string& listPath);

// Where journals are kept and where a script's size and time are read: the file system in
// the program, memory in tests.
class JournalStore {
public:
    virtual ~JournalStore() = default;

    // Why what stands at path can't be a journal (a folder, FIFO, device or socket, or a
    // link to one); empty when it can or nothing is there.
    virtual std::string NotRegular(const std::u16string& path) = 0;
    // Why the journal at path is not this run's to take: another run holds it, named by
    // its process; empty when none does.
    virtual std::string HeldElsewhere(const std::u16string& path) = 0;
    // The journal's bytes; false when there is none or it can't be read.
    virtual bool Read(const std::u16string& path, std::string& text) = 0;
    // A file's size in bytes and modification time in nanoseconds since 1970.
    virtual bool Stamp(const std::u16string& path, uint64_t& size, int64_t& time) = 0;
    // What a script holds now: its stamp and the hash of its bytes (as ScriptContent makes
    // it); false when it can't be read.
    virtual bool Content(const std::u16string& path, EntryContent& content) = 0;
    // A new journal at path, replacing any, with its header; null, with the reason in
    // error, when it can't be written. A journal is held by one run at a time: another's
    // is refused, naming its process.
    virtual std::unique_ptr<JournalSink>
    Create(const std::u16string& path, const JournalHeader& header, std::string& error) = 0;
    // The journal at path, to go on with it; null, with the reason in error.
    virtual std::unique_ptr<JournalSink> Append(const std::u16string& path, std::string& error) = 0;
};

} // namespace odbcrun
