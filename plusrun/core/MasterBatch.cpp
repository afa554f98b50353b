#include "plusrun/core/MasterBatch.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/TextLines.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <string_view>
#include <system_error>

namespace plusrun {

namespace {

constexpr std::string_view kCall = "call ";
constexpr std::string_view kScriptMark = "%4 @";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads a batch file's next line without what Windows-written files add: the byte-order
// mark before the first line and the blanks (and a CR) at the end of a line.
bool ReadBatchLine(std::istream& in, std::string& line, bool& bFirst, bool& bTooLong) {
    bool bLineTooLong = false;
    if (!ReadTextLine(in, line, bLineTooLong))
        return false;
    bTooLong = bTooLong || bLineTooLong;
    if (bFirst && line.starts_with(kByteOrderMark))
        line.erase(0, kByteOrderMark.size());
    bFirst = false;
    const std::size_t last = line.find_last_not_of(" \t\r");
    line.erase(last == std::string::npos ? 0 : last + 1);
    return true;
}

bool OpenText(const std::string& path, std::ifstream& file) {
    // A name holding a NUL byte names no file; opening it would silently open a shorter name.
    if (path.find('\0') != std::string::npos)
        return false;
    // A folder opens like a file here but is none (an empty name gives the scripts folder);
    // a FIFO would block the open, a device never end.
    if (!common::NotRegularFileReason(path).empty())
        return false;
    file.open(common::NativeFilePath(path), std::ios::binary);
    return file.is_open();
}

// The called batch file a "call " line names: the line cut just before the character that
// precedes its first "%" (a line without "%" gives nothing), less the five characters of
// "call ", and less the blanks that still part the name from its arguments ("call
// part1.bat  %1"): Windows drops trailing blanks from a file name, so none is part of one.
std::string CalledBatchName(const std::string& line) {
    const std::size_t percent = line.find('%');
    const std::size_t end = (percent == std::string::npos || percent == 0) ? 0 : percent - 1;
    if (end <= kCall.size())
        return {};
    std::string name = line.substr(kCall.size(), end - kCall.size());
    const std::size_t last = name.find_last_not_of(" \t");
    name.erase(last == std::string::npos ? 0 : last + 1);
    return name;
}

// The lines of the master batch file that call a batch file.
std::size_t CountCallLines(std::istream& in) {
    std::string line;
    bool bFirst = true;
    bool bTooLong = false;
    std::size_t count = 0;
    while (ReadBatchLine(in, line, bFirst, bTooLong))
        count += line.compare(0, kCall.size(), kCall) == 0 ? 1 : 0;
    return count;
}

} // namespace

bool ParseMasterBatch(const std::string& strScriptDir, std::vector<std::string>& scripts,
                      const FolderReader& folders, std::vector<std::string>* pUnopened,
                      CaseClashes* pClashes) {
    std::ifstream file;
    if (!OpenText(FindIgnoringCase(strScriptDir, kMasterBatchName, folders, pClashes), file))
        return false;
    std::string line;
    bool bFirst = true;
    bool bTooLong = false;
    while (ReadBatchLine(file, line, bFirst, bTooLong)) {
        if (line.compare(0, kCall.size(), kCall) != 0)
            continue;
        // A call line cut at the limit names no file: the batch file it meant is unread.
        if (line.size() > kMaxLineBytes) {
            if (pUnopened)
                pUnopened->push_back(strScriptDir + line.substr(kCall.size(), 64) + "...");
            continue;
        }
        const std::string name = CalledBatchName(line);
        // An empty name names the folder itself, which is no batch file.
        const std::string path =
            name.empty() ? strScriptDir : FindIgnoringCase(strScriptDir, name, folders, pClashes);
        if (!ParseCalledBatch(path, strScriptDir, scripts, folders) && pUnopened)
            pUnopened->push_back(path);
    }
    return true;
}

bool ParseCalledBatch(const std::string& strPath, const std::string& strScriptDir,
                      std::vector<std::string>& scripts, const FolderReader& folders) {
    std::ifstream file;
    if (!OpenText(strPath, file))
        return false;
    std::string line;
    bool bFirst = true;
    bool bTooLong = false;
    std::vector<std::string> found;
    while (ReadBatchLine(file, line, bFirst, bTooLong)) {
        const std::size_t mark = line.find(kScriptMark);
        if (mark == std::string::npos || mark == 0)
            continue;
        const std::string_view name = std::string_view(line).substr(mark + kScriptMark.size());
        found.push_back(FindIgnoringCase(strScriptDir, name, folders));
    }
    // A line too long to be read whole may name a script, which would then be skipped
    // without a word: the batch file counts as unreadable instead.
    if (bTooLong)
        return false;
    scripts.insert(scripts.end(), found.begin(), found.end());
    return true;
}

std::string BatchFileProblem(const std::string& strPath) {
    const std::string notRegular = common::NotRegularFileReason(strPath);
    if (!notRegular.empty())
        return notRegular;
    std::error_code error;
    if (!std::filesystem::exists(common::NativeFilePath(strPath), error))
        return "does not exist";
    std::ifstream file(common::NativeFilePath(strPath), std::ios::binary);
    if (!file.is_open())
        return "could not be opened";
    std::string line;
    bool bFirst = true;
    bool bTooLong = false;
    while (ReadBatchLine(file, line, bFirst, bTooLong) && !bTooLong) {
    }
    return bTooLong ? "has a line longer than 32 KiB" : "could not be read";
}

std::string NoScriptsReason(const std::string& strScriptDir, const FolderReader& folders) {
    const std::string master = FindIgnoringCase(strScriptDir, kMasterBatchName, folders);
    std::ifstream file;
    if (!OpenText(master, file))
        return master + " " + BatchFileProblem(master);
    if (CountCallLines(file) == 0)
        return master + " calls no batch file: scripts are taken from the batch files it calls "
                        "(lines \"call NAME.bat %1 ...\")";
    std::vector<std::string> scripts;
    std::vector<std::string> unopened;
    ParseMasterBatch(strScriptDir, scripts, folders, &unopened);
    if (!unopened.empty() && scripts.empty())
        return "no batch file that " + master + " calls could be read (" + unopened.front() + " " +
               BatchFileProblem(unopened.front()) + ")";
    return "the batch files that " + master + " calls name no script (lines \"... %4 @NAME.sql\")";
}

} // namespace plusrun
