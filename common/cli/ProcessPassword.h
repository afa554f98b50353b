#pragma once

#include "common/core/PasswordSource.h"

#include <optional>
#include <ostream>
#include <string>

namespace common {

// The password source of this process: its environment, and standard input when it is a
// terminal, asked with echo off and the prompt on err.
PasswordSource ProcessPasswordSource(const std::optional<std::string>& passwordEnv,
                                     const std::string& fixedVariable, std::ostream& err);

} // namespace common
