/*
 * Takes a user's password from the first source that applies, in a fixed order, and refuses an
 * empty one, naming where it came from.
 */
#include "common/core/PasswordSource.h"

namespace common {

bool FindPassword(const PasswordSource& source, const std::string& user, std::string& password,
                  std::string& error) {
    password.clear();
    std::string from;
    if (source.passwordEnv) {
        const char* value = source.lookUp(source.passwordEnv->c_str());
        // An unset --password-env variable fails outright rather than falling back to the fixed
        // variable or a prompt.
        if (value == nullptr) {
            error = "the variable named by --password-env is not set";
            return false;
        }
        password = value;
        from = "the variable " + *source.passwordEnv + " (--password-env)";
    } else if (const char* value = source.lookUp(source.fixedVariable.c_str())) {
        password = value;
        from = source.fixedVariable;
    } else if (source.ask) {
        // A failed read fails outright, with no retry.
        if (!source.ask("Password for " + user + ": ", password)) {
            error = "no password was read for " + user;
            return false;
        }
        from = "the password typed";
    } else {
        error = "--user " + user +
                " needs a password: name its variable with --password-env, "
                "set " +
                source.fixedVariable + ", or run on a terminal to be asked";
        return false;
    }
    if (password.empty()) {
        // Refused here: the server would refuse it once per script.
        error = from + " is empty; a password can't be empty";
        return false;
    }
    return true;
}

} // namespace common
