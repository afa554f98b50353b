// Where --resume starts: the last run's end lines, written after any earlier log, must give
// back the script the run stopped at, and that script's place in the list.
//
// The input: a byte for the stopping script's result (RUN_OK for none), a byte for how many
// scripts ran and one for the first script of the run, then form-feed separated parts: the
// earlier log (any bytes, also read on its own: it must not crash the reader), the scripts'
// names one a line, and a byte per script that ran for its error-line count. Names are kept
// as Windows allows them in a folder the batch files name relatively (no control
// characters, none of <>:"\|?*, no leading '/'), and each once.
//
// The reference: the run's end entry is a stamp and RunEndLogText of RunEndLines. A run whose
// last script failed stopped at that script; one that ended early without a failure was
// stopped by the user and resumes at the first script not run; a run that got through the
// list has nothing to resume.
#include "FuzzCheck.h"

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunTally.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace plusrun;

namespace {

class NoFolders : public FolderReader {
public:
    bool Exists(const std::string&) const override { return false; }
    std::vector<std::string> Names(const std::string&) const override { return {}; }
};

std::vector<std::string_view> Split(std::string_view text, char separator, size_t most) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (parts.size() + 1 < most) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(std::min(start, text.size())));
    return parts;
}

std::string WindowsName(std::string_view line) {
    std::string name;
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= 0x20 &&
            std::string_view("<>:\"\\|?*").find(c) == std::string_view::npos) {
            name += c;
        }
    }
    name.erase(0, name.find_first_not_of('/'));
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const int result = data[0] % (RUN_CLIENT_SIGNALLED + 2);
    const size_t ran = data[1] % 8;
    const size_t first = data[2] % 4;
    const std::vector<std::string_view> parts =
        Split(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3), '\f', 3);
    const std::string_view earlier = parts[0];
    (void)LastStopPoint(earlier);

    const std::string folder = "/out/";
    std::vector<std::string> scripts;
    for (const std::string_view line : Split(parts.size() > 1 ? parts[1] : "", '\n', 64)) {
        const std::string name = WindowsName(line);
        if (!name.empty() &&
            std::find(scripts.begin(), scripts.end(), folder + name) == scripts.end()) {
            scripts.push_back(folder + name);
        }
    }
    const std::string_view errorLines = parts.size() > 2 ? parts[2] : "";
    const size_t start = std::min(first, scripts.size());
    std::vector<ScriptTally> tallies;
    for (size_t i = 0; i < ran && start + i < scripts.size(); ++i) {
        ScriptTally tally;
        tally.m_strScript = scripts[start + i];
        tally.m_nErrorLines =
            i < errorLines.size() ? static_cast<unsigned char>(errorLines[i]) % 4 : 0;
        tallies.push_back(tally);
    }
    if (!tallies.empty()) {
        tallies.back().m_nResult = result;
    }

    std::optional<size_t> expected;
    if (!tallies.empty() && result != RUN_OK) {
        expected = start + tallies.size() - 1;
    } else if (start + tallies.size() < scripts.size()) {
        expected = start + tallies.size();
    }
    const std::vector<std::string> lines = RunEndLines(tallies, scripts, start, folder);
    const std::string log = std::string(earlier) + "[10:00:02-03] " + RunEndLogText(lines);

    const std::optional<std::string> stop = LastStopPoint(log);
    FUZZ_CHECK(stop.has_value() == expected.has_value(), "stop point [%s] after [%s]",
               stop ? stop->c_str() : "none", lines.front().c_str());
    if (!expected) {
        return 0;
    }
    FUZZ_CHECK(*stop == scripts[*expected].substr(folder.size()), "stop point [%s] after [%s]",
               stop->c_str(), lines.front().c_str());
    const std::optional<size_t> index = FindScript(scripts, *stop, folder, NoFolders());
    FUZZ_CHECK(index == expected, "script %zu of %zu found for [%s]", index.value_or(999),
               scripts.size(), stop->c_str());
    return 0;
}
