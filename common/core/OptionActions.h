#pragma once

#include "common/core/OptionParser.h"

#include <string>
#include <string_view>

namespace common {

// What an option's take does in the common cases.

// Stores the option's value in field (a string, or an optional one).
template <class Field> auto StoreValue(Field& field) {
    return [&field](const std::string& value, std::string&) {
        field = value;
        return true;
    };
}

// Raises flag.
inline auto RaiseFlag(bool& flag) {
    return [&flag](const std::string&, std::string&) {
        flag = true;
        return true;
    };
}

// Sets field to value.
template <class T> auto SetTo(T& field, T value) {
    return [&field, value](const std::string&, std::string&) {
        field = value;
        return true;
    };
}

// A flag with a one-letter form too ("--help", "-h") that sets field to value.
template <class T>
Option FlagSetting(std::string_view name, std::string_view shortName, T& field, T value) {
    return {name, Option::FLAG, Option::LAST_WINS, SetTo(field, value), {}, shortName};
}

} // namespace common
