/*
 * Loads a list file into a ScriptList, and judges and resolves its entries. LoadScriptList records
 * the list's folder. It then either takes a path ending in sql as the single entry, or reads the
 * file in 64 KiB blocks, where ReadEntries splits the lines and AddEntry stores each one. The
 * other functions each look at a single entry or path.
 */
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/script/NativePath.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/text/TextCodec.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace odbcrun {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// Compares only the last three units, folding A to Z. No dot is needed, so "x.sql" and "mysql"
// both match. Shorter text never matches.
bool LastThreeEqual(std::u16string_view text, std::u16string_view lowerSuffix) {
    if (text.size() < 3) {
        return false;
    }
    const std::u16string_view tail = text.substr(text.size() - 3);
    for (size_t i = 0; i < 3; ++i) {
        if (AsciiLower(tail[i]) != lowerSuffix[i]) {
            return false;
        }
    }
    return true;
}

// An entry is one non-empty line; the CR of a CR LF end is not part of it. A line cut at
// the limit keeps its last byte, whatever it is: it must stay too long.
void AddEntry(ScriptList& list, std::string& line, bool& cut) {
    if (!cut && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (!line.empty()) {
        list.m_arrScripts.push_back(FromNativeBytes(line));
    }
    line.clear();
    cut = false;
}

void ReadEntries(ScriptList& list, std::FILE* file) {
    static constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    std::string line;
    bool cut = false;
    char buffer[64 * 1024];
    size_t got;
    // Only the first block is checked for the mark; later blocks start part-way into the file.
    bool atStart = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        size_t i = 0;
        // An editor's UTF-8 mark is no part of the first entry's name.
        if (atStart && std::string_view(buffer, got).starts_with(kUtf8Mark))
            i = kUtf8Mark.size();
        atStart = false;
        for (; i < got; ++i) {
            if (buffer[i] == '\n') {
                AddEntry(list, line, cut);
            } else if (line.size() <= kMaxEntryBytes) {
                line += buffer[i];
            } else {
                // The line is invalid already; the rest of it costs nothing.
                cut = true;
            }
        }
    }
    // A read error ends the list where it stands, like the end of the file.
    AddEntry(list, line, cut);
}

} // namespace

void LoadScriptList(ScriptList& list, const std::u16string& path) {
    list.m_strListFile = path;
    list.m_strScriptDir.clear();
    list.m_arrScripts.clear();

    size_t lastSeparator = std::u16string::npos;
    for (size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i])) {
            lastSeparator = i;
            break;
        }
    }
    // The folder keeps its trailing separator, so ResolveEntryPath can append an entry to it. A
    // path with no separator, or with one only at its start as in "/a.lst", leaves the folder
    // empty.
    if (lastSeparator != std::u16string::npos && lastSeparator > 0) {
        list.m_strScriptDir = path.substr(0, lastSeparator + 1);
    }

    // Decided from the name alone, before the file is looked at or opened.
    if (LastThreeEqual(path, u"sql")) {
        list.m_arrScripts.push_back(path);
        return;
    }

    const std::string native = NativePath(path);
    if (common::FileKindAt(native) != common::FileKind::Regular) {
        return;
    }
    std::unique_ptr<std::FILE, FileCloser> file(common::OpenNativeFile(native, "rb"));
    if (file) {
        ReadEntries(list, file.get());
    }
}

std::u16string InvalidEntryReason(std::u16string_view entry) {
    if (entry.find(u'\0') != std::u16string_view::npos)
        return u"holds a NUL byte";
    // The byte conversion runs only for entries of more than 8192 units.
    if (entry.size() > kMaxEntryBytes / 4 && ToNativeBytes(entry).size() > kMaxEntryBytes)
        return u"longer than 32 KiB";
    return std::u16string();
}

std::u16string InvalidEntryText(std::u16string_view entry) {
    constexpr size_t kShown = 80;
    // At most 81 units are converted: 80 to show, and one more to tell whether "..." follows.
    const std::u16string name = DisplayName(entry.substr(0, kShown + 1));
    std::u16string shown;
    for (size_t i = 0; i < name.size() && i < kShown; ++i) {
        if (name[i] == u'\0')
            shown += u"\\0";
        else
            shown += name[i];
    }
    if (name.size() > kShown)
        shown += u"...";
    return u"Invalid entry: " + shown + u" (" + InvalidEntryReason(entry) + u")";
}

bool IsFullPathEntry(std::u16string_view entry) {
    // "C:\x" is full but "C:" is not. An entry starting with '\' is not full here, so
    // ResolveEntryPath puts the folder before it.
    return (entry.size() > 2 && entry[1] == u':') || (!entry.empty() && entry[0] == u'/');
}

bool IsDataFile(std::u16string_view entryOrPath) {
    return LastThreeEqual(entryOrPath, u"bcp");
}

std::u16string ResolveEntryPath(const ScriptList& list, const std::u16string& entry) {
    // With an empty folder the entry comes back unchanged.
    return IsFullPathEntry(entry) ? entry : list.m_strScriptDir + entry;
}

} // namespace odbcrun
