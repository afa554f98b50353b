#pragma once

#include <functional>
#include <optional>
#include <string>

namespace common {

// Where a database user's password comes from, in this order: the environment variable
// --password-env names; else the program's fixed variable (ODBCRUN_PASSWORD,
// PLUSRUN_PASSWORD), when set; else asked for on a terminal. It is never an argument.
struct PasswordSource {
    std::optional<std::string> passwordEnv; // --password-env's value: a variable's name
    std::string fixedVariable;              // the program's own variable
    // The environment; null for a variable that is not set.
    std::function<const char*(const char* name)> lookUp;
    // Asks with prompt and reads a line; empty when there is no terminal to ask on.
    std::function<bool(const std::string& prompt, std::string& line)> ask;
};

// Finds user's password. False, with a reason in error that never holds the text typed as
// --password-env's value (a password typed where the name belongs), when the variable is
// not set, when the password found is empty, or when there is none and nothing to ask on.
bool FindPassword(const PasswordSource& source, const std::string& user, std::string& password,
                  std::string& error);

} // namespace common
