// The master batch file and the batch files it calls against the reference rules.
//
// The input is up to four files separated by form feeds, each its name in the folder, a
// line end, then its bytes: the master batch file first (under any name: only one that
// reads "COMMIT_ALL.bat" in some letter case is the master batch file), then up to three
// more, each name possibly in a subfolder ("sub/1.BAT"). They are written into a folder of
// their own, ParseMasterBatch reads them, and the scripts and the batch files it could not
// open must be exactly those of the reference:
// - A line ends at LF; a UTF-8 byte-order mark before a file's first line and the blanks,
//   tabs and CRs at a line's end are no part of it.
// - A master line that starts with "call " names a batch file: the line up to the character
//   before its first "%", less those five characters and less the blanks and tabs at its end.
// - A called batch file's line holding "%4 @" after its first character names a script: the
//   rest of the line after that mark.
// - A name's parts are separated by '\' or '/'. Below the folder each part that doesn't
//   exist as written is the first name of its folder, in sorted order, that differs from it
//   at most in ASCII letter case; from the first part that nothing matches on, the parts
//   stay as written. An empty or "." part is kept as it stands.
#include "FuzzCheck.h"
#include "ReferenceLines.h"

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/MasterBatch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

using namespace plusrun;

namespace {

// The folder the files are written into, made once and removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, error)) {
            base = std::filesystem::temp_directory_path();
        }
        std::string pattern = (base / "fuzz-master-batch-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        m_path = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

    // Empties the folder for the next input.
    void Clear() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }

private:
    std::string m_path;
};

std::vector<std::string> ReferenceLines(std::string_view bytes) {
    std::vector<std::string> lines = ReferenceRawLines(bytes);
    for (std::string& line : lines) {
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.pop_back();
        }
    }
    return lines;
}

std::string ReferenceCalledName(const std::string& line) {
    const size_t percent = line.find('%');
    const size_t end = percent == std::string::npos || percent == 0 ? 0 : percent - 1;
    std::string name = end <= 5 ? std::string() : line.substr(5, end - 5);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return name;
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The first name of folder in sorted order that equals part but for letter case.
std::optional<std::string> FirstLike(const std::string& folder, std::string_view part) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (Lower(name) == Lower(part)) {
            return name;
        }
    }
    return std::nullopt;
}

std::string ReferenceFind(const std::string& folder, std::string_view name) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = name.find_first_of("\\/", start);
        parts.push_back(name.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    std::string path = folder;
    bool looking = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (i > 0) {
            path += '/';
        }
        std::optional<std::string> like;
        if (looking && !part.empty() && part != "." && !Exists(path + std::string(part))) {
            like = FirstLike(path, part);
        }
        path += like ? *like : std::string(part);
        looking = looking && Exists(path);
    }
    return path;
}

// What the file system holds at path when it is a file that can be read.
std::optional<std::string> ReadRegularFile(const std::string& path) {
    std::error_code error;
    if (path.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name the input gives a file: parts of a Windows name, below the folder.
bool IsFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 ||
        name.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) {
        return false;
    }
    for (size_t start = 0;;) {
        const size_t end = name.find('/', start);
        const std::string_view part =
            name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

std::string Describe(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += "[" + name + "]";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A name that climbs out of the folder would read what isn't the input's.
    if (input.find("..") != std::string_view::npos) {
        return -1;
    }
    static const ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    scratch.Clear();
    for (size_t start = 0, i = 0; i < 4 && start < input.size(); ++i) {
        const size_t end = std::min(input.find('\f', start), input.size());
        const std::string_view file = input.substr(start, end - start);
        start = end + 1;
        const size_t lineEnd = std::min(file.find('\n'), file.size());
        const std::string_view name = file.substr(0, lineEnd);
        if (!IsFileName(name)) {
            continue;
        }
        const std::filesystem::path path = folder + std::string(name);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out << file.substr(std::min(lineEnd + 1, file.size()));
    }

    std::vector<std::string> expected;
    std::vector<std::string> expectedUnopened;
    const std::optional<std::string> master =
        ReadRegularFile(ReferenceFind(folder, "COMMIT_ALL.bat"));
    if (master) {
        for (const std::string& line : ReferenceLines(*master)) {
            if (line.compare(0, 5, "call ") != 0) {
                continue;
            }
            const std::string name = ReferenceCalledName(line);
            const std::string path = name.empty() ? folder : ReferenceFind(folder, name);
            const std::optional<std::string> called = ReadRegularFile(path);
            if (!called) {
                expectedUnopened.push_back(path);
                continue;
            }
            for (const std::string& calledLine : ReferenceLines(*called)) {
                const size_t mark = calledLine.find("%4 @");
                if (mark != std::string::npos && mark > 0) {
                    expected.push_back(ReferenceFind(folder, calledLine.substr(mark + 4)));
                }
            }
        }
    }

    std::vector<std::string> scripts;
    std::vector<std::string> unopened;
    const bool opened = ParseMasterBatch(folder, scripts, DiskFolders(), &unopened);
    FUZZ_CHECK(opened == master.has_value(), "the master batch file %s",
               opened ? "was read" : "was not read");
    FUZZ_CHECK(scripts == expected, "scripts %s, in the reference %s", Describe(scripts).c_str(),
               Describe(expected).c_str());
    FUZZ_CHECK(unopened == expectedUnopened, "not opened %s, in the reference %s",
               Describe(unopened).c_str(), Describe(expectedUnopened).c_str());
    return 0;
}
