#pragma once

#include <string>

// The statements the database page sends. What the user typed is quoted so that it
// arrives whole: "]" is doubled inside brackets and "'" inside string literals. Ordinary
// names give " use [%s]" and "CREATE DATABASE [%s] ON (Name = %s_dat, Filename='%s') LOG
// ON (Name=%s_log, Filename='%s')" unchanged.

std::u16string BuildUseStatement(const std::u16string& database);

// A logical file name (database name + "_dat" / "_log") that is not a plain identifier goes
// in brackets too.
std::u16string BuildCreateDatabaseStatement(const std::u16string& database,
                                            const std::u16string& dataFile,
                                            const std::u16string& logFile);
