/*
 * Walks the arguments once against the option table, passing each option's value to its take and
 * collecting the other words as operands; the first fault ends the walk.
 */
#include "common/core/OptionParser.h"

#include <algorithm>
#include <set>

namespace common {

namespace {

bool IsOptionWord(const std::string& arg, const OptionRules& rules) {
    if (arg.size() < 2 || arg[0] != '-')
        return false;
    // Without bSingleDashIsOption, "-x" stays an operand, while "--x" is always an option word.
    return arg[1] == '-' || rules.bSingleDashIsOption;
}

} // namespace

bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table,
                  const OptionRules& rules, std::vector<std::string>& operands,
                  std::string& error) {
    operands.clear();
    // given keys on the long name, so "-q" and then "--quiet" count as one option given twice.
    std::set<std::string_view> given;
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (bOptionsEnded || !IsOptionWord(arg, rules)) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
            continue;
        }
        // The name ends at the first "=": "--server=a=b" gives the value "a=b".
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto option = std::find_if(table.begin(), table.end(), [&](const Option& o) {
            return o.name == name || (!o.shortName.empty() && o.shortName == name);
        });
        if (option == table.end()) {
            error = "unknown option " + name;
            return false;
        }
        // A refused option fails before any value is read, so the word after it is never consumed.
        if (!option->refusal.empty()) {
            error = std::string(option->refusal);
            return false;
        }
        std::string value;
        if (option->kind == Option::FLAG) {
            if (eq != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken even if it starts with a dash: "--server --x" gives the value
            // "--x".
            value = args[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        if (!given.insert(option->name).second && option->repeat == Option::ONCE) {
            error = name + " is given twice";
            return false;
        }
        if (option->take && !option->take(value, error))
            return false;
    }
    return true;
}

} // namespace common
