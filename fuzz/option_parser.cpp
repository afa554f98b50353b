// The option parser both batch modes read their command lines with: any words against a
// table of every kind of option must give what a reference written from the rules gives
// (accepted or not, the reason, the operands, each value taken in order), and a reason never
// holds what followed "=" (a secret typed as --secret=VALUE): it is a fixed text, or one with a
// name.
//
// The input: a byte whose lowest bit says whether "-x" words are options, then the words,
// separated by line feeds.
//
// The reference: "--" ends the options; a word is an option when it starts with "--", or with
// "-" and one more character where the rules say so; the name is what stands before the first
// "="; an unknown name, a refused option, a value given to a flag, a missing value and a second
// use of a once-only option refuse the line, in the order the words come; the rest are
// operands.
#include "FuzzCheck.h"

#include "common/core/OptionParser.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Taken = std::vector<std::pair<std::string, std::string>>;

struct Spec {
    const char* name;
    bool bValue;
    bool bOnce;
    const char* refusal;
};

constexpr Spec kSpecs[] = {
    {"--flag", false, false, ""},
    {"--first", false, true, ""},
    {"--value", true, false, ""},
    {"--once", true, true, ""},
    {"--nonempty", true, false, ""},
    {"-s", true, false, ""},
    {"--secret", true, false, "give it through the environment"},
};

constexpr const char* kNonEmptyReason = "--nonempty must not be empty";

// The nonempty option refuses an empty value through its take, as a program's check would.
bool Take(const Spec& spec, const std::string& value, Taken& taken, std::string& error) {
    if (std::string(spec.name) == "--nonempty" && value.empty()) {
        error = kNonEmptyReason;
        return false;
    }
    taken.emplace_back(spec.name, value);
    return true;
}

bool Reference(const std::vector<std::string>& words, bool bSingleDash,
               std::vector<std::string>& operands, Taken& taken, std::string& error) {
    std::map<std::string, int> uses;
    bool bEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool bOption =
            !bEnded && word.size() >= 2 && word[0] == '-' && (word[1] == '-' || bSingleDash);
        if (!bOption) {
            operands.push_back(word);
            continue;
        }
        if (word == "--") {
            bEnded = true;
            continue;
        }
        const std::size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        const Spec* spec = nullptr;
        for (const Spec& s : kSpecs)
            if (name == s.name)
                spec = &s;
        if (!spec) {
            error = "unknown option " + name;
            return false;
        }
        if (*spec->refusal) {
            error = spec->refusal;
            return false;
        }
        std::string value;
        if (!spec->bValue && eq != std::string::npos) {
            error = name + " takes no value";
            return false;
        }
        if (spec->bValue) {
            if (eq != std::string::npos) {
                value = word.substr(eq + 1);
            } else if (i + 1 < words.size()) {
                value = words[++i];
            } else {
                error = name + " needs a value";
                return false;
            }
        }
        if (++uses[name] > 1 && spec->bOnce) {
            error = name + " is given twice";
            return false;
        }
        if (!Take(*spec, value, taken, error))
            return false;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += "[" + word + "]";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool bSingleDash = data[0] & 1;
    std::vector<std::string> words(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '\n')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }

    Taken taken;
    std::vector<common::Option> table;
    for (const Spec& spec : kSpecs) {
        common::Option option;
        option.name = spec.name;
        option.kind = spec.bValue ? common::Option::VALUE : common::Option::FLAG;
        option.repeat = spec.bOnce ? common::Option::ONCE : common::Option::LAST_WINS;
        option.refusal = spec.refusal;
        option.take = [&taken, &spec](const std::string& value, std::string& error) {
            return Take(spec, value, taken, error);
        };
        table.push_back(std::move(option));
    }
    common::OptionRules rules;
    rules.bSingleDashIsOption = bSingleDash;
    std::vector<std::string> operands;
    std::string error;
    const bool ok = common::ParseOptions(words, table, rules, operands, error);

    std::vector<std::string> refOperands;
    Taken refTaken;
    std::string refError;
    const bool refOk = Reference(words, bSingleDash, refOperands, refTaken, refError);

    FUZZ_CHECK(ok == refOk, "accepted %d, reference %d: %s", ok, refOk, Joined(words).c_str());
    FUZZ_CHECK(error == refError, "reason '%s', reference '%s'", error.c_str(), refError.c_str());
    FUZZ_CHECK(taken == refTaken, "values taken differ: %s", Joined(words).c_str());
    if (ok)
        FUZZ_CHECK(operands == refOperands, "operands %s, reference %s", Joined(operands).c_str(),
                   Joined(refOperands).c_str());

    // What followed "=" never shows in a reason: every reason is a fixed text, or a fixed
    // text with the name part of one of the words.
    if (!ok) {
        bool bKnownForm = error == kNonEmptyReason;
        for (const Spec& spec : kSpecs)
            bKnownForm = bKnownForm || (*spec.refusal && error == spec.refusal);
        for (const std::string& word : words) {
            const std::string name = word.substr(0, word.find('='));
            for (const std::string& form : {"unknown option " + name, name + " takes no value",
                                            name + " needs a value", name + " is given twice"})
                bKnownForm = bKnownForm || error == form;
        }
        FUZZ_CHECK(bKnownForm, "the reason '%s' is no fixed text with a name", error.c_str());
    }
    return 0;
}
