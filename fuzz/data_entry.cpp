// The data entry scan: any text, cut into pieces anywhere, gives the answer the whole text
// gives, and a data entry stops being one once a statement that is no INSERT or session
// setting follows it on a line of its own.
#include "FuzzCheck.h"

#include "odbcrun/core/fast/DataEntry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

using namespace odbcrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t cutEvery = 1 + input.ConsumeIntegralInRange<size_t>(0, 64);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // Bytes as code units, so that every ASCII construct and some others are reached.
    const std::u16string text(bytes.begin(), bytes.end());

    DataEntryScan whole;
    whole.Feed(text);
    const bool isData = whole.Finish();

    DataEntryScan pieces;
    for (size_t at = 0; at < text.size(); at += cutEvery) {
        pieces.Feed(std::u16string_view(text).substr(at, cutEvery));
    }
    FUZZ_CHECK(pieces.Finish() == isData, "cut every %zu units: %d, whole: %d\n", cutEvery, !isData,
               isData);

    if (isData) {
        DataEntryScan more;
        more.Feed(text);
        more.Feed(u"\ngo\nDELETE FROM t\n");
        FUZZ_CHECK(!more.Finish(), "a DELETE after a data entry left it one\n");
    }
    return 0;
}
