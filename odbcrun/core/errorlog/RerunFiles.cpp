/*
 * Keeps a rerun's files beside the error log. A RerunState is turned into a few text lines and
 * parsed back, read through the store with a missing file told apart from a broken one, and
 * replaced whole by writing PATH.rerun.tmp and renaming it over the old one. FormatRerunState
 * writes exactly the text that ParseRerunState takes, so the two must change together. Before the
 * first statement the log is also copied to the first free numbered name, and a random key is made
 * for the rerun's marks.
 */
#include "odbcrun/core/errorlog/RerunFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

namespace odbcrun {

namespace {

constexpr std::string_view kFirstLine = "odbcrun rerun 1";
// Backups beyond this many are refused rather than searched for ever.
constexpr int kMostCopies = 9999;

// Always 16 lowercase digits, zero-padded: 255 gives 00000000000000ff. The buffer holds those
// digits and the terminator, and ParseHex takes back exactly this form.
std::string Hex(uint64_t n) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
    return text;
}

// Only exactly 16 lowercase hex digits pass, so stoull can neither throw nor overflow, and
// uppercase is refused.
bool ParseHex(const std::string& text, uint64_t& n) {
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    n = std::stoull(text, nullptr, 16);
    return true;
}

} // namespace

// For example: the first line, then key rerun 00000000000000ff, then log 1234 with its hash, then
// copy with the backup's path, a new line only while rewriting, and end. Key and copy take the
// rest of their line as it stands.
std::string FormatRerunState(const RerunState& state) {
    std::string text = std::string(kFirstLine) + "\n";
    text += "key " + state.m_strKey + "\n";
    text += "log " + std::to_string(state.m_nLogSize) + " " + Hex(state.m_nLogHash) + "\n";
    text += "copy " + state.m_strBackup + "\n";
    if (state.m_bRewriting) {
        text += "new " + std::to_string(state.m_nNewSize) + " " + Hex(state.m_nNewHash) + "\n";
    }
    return text + "end\n";
}

bool ParseRerunState(std::string_view text, RerunState& state) {
    // Cleared first so that fields absent from the text keep their defaults; m_bRewriting stays
    // false when there is no new line.
    state = RerunState{};
    // A state cut short anywhere, its last line end too, is no state.
    if (!text.ends_with("\nend\n")) {
        return false;
    }
    std::istringstream in{std::string(text)};
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) {
        return false;
    }
    bool key = false, log = false, copy = false, end = false;
    while (std::getline(in, line) && !end) {
        std::istringstream fields(line);
        std::string word, size, hash;
        fields >> word;
        if (word == "key" && line.size() > 4) {
            state.m_strKey = line.substr(4);
            key = true;
        } else if (word == "copy" && line.size() > 5) {
            state.m_strBackup = line.substr(5);
            copy = true;
        } else if ((word == "log" || word == "new") && fields >> size >> hash &&
                   size.find_first_not_of("0123456789") == std::string::npos && size.size() < 20) {
            // Size must be digits only and fewer than 20 of them, and 19 digits always stay below
            // 2^64, so stoull can't overflow. A log line fills the log fields and a new line fills
            // the new fields.
            uint64_t& n = word == "log" ? state.m_nLogSize : state.m_nNewSize;
            uint64_t& h = word == "log" ? state.m_nLogHash : state.m_nNewHash;
            n = std::stoull(size);
            if (!ParseHex(hash, h)) {
                return false;
            }
            (word == "log" ? log : state.m_bRewriting) = true;
        } else if (line == "end") {
            end = true;
        } else {
            return false;
        }
    }
    // Key, log, copy and end are all required; only the new line may be left out.
    return key && log && copy && end;
}

std::string RerunStatePath(const std::string& target) {
    return target + ".rerun";
}

std::string RerunNewLogPath(const std::string& target) {
    return target + ".rerun-new";
}

int ReadRerunState(RerunStore& store, const std::string& path, RerunState& state,
                   std::string& error) {
    // Missing is no error: 0 is returned and error is left untouched. Anything but a regular file
    // is refused before it is opened.
    const common::FileKind kind = store.Kind(path);
    if (kind == common::FileKind::Missing) {
        return 0;
    }
    if (kind != common::FileKind::Regular) {
        error = path + " " + common::NotRegularFileReason(kind);
        return -1;
    }
    const std::unique_ptr<std::istream> in = store.Open(path);
    std::ostringstream text;
    if (in) {
        text << in->rdbuf();
    }
    // The whole file is read into memory. A stream that can't be opened, a read that went bad, or
    // text that doesn't parse each give -1.
    if (!in || in->bad() || !ParseRerunState(text.str(), state)) {
        error = "the rerun's state " + path + " can't be read";
        return -1;
    }
    return 1;
}

bool WriteRerunState(RerunStore& store, const std::string& path, const RerunState& state,
                     std::string& error) {
    const std::string fresh = path + ".tmp";
    NewRerunFile made = store.Create(fresh, false);
    std::string reason = made.m_strReason;
    if (made.m_file) {
        made.m_file->Write(FormatRerunState(state));
        // The outcome of the write is learnt from Close. When Close fails, its Failure is the
        // reason; otherwise Rename gives the reason, which is empty on success.
        reason = made.m_file->Close() ? store.Rename(fresh, path) : made.m_file->Failure();
        if (reason.empty()) {
            return true;
        }
    }
    store.Remove(fresh);
    error = "the rerun's state " + path + " can't be written: " + reason;
    return false;
}

bool KeepErrorLogCopy(RerunStore& store, const std::string& target, std::string& copy,
                      std::string& error) {
    // The log is opened before any name is taken, so an unreadable log leaves no empty copy
    // behind.
    const std::unique_ptr<std::istream> in = store.Open(target);
    if (!in) {
        error = "the error log " + target + " can't be read";
        return false;
    }
    for (int n = 1; n <= kMostCopies; ++n) {
        copy = target + "." + std::to_string(n);
        NewRerunFile made = store.Create(copy, true);
        // A taken name moves the search to the next number: with err.log.1 and err.log.2 taken,
        // the copy becomes err.log.3. Any other failure to create ends the search.
        if (made.m_bTaken) {
            continue;
        }
        std::string reason = made.m_strReason;
        if (made.m_file) {
            char buffer[65536];
            while (in->read(buffer, sizeof buffer).gcount() > 0 &&
                   made.m_file->Write({buffer, static_cast<size_t>(in->gcount())})) {
            }
            const bool closed = made.m_file->Close();
            // A good close after a read that went bad reports EIO. Either way the part-written
            // copy is removed.
            if (closed && !in->bad()) {
                return true;
            }
            reason = closed ? std::strerror(EIO) : made.m_file->Failure();
            store.Remove(copy);
        }
        error = "can't keep a copy of the error log as " + copy + ": " + reason;
        return false;
    }
    error = "can't keep a copy of the error log: " + target + ".1 to ." +
            std::to_string(kMostCopies) + " are all taken";
    return false;
}

// Each draw is an unsigned int. The first fills the high 32 bits and the low 32 bits of the second
// fill the rest, so high 1 and low 2 give rerun 0000000100000002.
std::string NewRerunKey() {
    std::random_device random;
    const uint64_t high = random();
    const uint64_t low = random();
    return "rerun " + Hex(high << 32 | (low & 0xFFFFFFFFULL));
}

} // namespace odbcrun
