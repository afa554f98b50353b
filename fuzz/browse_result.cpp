// The driver's browse result against the reference rules, and a round trip.
//
// First byte even: the rest, as UTF-8, is a browse result; the names must be exactly the
// comma-separated choices after the first "SERVER:Server={" up to the next '}' or the end
// (empty ones between commas kept, the last one only when not empty). Odd: the rest is a
// list of names split at NUL bytes (without ',' or '}'); a result built from them around
// other attributes must give them back.
#include "FuzzCheck.h"

#include "odbcrun/core/server/BrowseResult.h"
#include "odbcrun/core/text/TextCodec.h"

#include <string>
#include <string_view>
#include <vector>

using namespace odbcrun;

namespace {

constexpr std::u16string_view kKey = u"SERVER:Server={";

std::vector<std::u16string> ReferenceNames(std::u16string_view text) {
    std::vector<std::u16string> names;
    const size_t key = text.find(kKey);
    if (key == std::u16string_view::npos) {
        return names;
    }
    const std::u16string_view rest = text.substr(key + kKey.size());
    const std::u16string_view list = rest.substr(0, rest.find(u'}'));
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(u',', start);
        if (comma == std::u16string_view::npos) {
            break;
        }
        names.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < list.size()) {
        names.emplace_back(list.substr(start));
    }
    return names;
}

std::string Describe(const std::vector<std::u16string>& names) {
    std::string text;
    for (const std::u16string& name : names) {
        text += "[" + ToUtf8(name) + "]";
    }
    return text;
}

void CheckText(std::u16string_view text) {
    const std::vector<std::u16string> names = ParseBrowseResult(text);
    const std::vector<std::u16string> expected = ReferenceNames(text);
    FUZZ_CHECK(names == expected, "names %s, reference %s", Describe(names).c_str(),
               Describe(expected).c_str());
}

void CheckRoundTrip(std::string_view bytes) {
    std::vector<std::u16string> names;
    std::u16string name;
    for (const char16_t c : FromUtf8(bytes)) {
        if (c == u'\0') {
            names.push_back(name);
            name.clear();
        } else if (c != u',' && c != u'}') {
            name += c;
        }
    }
    names.push_back(name);
    std::u16string text = u"SERVER:Server={";
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i ? u"," : u"") + names[i];
    }
    text += u"};UID:Login ID=?;PWD:Password=?;*APP:AppName=?;*WSID:WorkStation ID=?";
    // A last empty name can't be told from no name at all.
    if (names.back().empty()) {
        names.pop_back();
    }
    const std::vector<std::u16string> parsed = ParseBrowseResult(text);
    FUZZ_CHECK(parsed == names, "parsed %s from %s", Describe(parsed).c_str(),
               ToUtf8(text).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckText(FromUtf8(rest));
    } else {
        CheckRoundTrip(rest);
    }
    return 0;
}
