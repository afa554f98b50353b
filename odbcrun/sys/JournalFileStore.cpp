/*
 * Makes a new CJournalFile for each journal the run starts or resumes, and hands it on only when
 * it opened.
 */
#include "odbcrun/sys/JournalFile.h"

namespace odbcrun {

std::unique_ptr<JournalSink> FileJournalStore::Create(const std::u16string& path,
                                                      const JournalHeader& header,
                                                      std::string& error) {
    auto file = std::make_unique<CJournalFile>();
    if (!file->Create(path, header, error)) {
        // The error is already set; the unused file is destroyed, which closes it.
        return nullptr;
    }
    return file;
}

std::unique_ptr<JournalSink> FileJournalStore::Append(const std::u16string& path,
                                                      std::string& error) {
    auto file = std::make_unique<CJournalFile>();
    if (!file->Append(path, error)) {
        return nullptr;
    }
    return file;
}

} // namespace odbcrun
