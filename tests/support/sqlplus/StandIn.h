#pragma once

#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

// The stand-in SQL*Plus, built with the tests; PLUSRUN_STANDIN_SQLPLUS is its path.
inline std::string StandInPath() {
    return PLUSRUN_STANDIN_SQLPLUS;
}

// Installs the stand-in under `name` (with ".exe" on Windows) in the folder's "bin" and
// returns that client folder (without a trailing separator).
inline std::string InstallStandIn(const ScratchFolder& folder,
                                  const std::string& name = "sqlplus") {
    const std::filesystem::path bin = folder.Path() + "bin";
    std::filesystem::create_directories(bin);
#ifdef _WIN32
    // Windows starts a program by its whole file name, and a copy needs no link rights.
    std::filesystem::copy_file(StandInPath(), bin / (name + ".exe"));
#else
    std::filesystem::create_symlink(StandInPath(), bin / name);
#endif
    return bin.string();
}

#ifndef _WIN32
// Installs, in place of the stand-in under `name` in the folder's "bin", a client that lifts
// the file-size limit it inherits before it becomes the stand-in, and returns that client
// folder: a test that limits the loader's own files (FileSizeLimit) limits nothing else.
inline std::string InstallStandInFreeOfSizeLimit(const ScratchFolder& folder,
                                                 const std::string& name = "sqlplus") {
    const std::filesystem::path client = std::filesystem::path(folder.Path() + "bin") / name;
    std::filesystem::create_directories(client.parent_path());
    std::filesystem::remove(client);
    {
        std::ofstream script(client, std::ios::binary);
        script << "#!/bin/sh\nulimit -S -f \"$(ulimit -H -f)\"\nexec '" << StandInPath()
               << "' \"$@\"\n";
    }
    std::filesystem::permissions(client, std::filesystem::perms::owner_all);
    return client.parent_path().string();
}
#endif
