// The list file against the reference rules.
//
// The first byte chooses what the rest is. Even: the bytes of a list file, read through
// LoadScriptList; its entries must be exactly the non-empty lines (LF ends a line, a CR at
// a line's end is not part of it, a UTF-8 byte-order mark at the start of the file is no
// part of the first), in file order, nothing trimmed. A line longer than kMaxEntryBytes is
// kept cut to one byte more (its CR then kept too). A line that is valid UTF-8 is read as
// UTF-8, and every entry names the same bytes again on disk. An entry holding a NUL byte is
// invalid as "holds a NUL byte", else one cut from a long line as "longer than 32 KiB"; any
// other is valid. Odd: a path, to which "sql" is appended; it is the only entry and is never
// read, and the folder is the path up to its last separator ('\' or '/') unless that is the
// first character.
#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "ReferenceLines.h"

#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <string>
#include <string_view>
#include <vector>

using namespace odbcrun;

namespace {

std::vector<std::string> ReferenceLines(std::string_view bytes) {
    std::vector<std::string> lines;
    for (std::string line : ReferenceRawLines(bytes)) {
        if (line.size() > kMaxEntryBytes + 1) {
            line.resize(kMaxEntryBytes + 1);
        } else if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::u16string ReferenceFolder(const std::u16string& path) {
    const size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string::npos || separator == 0) {
        return {};
    }
    return path.substr(0, separator + 1);
}

void CheckListFile(std::string_view bytes) {
    static MemoryFile file;
    file.Write(bytes);
    const std::string native = file.Path();
    const std::u16string path(native.begin(), native.end());
    ScriptList list;
    LoadScriptList(list, path);
    FUZZ_CHECK(list.m_strListFile == path, "list file");
    FUZZ_CHECK(list.m_strScriptDir == u"/proc/self/fd/", "folder %s",
               ToUtf8(list.m_strScriptDir).c_str());

    const std::vector<std::string> lines = ReferenceLines(bytes);
    FUZZ_CHECK(list.m_arrScripts.size() == lines.size(), "%zu entries, %zu lines",
               list.m_arrScripts.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& entry = list.m_arrScripts[i];
        if (IsValidUtf8(lines[i])) {
            FUZZ_CHECK(entry == FromUtf8(lines[i]), "entry %zu: [%s], line [%s]", i,
                       ToUtf8(entry).c_str(), lines[i].c_str());
        }
        const std::u16string reason = lines[i].find('\0') != std::string::npos ? u"holds a NUL byte"
                                      : lines[i].size() > kMaxEntryBytes ? u"longer than 32 KiB"
                                                                         : u"";
        FUZZ_CHECK(InvalidEntryReason(entry) == reason, "entry %zu of %zu bytes: [%s]", i,
                   lines[i].size(), ToUtf8(InvalidEntryReason(entry)).c_str());
        std::string onDisk = lines[i];
        for (char& c : onDisk) {
            if (c == '\\') {
                c = '/';
            }
        }
        FUZZ_CHECK(NativePath(entry) == onDisk, "entry %zu on disk: [%s], line [%s]", i,
                   NativePath(entry).c_str(), lines[i].c_str());
    }
}

void CheckSqlPath(std::string_view bytes) {
    const std::u16string path = FromUtf8(bytes) + u"sql";
    ScriptList list;
    LoadScriptList(list, path);
    FUZZ_CHECK(list.m_strListFile == path, "list file");
    FUZZ_CHECK(list.m_arrScripts.size() == 1 && list.m_arrScripts[0] == path, "%zu entries",
               list.m_arrScripts.size());
    FUZZ_CHECK(list.m_strScriptDir == ReferenceFolder(path), "folder [%s] of [%s]",
               ToUtf8(list.m_strScriptDir).c_str(), ToUtf8(path).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckListFile(rest);
    } else {
        CheckSqlPath(rest);
    }
    return 0;
}
