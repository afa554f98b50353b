#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// One option of a command line, as a program's table declares it.
struct Option {
    // "--name" alone, or "--name VALUE" and "--name=VALUE".
    enum Kind { FLAG, VALUE };
    // How often it may be given: the last value counts, or a second one is refused.
    enum Repeat { LAST_WINS, ONCE };

    std::string_view name; // with its dashes: "--server"
    Kind kind = FLAG;
    Repeat repeat = LAST_WINS;
    // Takes the option's value (empty for one without); false with error set refuses the
    // command line. Called in the order the options are given, so the first fault is told.
    std::function<bool(const std::string& value, std::string& error)> take;
    // Set: the option is known but never accepted, for this reason (a secret that must not
    // be an argument); its value, if any, is not read.
    std::string_view refusal = {};
    // A one-letter form with one dash ("-q"), read when single-dash words are options.
    std::string_view shortName = {};
};

struct OptionRules {
    // A word such as "-x": an option (refused unless the table has it) or an operand, as a
    // file whose name starts with a dash.
    bool bSingleDashIsOption = false;
};

// Reads args against the table: every option through its take, in order; "--" ends the
// options; the other words are operands, in order. "-" alone is always an operand. False
// with a one-line reason in error (without the program's name) at the first fault: an
// unknown option, a missing value, a value given to an option without one, an option
// given twice that may be given once, or what take refuses. A reason names an option by
// its name, never by what followed "=".
bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table,
                  const OptionRules& rules, std::vector<std::string>& operands, std::string& error);

} // namespace common
