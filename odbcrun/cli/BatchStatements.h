#pragma once

#include <string>

// The statements the batch mode sends before a run, as the wizard's database page builds
// them, but with the user's values quoted so that any name or path arrives whole: "]"
// doubled inside brackets, "'" doubled inside string literals.

// " use [name]"
std::u16string UseStatement(const std::u16string& name);

// "CREATE DATABASE [name] ON (Name = name_dat, Filename='data') LOG ON (Name=name_log,
// Filename='log')". A logical file name that is not a plain identifier goes in brackets.
std::u16string CreateDatabaseStatement(const std::u16string& name, const std::u16string& dataFile,
                                       const std::u16string& logFile);
