/*
 * Records each callback a ScriptSteps object receives as a ScriptStep value. Lists from the
 * splitter and from ReferenceSplitter can then be compared with == and printed with Describe when
 * they differ.
 */
#pragma once

#include "odbcrun/core/script/ScriptSteps.h"
#include "odbcrun/core/text/TextCodec.h"

#include <string>
#include <vector>

using namespace odbcrun;

// One step of a script as the splitter produces it, kept exactly (statement texts are
// compared unit for unit).
struct ScriptStep {
    // Only Execute fills text and only Progress fills percent, and every other kind leaves them
    // empty and 0. The defaulted == therefore compares whole steps.
    enum Kind { Begin, Execute, Commit, Progress, End } kind;
    std::u16string text; // Execute
    int percent = 0;     // Progress

    bool operator==(const ScriptStep&) const = default;

    std::string Describe() const {
        switch (kind) {
        case Begin:
            return "Begin";
        case Execute:
            return "Execute:" + ToUtf8(text);
        case Commit:
            return "Commit";
        case Progress:
            return "Progress " + std::to_string(percent);
        case End:
            return "End";
        }
        // Reached only for a value outside the enum.
        return "?";
    }
};

using ScriptStepList = std::vector<ScriptStep>;

inline std::string Describe(const ScriptStepList& steps) {
    std::string text;
    for (const ScriptStep& step : steps) {
        text += "  [" + step.Describe() + "]\n";
    }
    return text;
}

// Writes down every step it is given.
class ScriptStepLog : public ScriptSteps {
public:
    void Begin() override { steps.push_back({ScriptStep::Begin, {}, 0}); }
    // The statement is copied into the step, and the second argument is ignored.
    void Execute(std::u16string& statement, const std::u16string*) override {
        steps.push_back({ScriptStep::Execute, statement, 0});
    }
    void Commit() override { steps.push_back({ScriptStep::Commit, {}, 0}); }
    void Progress(int percent) override { steps.push_back({ScriptStep::Progress, {}, percent}); }
    void End() override { steps.push_back({ScriptStep::End, {}, 0}); }

    ScriptStepList steps;
};
