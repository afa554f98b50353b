/*
 * Finds and loads the private server's env file once per process. LoadOnce takes the path from
 * PGSERVER_ENV or the build's default, ReadEnvFile parses the file line by line through ParseLine,
 * and each variable is then exported into the environment. Load runs LoadOnce under call_once and
 * caches its result, and any failure reason goes into a shared string that Error returns. The
 * accessors read the environment as it stands, which Load fills in.
 */
#include "tests/support/PrivatePostgres.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#ifndef PGSERVER_ENV_FILE
// An empty default makes LoadOnce report that no env file is known.
#define PGSERVER_ENV_FILE ""
#endif

namespace {

std::string g_strLoadError;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as an empty string.
    return value ? value : "";
}

std::string EnvFilePath() {
    // A PGSERVER_ENV that is set but empty falls back to the build's file.
    if (const char* path = std::getenv("PGSERVER_ENV"); path && *path)
        return path;
    return PGSERVER_ENV_FILE;
}

// One line of an env file: export NAME=VALUE or export NAME='VALUE'; an empty line is
// none. False when the line is neither.
bool ParseLine(const std::string& line, std::map<std::string, std::string>& variables) {
    static const std::string prefix = "export ";
    // A line that does not start with "export " is accepted only when it is empty.
    if (line.compare(0, prefix.size(), prefix) != 0)
        return line.empty();
    const auto eq = line.find('=', prefix.size());
    if (eq == std::string::npos)
        return false;
    const std::string name = line.substr(prefix.size(), eq - prefix.size());
    std::string value = line.substr(eq + 1);
    // Quotes are stripped only when both ends are single quotes: export A='x y' gives "x y", while
    // export A=' keeps the lone quote.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        value = value.substr(1, value.size() - 2);
    if (name.empty())
        return false;
    // A later line for the same name overwrites the earlier one.
    variables[name] = value;
    return true;
}

bool LoadOnce() {
    const std::string path = EnvFilePath();
    if (path.empty()) {
        g_strLoadError = "no env file of the private server is known (set PGSERVER_ENV)";
        return false;
    }
    std::map<std::string, std::string> variables;
    if (!PrivatePostgres::ReadEnvFile(path, variables, g_strLoadError))
        return false;
    // ODBCSYSINI is saved before the export, so a value the file changes can be detected below.
    const std::string odbcSysIni = Env("ODBCSYSINI");
    for (const auto& [name, value] : variables) {
#ifdef _WIN32
        const bool set = _putenv_s(name.c_str(), value.c_str()) == 0;
#else
        // The last argument of setenv overwrites a variable already in the environment.
        const bool set = setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
        if (!set) {
            g_strLoadError = "cannot set " + name;
            return false;
        }
    }
    // The required variables are checked after the export, so they may come from the file or from
    // the environment the process started with.
    for (const char* name : {"PGPORT", "ODBCSYSINI", "PGSERVER_LOGIN_USER"}) {
        if (!std::getenv(name)) {
            g_strLoadError = std::string(name) + " is missing from " + path;
            return false;
        }
    }
    // The driver manager has read ODBCSYSINI before any test code runs.
    if (odbcSysIni != Env("ODBCSYSINI")) {
        // For example, if the process started without ODBCSYSINI and the file sets it, the two
        // values differ and loading fails.
        g_strLoadError = "ODBCSYSINI must name " + Env("ODBCSYSINI") +
                         " before the test starts: run it through ctest or after `. " + path + "`";
        return false;
    }
    return true;
}

} // namespace

bool PrivatePostgres::ReadEnvFile(const std::string& path,
                                  std::map<std::string, std::string>& variables,
                                  std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path + ": is the server started (pgserver start)?";
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // The first unreadable line stops reading; variables parsed before it stay in the map.
        if (!ParseLine(line, variables)) {
            error = "unreadable line in " + path + ": " + line;
            return false;
        }
    }
    return true;
}

bool PrivatePostgres::Load() {
    static std::once_flag once;
    static bool loaded = false;
    // Callers arriving at the same time wait for the single load, and every later call returns
    // that first result, with Error keeping its message.
    std::call_once(once, [] { loaded = LoadOnce(); });
    return loaded;
}

const std::string& PrivatePostgres::Error() {
    return g_strLoadError;
}

std::string PrivatePostgres::TrustedUser() {
    return Env("PGSERVER_TRUSTED_USER");
}
std::string PrivatePostgres::LoginUser() {
    return Env("PGSERVER_LOGIN_USER");
}
std::string PrivatePostgres::LoginPassword() {
    return Env("PGSERVER_LOGIN_PASSWORD");
}
std::string PrivatePostgres::Port() {
    return Env("PGPORT");
}
std::string PrivatePostgres::Host() {
    return Env("PGHOST");
}
