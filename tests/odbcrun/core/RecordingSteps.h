#pragma once

#include "odbcrun/core/script/ScriptSteps.h"
#include "odbcrun/core/text/TextCodec.h"

#include <functional>
#include <string>
#include <vector>

using namespace odbcrun;

// Writes every step down as one line of text, so a test compares whole transcripts:
// "Begin", "Execute:<batch>" (a script's) or "Data:<statement>" (a data file's), "Commit",
// "Progress 33", "End". onStep, when set, runs after each step is written down.
class RecordingSteps : public ScriptSteps {
public:
    void Begin() override { Add("Begin"); }
    void Execute(std::u16string& statement, const std::u16string* scriptPath) override {
        if (scriptPath) {
            lastScriptPath = *scriptPath;
        }
        Add((scriptPath ? "Execute:" : "Data:") + ToUtf8(statement));
    }
    void Commit() override { Add("Commit"); }
    void Progress(int percent) override { Add("Progress " + std::to_string(percent)); }
    void End() override { Add("End"); }

    std::vector<std::string> steps;
    std::u16string lastScriptPath;
    std::function<void(const std::string& step)> onStep;

private:
    void Add(std::string step) {
        steps.push_back(std::move(step));
        if (onStep) {
            onStep(steps.back());
        }
    }
};
