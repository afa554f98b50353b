#pragma once

#include "tests/support/ScratchFolder.h"

#include <filesystem>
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
