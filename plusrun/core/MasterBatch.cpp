#include "plusrun/core/MasterBatch.h"

#include "plusrun/core/Messages.h"
#include "plusrun/core/TextLines.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kCall = "call ";
constexpr std::string_view kScriptMark = "%4 @";

bool OpenText(const std::string& path, std::ifstream& file) {
    // A name holding a NUL byte names no file; opening it would silently open a shorter name.
    if (path.find('\0') != std::string::npos)
        return false;
    // A folder opens like a file here but is none (an empty name gives the scripts folder).
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    file.open(path, std::ios::binary);
    return file.is_open();
}

// The called batch file a "call " line names: the line cut just before the character that
// precedes its first "%" (a line without "%" gives nothing), less the five characters of
// "call ".
std::string CalledBatchName(const std::string& line) {
    const std::size_t percent = line.find('%');
    const std::size_t end = (percent == std::string::npos || percent == 0) ? 0 : percent - 1;
    if (end <= kCall.size())
        return {};
    return line.substr(kCall.size(), end - kCall.size());
}

} // namespace

bool ParseMasterBatch(const std::string& strScriptDir, std::vector<std::string>& scripts) {
    std::ifstream file;
    if (!OpenText(strScriptDir + kMasterBatchName, file))
        return false;
    std::string line;
    while (ReadTextLine(file, line)) {
        if (line.compare(0, kCall.size(), kCall) != 0)
            continue;
        ParseCalledBatch(strScriptDir + CalledBatchName(line), strScriptDir, scripts);
    }
    return true;
}

bool ParseCalledBatch(const std::string& strPath, const std::string& strScriptDir,
                      std::vector<std::string>& scripts) {
    std::ifstream file;
    if (!OpenText(strPath, file))
        return false;
    std::string line;
    while (ReadTextLine(file, line)) {
        const std::size_t mark = line.find(kScriptMark);
        if (mark == std::string::npos || mark == 0)
            continue;
        scripts.push_back(strScriptDir + line.substr(mark + kScriptMark.size()));
    }
    return true;
}
