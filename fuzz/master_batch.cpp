// The master batch file and the batch files it calls against the reference rules.
//
// The input is up to four files separated by form feeds: COMMIT_ALL.bat, then the batch
// files "1", "2" and "3" (a file not in the input does not exist). They are written into a
// folder of their own, ParseMasterBatch reads them, and the scripts must be exactly those
// of the reference: for each master line that starts with "call ", the line up to the
// character before its first "%" less those five characters names a batch file in the
// folder; for each of its lines holding "%4 @" after the first character, the folder
// followed by the rest of the line after that mark is a script. Lines end at LF, and a CR
// just before the LF is not part of the line.
#include "FuzzCheck.h"

#include "plusrun/core/MasterBatch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

private:
    std::string m_path;
};

std::vector<std::string> ReferenceLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        std::string line(bytes.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string ReferenceCalledName(const std::string& line) {
    const size_t percent = line.find('%');
    const size_t end = percent == std::string::npos || percent == 0 ? 0 : percent - 1;
    return end <= 5 ? std::string() : line.substr(5, end - 5);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    const char* const names[] = {"COMMIT_ALL.bat", "1", "2", "3"};
    std::vector<std::string> files;
    size_t start = 0;
    for (size_t i = 0; i < 4 && start <= input.size(); ++i) {
        const size_t end = std::min(input.find('\f', start), input.size());
        files.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }

    // The reference first, so that inputs whose names would leave the folder are skipped
    // before anything reads them.
    std::vector<std::string> expected;
    std::vector<std::string> calledNames;
    for (const std::string& line : ReferenceLines(files[0])) {
        if (line.compare(0, 5, "call ") == 0) {
            calledNames.push_back(ReferenceCalledName(line));
            if (calledNames.back().find("..") != std::string::npos) {
                return -1;
            }
        }
    }

    for (size_t i = 0; i < 4; ++i) {
        std::error_code error;
        std::filesystem::remove(folder + names[i], error);
        if (i < files.size()) {
            std::ofstream(folder + names[i], std::ios::binary) << files[i];
        }
    }
    for (const std::string& name : calledNames) {
        const std::optional<std::string> called = ReadRegularFile(folder + name);
        if (!called) {
            continue;
        }
        for (const std::string& line : ReferenceLines(*called)) {
            const size_t mark = line.find("%4 @");
            if (mark != std::string::npos && mark > 0) {
                expected.push_back(folder + line.substr(mark + 4));
            }
        }
    }

    std::vector<std::string> scripts;
    const bool opened = ParseMasterBatch(folder, scripts);
    FUZZ_CHECK(opened, "the master batch file was not read");
    FUZZ_CHECK(scripts == expected, "%zu scripts, %zu in the reference", scripts.size(),
               expected.size());
    return 0;
}
