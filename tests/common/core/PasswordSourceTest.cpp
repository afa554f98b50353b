/*
 * Checks the order in which FindPassword looks for a password: the variable named by passwordEnv,
 * then the fixed variable, then a prompt through ask. Variables are read through a lookup over
 * each case's map and the prompt goes through a callback, so no real environment or terminal is
 * touched. The first source that is set decides, and an empty value there is refused rather than
 * passed over.
 */
#include "common/core/PasswordSource.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using common::FindPassword;
using common::PasswordSource;

namespace {

struct Case {
    const char* what;
    std::optional<std::string> passwordEnv;
    std::map<std::string, std::string> environment;
    std::optional<std::string> typed; // what a terminal would give; none: no terminal
    bool ok;
    std::string result; // the password, or the reason
};

} // namespace

TEST(PasswordSource, NamedVariableThenFixedOneThenTerminalAndNeverEmpty) {
    const Case cases[] = {
        {"named", "PW", {{"PW", "tiger"}, {"FIXED_PASSWORD", "lion"}}, "typed", true, "tiger"},
        {"fixed", std::nullopt, {{"FIXED_PASSWORD", "lion"}}, "typed", true, "lion"},
        {"typed", std::nullopt, {}, "typed", true, "typed"},
        // A password typed where the variable's name belongs is never repeated.
        {"not set",
         "Login-Pass-15",
         {},
         "typed",
         false,
         "the variable named by --password-env is not set"},
        {"named empty",
         "PW",
         {{"PW", ""}},
         std::nullopt,
         false,
         "the variable PW (--password-env) is empty; a password can't be empty"},
        {"fixed empty",
         std::nullopt,
         {{"FIXED_PASSWORD", ""}},
         "typed",
         false,
         "FIXED_PASSWORD is empty; a password can't be empty"},
        {"typed empty",
         std::nullopt,
         {},
         "",
         false,
         "the password typed is empty; a password can't be empty"},
        {"nowhere",
         std::nullopt,
         {},
         std::nullopt,
         false,
         "--user scott needs a password: name its variable with --password-env, set "
         "FIXED_PASSWORD, or run on a terminal to be asked"},
    };
    for (const Case& c : cases) {
        std::string prompt;
        // The fourth member, ask, starts empty and is filled only for cases with typed text; that
        // is how a case has no terminal.
        PasswordSource source{c.passwordEnv,
                              "FIXED_PASSWORD",
                              [&c](const char* name) -> const char* {
                                  const auto it = c.environment.find(name);
                                  return it == c.environment.end() ? nullptr : it->second.c_str();
                              },
                              {}};
        if (c.typed) {
            source.ask = [&](const std::string& asked, std::string& line) {
                prompt = asked;
                line = *c.typed;
                return true;
            };
        }
        // Starts stale, so a success must overwrite it.
        std::string password = "stale";
        std::string error;
        EXPECT_EQ(FindPassword(source, "scott", password, error), c.ok) << c.what;
        EXPECT_EQ(c.ok ? password : error, c.result) << c.what;
        // Checked for every case: in the not-set case, the text given as the variable's name,
        // which could be a password typed in the wrong place, must not appear in the error.
        EXPECT_EQ(error.find("Login-Pass-15"), std::string::npos) << c.what;
        // A prompt is recorded only where what starts with typed; every other case must finish
        // without asking, even where ask is set.
        EXPECT_EQ(prompt, std::string(c.what).starts_with("typed") ? "Password for scott: " : "")
            << c.what;
    }
}

// An ask that returns false gives an error of its own, distinct from the one for an empty
// password.
TEST(PasswordSource, ATerminalThatGivesNothingIsRefused) {
    const PasswordSource source{std::nullopt, "FIXED_PASSWORD",
                                [](const char*) -> const char* { return nullptr; },
                                [](const std::string&, std::string&) { return false; }};
    std::string password;
    std::string error;
    EXPECT_FALSE(FindPassword(source, "scott", password, error));
    EXPECT_EQ(error, "no password was read for scott");
}
