/*
 * Spawns program through posix_spawnp with the current environment, argv being program, then each
 * argument, then a null, and reaps the child from a detached thread that waits on its pid.
 */
#include "odbcrun/sys/StartDetached.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

// The process environment, which no header declares.
extern char** environ;

namespace odbcrun {

int StartDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so it is passed
    // straight back.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return error;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

} // namespace odbcrun
