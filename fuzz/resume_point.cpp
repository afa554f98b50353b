// Where --resume starts: the lines a load writes to the session log (where it runs, each
// script's start with its place, the end lines unless it was killed), written after any
// earlier log, must give back where the load ran, the script a resume starts at and whether
// that script stopped part-way; and the log read in pieces must read as the whole.
//
// The input: a byte for the last script's result (RUN_OK for none), one for how many
// scripts ran, one for the first script of the load, one of flags (1: killed, no end line;
// 2: OS authentication), one for the size of the pieces, then form-feed separated parts:
// the earlier log (any bytes, also read on its own: it must not crash the reader), the
// scripts' names one a line, the database, the user, and a transcript written after each
// start. Names, database, user and transcript hold no '[' (nothing in them reads like a
// stamp) and the names and logon no control characters; a name may stand twice.
//
// The reference: a killed load resumes at the last script that started, part-way. One
// whose last script failed resumes there, part-way unless SQL*Plus never ran it; one that
// ended early without a failure was stopped by the user and resumes at the first script
// not run; one that got through the list has nothing to resume.
#include "FuzzCheck.h"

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

std::string Without(std::string_view text, bool bControls) {
    std::string kept;
    for (const char c : text) {
        if (c != '[' && (!bControls || static_cast<unsigned char>(c) >= 0x20)) {
            kept += c;
        }
    }
    return kept;
}

std::string Entry(std::string_view text) {
    return "[10:00:02-03] " + std::string(text);
}

std::string Summary(const std::optional<LoggedLoad>& load) {
    if (!load) {
        return "none";
    }
    const std::optional<size_t> at = load->ResumeAt();
    return "[" + load->m_strTarget + "] " + (at ? std::to_string(*at) : "-") +
           (at && load->PartWay() ? " part-way" : "") + " last " +
           std::to_string(load->m_nLastStarted) + " " + load->m_strLastStarted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    const int result = data[0] % (RUN_KILLED_BY_USER + 1);
    const size_t ran = data[1] % 8 + 1;
    const size_t first = data[2] % 4;
    const bool bKilled = (data[3] & 1) != 0;
    const bool bOsAuth = (data[3] & 2) != 0;
    const size_t piece = data[4] % 64 + 1;
    const std::vector<std::string_view> parts =
        Split(std::string_view(reinterpret_cast<const char*>(data) + 5, size - 5), '\f', 5);
    const std::string_view earlier = parts[0];
    (void)LastLoggedLoad(earlier);

    const std::string folder = "/out/";
    std::vector<std::string> scripts;
    for (const std::string_view line : Split(parts.size() > 1 ? parts[1] : "", '\n', 64)) {
        std::string name = Without(line, true);
        name.erase(0, name.find_first_not_of('/'));
        if (!name.empty()) {
            scripts.push_back(folder + name);
        }
    }
    if (scripts.size() <= first) {
        return 0;
    }
    const std::string database = Without(parts.size() > 2 ? parts[2] : "", true);
    const std::string user = Without(parts.size() > 3 ? parts[3] : "", true);
    const std::string transcript = Without(parts.size() > 4 ? parts[4] : "", false);

    std::string log(earlier);
    log += Entry(LoadTargetLine(database, user, bOsAuth));
    std::vector<ScriptTally> tallies;
    for (size_t i = first; i < scripts.size() && tallies.size() < ran; ++i) {
        log += Entry(ScriptStartLine(i, scripts.size(), ScriptShortName(scripts[i], folder)));
        // Output that begins as one of the load's own lines would read as one.
        log += Entry("SQL> " + transcript);
        tallies.push_back(ScriptTally{scripts[i], RUN_OK, 0});
    }
    tallies.back().m_nResult = result;
    const size_t last = first + tallies.size() - 1;
    if (!bKilled) {
        log += Entry(RunEndLogText(RunEndLines(tallies, scripts, first, folder)));
    }

    LoggedLoad expected;
    expected.m_strTarget = LoadTarget(database, user, bOsAuth);
    expected.m_nLastStarted = last;
    expected.m_nListed = scripts.size();
    expected.m_strLastStarted = ScriptShortName(scripts[last], folder);
    if (bKilled) {
        expected.m_end = LoggedLoad::NONE;
    } else if (result == RUN_START_FAILED || result == RUN_SCRIPT_NOT_OPENED ||
               result == RUN_SCRIPT_NOT_REGULAR) {
        expected.m_end = LoggedLoad::BEFORE_SCRIPT;
    } else if (result != RUN_OK) {
        expected.m_end = LoggedLoad::IN_SCRIPT;
    } else {
        expected.m_end =
            last + 1 < scripts.size() ? LoggedLoad::AFTER_SCRIPT : LoggedLoad::COMPLETED;
    }

    const std::string whole = Summary(LastLoggedLoad(log));
    FUZZ_CHECK(whole == Summary(expected), "read [%s], expected [%s]", whole.c_str(),
               Summary(expected).c_str());
    LogScanner scanner;
    for (size_t at = 0; at < log.size(); at += piece) {
        scanner.Feed(std::string_view(log).substr(at, piece));
    }
    const std::string pieces = Summary(scanner.Finish());
    FUZZ_CHECK(pieces == whole, "in pieces of %zu [%s], whole [%s]", piece, pieces.c_str(),
               whole.c_str());
    return 0;
}
