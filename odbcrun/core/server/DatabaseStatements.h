#pragma once

#include <string>

namespace odbcrun {

// The statements that select or create the target database, for the wizard's database
// page and the batch mode. The user's values are quoted so that any name or path arrives
// whole: "]" doubled inside brackets, "'" doubled inside string literals. Ordinary names
// give " use [%s]" and the create statement's usual form unchanged.

// " use [name]"
std::u16string UseStatement(const std::u16string& name);

// "CREATE DATABASE [name] ON (Name = name_dat, Filename='data') LOG ON (Name=name_log,
// Filename='log')". A logical file name that is not a plain identifier goes in brackets.
std::u16string CreateDatabaseStatement(const std::u16string& name, const std::u16string& dataFile,
                                       const std::u16string& logFile);

} // namespace odbcrun
