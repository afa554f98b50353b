// Command-line splitting, round trip against quoting written from the Windows rules.
//
// First byte even: the rest is a command line. Its arguments, quoted again, must split
// into the same arguments, and a line of nothing but blanks and tabs has none. Odd: the
// rest is a list of arguments split at NUL bytes (the program name without quotes); the
// line they are quoted into must split into exactly them.
#include "FuzzCheck.h"

#include "plusrun/core/CommandLineSplit.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// The program name runs to the first blank unless quoted, and has no escapes.
std::string QuoteProgram(const std::string& program) {
    if (!program.empty() && program.find_first_of(" \t") == std::string::npos &&
        program[0] != '"') {
        return program;
    }
    return '"' + program + '"';
}

// Inside quotes 2n backslashes before a quote stand for n, 2n + 1 for n and the quote;
// backslashes elsewhere stand for themselves.
std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

std::string Join(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        line += i == 0 ? QuoteProgram(args[i]) : ' ' + QuoteArgument(args[i]);
    }
    return line;
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += "[" + arg + "]";
    }
    return text;
}

void CheckRoundTrip(const std::vector<std::string>& args) {
    const std::string line = Join(args);
    const std::vector<std::string> split = SplitCommandLine(line);
    FUZZ_CHECK(split == args, "%s split into %s, not %s", line.c_str(), Describe(split).c_str(),
               Describe(args).c_str());
}

void CheckLine(std::string_view line) {
    const std::vector<std::string> args = SplitCommandLine(line);
    const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
    FUZZ_CHECK(args.empty() == blank, "%zu arguments", args.size());
    // A program name that holds a quote can only have come unquoted, without a blank.
    if (!args.empty() && !(args[0].find('"') != std::string::npos &&
                           args[0].find_first_of(" \t") != std::string::npos)) {
        CheckRoundTrip(args);
    }
}

void CheckArguments(std::string_view bytes) {
    std::vector<std::string> args(1);
    for (const char c : bytes) {
        if (c == '\0') {
            args.emplace_back();
        } else if (!(args.size() == 1 && c == '"')) {
            args.back() += c;
        }
    }
    CheckRoundTrip(args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckLine(rest);
    } else {
        CheckArguments(rest);
    }
    return 0;
}
