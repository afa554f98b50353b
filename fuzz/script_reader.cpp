// The script reader and the batch splitter against the reference rules.
//
// The input is a script file's bytes; a few bytes from its end choose how the text is cut
// into pieces for the splitter, where a stop is requested, and whether a run of the input
// is repeated many times so that small inputs still cross the reader's buffers and the
// progress intervals. Checked:
// - the splitter, fed the decoded text in pieces of random sizes, gives exactly the steps
//   of the reference splitter (with a stop between two pieces: those up to the stop);
// - ExecuteFile on the file gives Begin, the reference's batches and commits, and End,
//   with a Progress per 10000 code units and at most one more per batch, rising and within
//   0 to 100.
#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "ReferenceDecoder.h"
#include "ReferenceSplitter.h"
#include "ScriptStepLog.h"

#include "odbcrun/core/script/BatchSplitter.h"
#include "odbcrun/core/script/ExecuteFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <random>

using namespace odbcrun;

namespace {

const std::u16string kScriptPath = u"C:\\out\\script.sql";

void CheckSplitterInPieces(std::u16string_view text, uint32_t seed, uint8_t stopChoice) {
    std::minstd_rand random(seed);
    std::atomic<int> runState{0};
    ScriptStepLog log;
    const UnitProgress meter(text.size());
    BatchSplitter splitter(log, kScriptPath, runState, meter);
    // One time in four a stop before some piece.
    const size_t stopBeforePiece = (stopChoice & 3) == 0 ? stopChoice >> 2 : SIZE_MAX;
    size_t stopAt = std::u16string::npos;
    size_t at = 0;
    bool going = true;
    for (size_t piece = 0; going && at < text.size(); ++piece) {
        // Mostly short pieces, so lines and markers are cut everywhere; some long ones.
        const size_t size =
            random() % 8 == 0 ? 1 + random() % 20000 : 1 + random() % (random() % 2 ? 3 : 40);
        if (piece == stopBeforePiece) {
            runState = 1;
            stopAt = at;
        }
        const std::u16string_view part = text.substr(at, size);
        going = splitter.Scan(part);
        at += part.size();
    }
    if (going) {
        splitter.Finish();
    }
    FUZZ_CHECK(going == (stopAt == std::u16string::npos), "stop at %zu", stopAt);
    const ScriptStepList expected = ReferenceSplitter::Split(text, stopAt);
    FUZZ_CHECK(log.steps == expected, "splitter in pieces:\n%sreference:\n%s",
               Describe(log.steps).c_str(), Describe(expected).c_str());
}

void CheckExecuteFile(const std::string& bytes, std::u16string_view text) {
    static MemoryFile file;
    file.Write(bytes);
    const std::string path = file.Path();
    const std::atomic<int> running{0};
    ScriptStepLog log;
    const int result = ExecuteFile(std::u16string(path.begin(), path.end()), log, running);
    FUZZ_CHECK(result == EXECUTE_FILE_OK, "result %d", result);

    ScriptStepList withoutProgress;
    size_t progressSteps = 0;
    int lastPercent = 0;
    for (const ScriptStep& step : log.steps) {
        if (step.kind != ScriptStep::Progress) {
            withoutProgress.push_back(step);
            continue;
        }
        FUZZ_CHECK(step.percent >= lastPercent && step.percent <= 100, "progress %d after %d",
                   step.percent, lastPercent);
        lastPercent = step.percent;
        ++progressSteps;
    }
    // One per 10000 units, and at most one more after each batch's commit.
    const size_t commits = static_cast<size_t>(
        std::count_if(log.steps.begin(), log.steps.end(),
                      [](const ScriptStep& step) { return step.kind == ScriptStep::Commit; }));
    FUZZ_CHECK(
        progressSteps >= text.size() / 10000 && progressSteps <= text.size() / 10000 + commits,
        "%zu progress steps for %zu units and %zu commits", progressSteps, text.size(), commits);

    ScriptStepList expected{{ScriptStep::Begin, {}, 0}};
    for (const ScriptStep& step : ReferenceSplitter::Split(text)) {
        if (step.kind != ScriptStep::Progress) {
            expected.push_back(step);
        }
    }
    expected.push_back({ScriptStep::End, {}, 0});
    FUZZ_CHECK(withoutProgress == expected, "ExecuteFile:\n%sreference:\n%s",
               Describe(withoutProgress).c_str(), Describe(expected).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const uint32_t seed = provider.ConsumeIntegral<uint32_t>();
    const uint8_t stopChoice = provider.ConsumeIntegral<uint8_t>();
    const uint8_t repeatChoice = provider.ConsumeIntegral<uint8_t>();
    const uint16_t repeatCount = provider.ConsumeIntegral<uint16_t>();
    std::string bytes = provider.ConsumeRemainingBytesAsString();

    // One input in 64 repeats a run of up to four of its bytes up to 20000 times: a long
    // text, so it stays rare.
    if (repeatChoice < 4 && !bytes.empty()) {
        const size_t from = seed % bytes.size();
        const std::string run = bytes.substr(from, 1 + repeatChoice);
        const size_t count = repeatCount % 20001;
        std::string repeated;
        repeated.reserve(run.size() * count);
        for (size_t i = 0; i < count; ++i) {
            repeated += run;
        }
        bytes.insert(from, repeated);
    }

    const std::u16string text = ReferenceDecode(bytes);
    CheckSplitterInPieces(text, seed, stopChoice);
    CheckExecuteFile(bytes, text);
    return 0;
}
