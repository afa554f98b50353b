/*
 * Parses a Windows-style command line in one left-to-right pass: the program name with its simpler
 * rules first, then a small state machine that tracks the current run of backslashes and a quote
 * count. Characters are appended as they are read, and the backslashes are trimmed back once a
 * following quote shows that some of them were escapes.
 */
#include "plusrun/core/CommandLineSplit.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return args;

    // The program name: no escapes, only one pair of quotes.
    std::string program;
    if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"')
            program += line[i++];
        // An unclosed quote takes the program name to the end of the line.
        if (i < line.size())
            ++i;
    } else {
        while (i < line.size() && !IsBlank(line[i]))
            program += line[i++];
    }
    args.push_back(program);

    std::string arg;
    bool bInArg = false;
    std::size_t backslashes = 0;
    // Quotes seen in the current quoting run: 1 inside quotes, 0 outside; 2 and 3 are the
    // passing states of a run of consecutive quotes.
    int quotes = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c) && quotes == 0) {
            if (bInArg)
                args.push_back(arg);
            arg.clear();
            bInArg = false;
            backslashes = 0;
            ++i;
            continue;
        }
        // Any non-blank character, even a lone pair of quotes, marks an argument, so a pair of
        // quotes on its own yields an empty argument.
        bInArg = true;
        if (c == '\\') {
            arg += c;
            ++backslashes;
            ++i;
            continue;
        }
        if (c != '"') {
            arg += c;
            backslashes = 0;
            ++i;
            continue;
        }
        if (backslashes % 2 == 0) {
            // Example: four backslashes then a quote keep two backslashes and toggle quoting;
            // three backslashes then a quote keep one and add a literal quote.
            arg.resize(arg.size() - backslashes / 2);
            ++quotes;
        } else {
            arg.resize(arg.size() - backslashes / 2 - 1);
            arg += '"';
        }
        backslashes = 0;
        ++i;
        // Example: inside quotes, a doubled quote brings the count to 3, adds one literal quote
        // and leaves quoting; outside, a doubled quote reaches 2 and falls back to 0.
        while (i < line.size() && line[i] == '"') {
            if (++quotes == 3) {
                arg += '"';
                quotes = 0;
            }
            ++i;
        }
        if (quotes == 2)
            quotes = 0;
    }
    // The last argument needs no trailing blank; an unclosed quote keeps what was read.
    if (bInArg)
        args.push_back(arg);
    return args;
}
