// The output scanner: one piece, random pieces and a plain search must agree.
//
// A few bytes from the input's end choose the pieces the rest arrives in. Fed piece by
// piece, the scanner must say nothing until the first piece after which the output so far
// holds a text of the table, and then give the code of the first row of the table (in
// table order) whose text that output holds, as a plain search over it finds. Fed in one
// piece, it must give the plain search's answer for the whole output.
#include "FuzzCheck.h"

#include "plusrun/core/OutputScanner.h"
#include "plusrun/core/RecognitionTable.h"
#include "plusrun/core/RunResult.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <random>
#include <string>
#include <string_view>

using namespace plusrun;

namespace {

// The code a plain search over the first `length` bytes gives, from where each text
// first ends in the whole output.
int PlainSearch(const std::vector<size_t>& firstEnd, size_t length) {
    for (size_t row = 0; row < kRecognitionTable.size(); ++row) {
        if (firstEnd[row] <= length) {
            return kRecognitionTable[row].m_nResult;
        }
    }
    return RUN_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const uint32_t seed = provider.ConsumeIntegral<uint32_t>();
    const std::string output = provider.ConsumeRemainingBytesAsString();

    std::vector<size_t> firstEnd;
    for (const RecognisedText& row : kRecognitionTable) {
        const size_t at = output.find(row.m_text);
        firstEnd.push_back(at == std::string::npos ? SIZE_MAX : at + row.m_text.size());
    }

    OutputScanner whole;
    const int wholeResult = whole.Scan(output);
    FUZZ_CHECK(wholeResult == PlainSearch(firstEnd, output.size()), "one piece: %d, plain %d",
               wholeResult, PlainSearch(firstEnd, output.size()));

    std::minstd_rand random(seed);
    OutputScanner pieces;
    size_t at = 0;
    while (at < output.size()) {
        const size_t size = random() % 4 == 0 ? random() % 5000 : random() % 60;
        const std::string_view piece = std::string_view(output).substr(at, size);
        at += piece.size();
        const int result = pieces.Scan(piece);
        const int expected = PlainSearch(firstEnd, at);
        FUZZ_CHECK(result == expected, "after %zu bytes: %d, plain %d", at, result, expected);
        if (result != RUN_OK) {
            break;
        }
    }
    return 0;
}
