// The rows a run's output becomes, against the reference rules, whole and in pieces.
//
// The input: a seed for the pieces the output arrives in, a byte that says whether the rest
// is repeated 40 times (so that lines can outgrow OutputRows::kLongestRow), then the output.
// The reference: an empty row first when there is output; the output split at LF, one CR
// just before an LF dropped (a CR at the very end stays), tabs as three blanks, NUL bytes
// left out, empty rows skipped. A line is an error line when it begins with "ORA-", "SP2-",
// "PLS-", "TNS-", "IMP-" or "EXP-" and not with a text of the recognition table. Lines no
// longer than kLongestRow are exactly one row each, however the output is cut; a longer one
// may be shown in pieces, which together read as its row, and it counts once.
#include "FuzzCheck.h"

#include "plusrun/core/OutputLines.h"
#include "plusrun/core/RecognitionTable.h"
#include "plusrun/core/RunView.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace plusrun;

namespace {

class Rows : public RunView {
public:
    void AddRow(std::string_view text) override { m_rows.emplace_back(text); }
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string&) override {}
    void ScrollToEnd() override {}

    std::vector<std::string> m_rows;
};

struct Reference {
    std::vector<std::string> rows;
    int errorLines = 0;
    bool longLine = false;
};

bool ReferenceIsErrorLine(std::string_view line) {
    bool prefix = false;
    for (const std::string_view p : {"ORA-", "SP2-", "PLS-", "TNS-", "IMP-", "EXP-"}) {
        prefix = prefix || line.substr(0, 4) == p;
    }
    for (const RecognisedText& row : kRecognitionTable) {
        if (line.substr(0, row.m_text.size()) == row.m_text) {
            return false;
        }
    }
    return prefix;
}

Reference ReferenceRows(std::string_view output) {
    Reference ref;
    if (output.empty()) {
        return ref;
    }
    ref.rows.emplace_back();
    size_t start = 0;
    for (;;) {
        const size_t end = output.find('\n', start);
        std::string_view line =
            output.substr(start, end == std::string_view::npos ? end : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ref.errorLines += ReferenceIsErrorLine(line) ? 1 : 0;
        ref.longLine = ref.longLine || line.size() > OutputRows::kLongestRow;
        std::string row;
        for (const char c : line) {
            if (c == '\t') {
                row += "   ";
            } else if (c != '\0') {
                row += c;
            }
        }
        if (!row.empty()) {
            ref.rows.push_back(row);
        }
        if (end == std::string_view::npos) {
            return ref;
        }
        start = end + 1;
    }
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row;
    }
    return text;
}

void Check(const Rows& rows, int errorLines, const Reference& ref, const char* how) {
    FUZZ_CHECK(errorLines == ref.errorLines, "%s: %d error lines, %d in the reference", how,
               errorLines, ref.errorLines);
    if (!ref.longLine) {
        FUZZ_CHECK(rows.m_rows == ref.rows, "%s: %zu rows, %zu in the reference", how,
                   rows.m_rows.size(), ref.rows.size());
        return;
    }
    FUZZ_CHECK(!rows.m_rows.empty() && rows.m_rows.front().empty(), "%s: no empty first row", how);
    FUZZ_CHECK(Joined(rows.m_rows) == Joined(ref.rows), "%s: the rows read otherwise", how);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const uint32_t seed = provider.ConsumeIntegral<uint32_t>();
    const size_t repeat = provider.ConsumeIntegral<uint8_t>() % 8 == 0 ? 40 : 1;
    const std::string body = provider.ConsumeRemainingBytesAsString();
    std::string output;
    for (size_t i = 0; i < repeat; ++i) {
        output += body;
    }
    const Reference ref = ReferenceRows(output);

    Rows whole;
    OutputRows wholeRows(whole);
    wholeRows.Add(output);
    wholeRows.Finish();
    Check(whole, wholeRows.ErrorLines(), ref, "whole");

    std::minstd_rand random(seed);
    Rows pieces;
    OutputRows pieceRows(pieces);
    for (size_t at = 0; at < output.size();) {
        const size_t length = random() % 4 == 0 ? random() % 70000 : random() % 60;
        const std::string_view piece = std::string_view(output).substr(at, length);
        at += piece.size();
        pieceRows.Add(piece);
    }
    pieceRows.Finish();
    Check(pieces, pieceRows.ErrorLines(), ref, "in pieces");
    return 0;
}
