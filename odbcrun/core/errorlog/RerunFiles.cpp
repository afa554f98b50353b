#include "odbcrun/core/errorlog/RerunFiles.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace odbcrun {

namespace {

constexpr std::string_view kFirstLine = "odbcrun rerun 1";
// Backups beyond this many are refused rather than searched for ever.
constexpr int kMostCopies = 9999;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Hex(uint64_t n) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
    return text;
}

bool ParseHex(const std::string& text, uint64_t& n) {
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    n = std::stoull(text, nullptr, 16);
    return true;
}

std::string Reason(int error) {
    return std::strerror(error);
}

} // namespace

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
    return key && log && copy && end;
}

std::string RerunStatePath(const std::string& target) {
    return target + ".rerun";
}

std::string RerunNewLogPath(const std::string& target) {
    return target + ".rerun-new";
}

int ReadRerunState(const std::string& path, RerunState& state, std::string& error) {
    const common::FileKind kind = common::FileKindAt(path);
    if (kind == common::FileKind::Missing) {
        return 0;
    }
    if (kind != common::FileKind::Regular) {
        error = path + " " + common::NotRegularFileReason(kind);
        return -1;
    }
    std::ifstream in(common::NativeFilePath(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || !ParseRerunState(text.str(), state)) {
        error = "the rerun's state " + path + " can't be read";
        return -1;
    }
    return 1;
}

bool WriteRerunState(const std::string& path, const RerunState& state, std::string& error) {
    const std::string fresh = path + ".tmp";
    const std::string text = FormatRerunState(state);
    errno = 0;
    File file(common::OpenNativeFile(fresh, "wb"));
    bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    int problem = errno;
    if (file) {
        written = std::fclose(file.release()) == 0 && written;
        problem = problem != 0 ? problem : errno;
    }
    if (written) {
        const std::error_code renamed = common::RenameNativeFile(fresh, path);
        if (!renamed) {
            return true;
        }
        common::RemoveNativeFile(fresh);
        error = "the rerun's state " + path + " can't be written: " + renamed.message();
        return false;
    }
    common::RemoveNativeFile(fresh);
    error =
        "the rerun's state " + path + " can't be written: " + Reason(problem != 0 ? problem : EIO);
    return false;
}

bool KeepErrorLogCopy(const std::string& target, std::string& copy, std::string& error) {
    std::ifstream in(common::NativeFilePath(target), std::ios::binary);
    if (!in) {
        error = "the error log " + target + " can't be read";
        return false;
    }
    for (int n = 1; n <= kMostCopies; ++n) {
        copy = target + "." + std::to_string(n);
        errno = 0;
        // "x": made new or not at all, so nothing that stands there is replaced.
        File file(common::OpenNativeFile(copy, "wbx"));
        if (!file) {
            if (errno == EEXIST) {
                continue;
            }
            error = "can't keep a copy of the error log as " + copy + ": " + Reason(errno);
            return false;
        }
        char buffer[65536];
        bool written = true;
        while (written && in.read(buffer, sizeof buffer).gcount() > 0) {
            const auto got = static_cast<size_t>(in.gcount());
            written = std::fwrite(buffer, 1, got, file.get()) == got;
        }
        int problem = errno;
        written = std::fclose(file.release()) == 0 && written && !in.bad();
        if (!written) {
            problem = problem != 0 ? problem : (errno != 0 ? errno : EIO);
            common::RemoveNativeFile(copy);
            error = "can't keep a copy of the error log as " + copy + ": " + Reason(problem);
            return false;
        }
        return true;
    }
    error = "can't keep a copy of the error log: " + target + ".1 to ." +
            std::to_string(kMostCopies) + " are all taken";
    return false;
}

std::string NewRerunKey() {
    std::random_device random;
    const uint64_t high = random();
    const uint64_t low = random();
    return "rerun " + Hex(high << 32 | (low & 0xFFFFFFFFULL));
}

} // namespace odbcrun
