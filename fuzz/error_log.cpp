// The error log stays SQL that can be run again: a failed statement goes in exactly as it
// was, and the server's message and the script's name stay inside their comments.
//
// The input gives a script path, a statement and a message (UTF-16 units, lone surrogates
// included). LogFailure writes the script's header and the failure record into a fresh log;
// it must read: FF FE, the header comment and CR LF, the statement and CR LF, the message's
// comment and CR LF, all UTF-16LE. Each comment, read by the server's rules (a "/*" inside
// opens a nested comment, "*/" closes one), must close exactly at its own end, and holds the
// text it was given with at most blanks put between a "*" and a "/" that stood together.
#include "FuzzCheck.h"
#include "MemoryFile.h"

#include "odbcrun/core/errorlog/ErrorLog.h"
#include "odbcrun/core/text/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace odbcrun;

namespace {

std::u16string Units(const std::string& bytes) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Where the comment that opens at text's start closes: the index just after its "*/", or
// npos when it never does.
size_t CommentEnd(std::u16string_view text) {
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'/' && text[i + 1] == u'*') {
            ++depth;
            ++i;
        } else if (text[i] == u'*' && text[i + 1] == u'/') {
            ++i;
            if (--depth == 0) {
                return i + 1;
            }
        }
    }
    return std::u16string_view::npos;
}

// True when shown is text with blanks put only between a "*" and a "/" (either order).
bool SameButSplitPairs(std::u16string_view shown, std::u16string_view text) {
    size_t at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (at < shown.size() && shown[at] == u' ' && text[i] != u' ' && i > 0 &&
            ((text[i - 1] == u'*' && text[i] == u'/') ||
             (text[i - 1] == u'/' && text[i] == u'*'))) {
            ++at;
        }
        if (at >= shown.size() || shown[at] != text[i]) {
            return false;
        }
        ++at;
    }
    return at == shown.size();
}

// Checks the comment at the start of record: it closes exactly where the record's fixed text
// says, and its inner text is inner with pairs split.
void CheckComment(std::u16string_view comment, std::u16string_view head, std::u16string_view inner,
                  std::u16string_view tail, const char* what) {
    FUZZ_CHECK(CommentEnd(comment) == comment.size(), "the %s comment closes at %zu of %zu", what,
               CommentEnd(comment), comment.size());
    FUZZ_CHECK(comment.starts_with(head) && comment.ends_with(tail) &&
                   comment.size() >= head.size() + tail.size(),
               "the %s comment's frame", what);
    const std::u16string_view shown =
        comment.substr(head.size(), comment.size() - head.size() - tail.size());
    FUZZ_CHECK(SameButSplitPairs(shown, inner), "the %s comment holds [%s] for [%s]", what,
               ToUtf8(std::u16string(shown)).c_str(), ToUtf8(std::u16string(inner)).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // A list file's line can't hold a line end, so neither can a script's path.
    std::u16string script = Units(provider.ConsumeRandomLengthString());
    std::erase(script, u'\n');
    const std::u16string statement = Units(provider.ConsumeRandomLengthString());
    const std::u16string message = Units(provider.ConsumeRemainingBytesAsString());

    static MemoryFile file;
    file.Write("");
    const std::string native = file.Path();
    const std::u16string path(native.begin(), native.end());
    bool first = true;
    const bool logged = LogFailure(path, &first, &script, statement, message, nullptr);
    FUZZ_CHECK(logged && !first, "the failure was not logged");

    std::ifstream in(native, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FUZZ_CHECK(bytes.starts_with("\xFF\xFE") && bytes.size() % 2 == 0, "%zu bytes", bytes.size());
    const std::u16string log = Units(bytes.substr(2));
    FUZZ_CHECK(Utf16Le(log) == bytes.substr(2), "odd bytes");

    // The header: one line, the name shown as the user reads it.
    const size_t headerEnd = log.find(u"\r\n");
    FUZZ_CHECK(headerEnd != std::u16string::npos, "no header line");
    CheckComment(std::u16string_view(log).substr(0, headerEnd), u"/* ===== File '",
                 DisplayName(script), u"' ===== */", "header");

    // The statement exactly as it was, then the message's comment.
    std::u16string_view rest = std::u16string_view(log).substr(headerEnd + 2);
    FUZZ_CHECK(rest.starts_with(statement + u"\r\n"), "the statement changed");
    rest.remove_prefix(statement.size() + 2);
    FUZZ_CHECK(rest.ends_with(u"\r\n"), "the record's end");
    rest.remove_suffix(2);
    CheckComment(rest, u"/* ", message, u" */", "message");
    return 0;
}
