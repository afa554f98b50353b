#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plusrun {

// The batch mode's command line:
//   plusrun --batch --database NAME [--user NAME [--password-env VAR]] [--client-dir DIR]
//                   [--from SCRIPT | --resume] FOLDER
//   plusrun -h | --help | -V | --version
struct BatchOptions {
    enum Action { RUN, HELP, VERSION };
    Action m_action = RUN;
    bool m_bBatch = false; // --batch, anywhere on the line
    std::string m_strDatabase;
    // Database authentication when set; OS authentication otherwise.
    std::optional<std::string> m_user;
    // The environment variable that holds the password: never the password itself.
    std::optional<std::string> m_passwordEnv;
    // The folder of the SQL*Plus executable; found as the wizard finds it when not given.
    std::optional<std::string> m_clientDir;
    // The script to start at (its connection test runs it), instead of the first.
    std::optional<std::string> m_from;
    // Start at the script where the last run in the session log stopped.
    bool m_bResume = false;
    std::string m_strFolder;
};

// Reads the arguments (the program's name left out); --batch may stand anywhere, and a
// load needs it; help wins wherever it stands. False with strError saying what is wrong.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& strError);

extern const char* const kBatchUsage;

} // namespace plusrun
