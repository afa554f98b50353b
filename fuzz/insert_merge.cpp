// The merging of single-row INSERTs, on any batch text.
//
// The input's first byte chooses the most rows of a merged INSERT (1 to 8); the rest is the
// batch, a byte per code unit (bytes above 0x7f standing for non-ASCII text). Checked:
// - a merged batch is shorter than the batch: each merged row drops at least its statement's
//   INSERT ... VALUES and gains one ',';
// - merging is done in one pass: a merged batch has nothing left to merge;
// - with one row at most nothing merges, and a batch left alone is untouched.
#include "FuzzCheck.h"

#include "odbcrun/core/fast/InsertMerge.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace odbcrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t maxRows = 1 + data[0] % 8;
    std::u16string batch;
    batch.reserve(size - 1);
    for (size_t i = 1; i < size; ++i) {
        batch += static_cast<char16_t>(data[i] < 0x80 ? data[i] : 0xc0 + data[i]);
    }

    std::u16string merged = u"untouched";
    if (!MergeInserts(batch, merged, maxRows)) {
        FUZZ_CHECK(merged == u"untouched", "a batch left alone changed the output");
        return 0;
    }
    FUZZ_CHECK(maxRows > 1, "rows merged into INSERTs of at most one row");
    FUZZ_CHECK(merged.size() < batch.size(), "merged %zu code units into %zu", batch.size(),
               merged.size());
    std::u16string again;
    FUZZ_CHECK(!MergeInserts(merged, again, maxRows), "a merged batch merged again");
    return 0;
}
