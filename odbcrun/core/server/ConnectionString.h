#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// A value as it goes into an ODBC connection string. Plain values go in unchanged; a value
// holding ';', '{', '}', '=' or leading or trailing blanks would end the attribute early or
// add attributes of its own, so it goes inside braces with every '}' doubled.
std::u16string QuoteConnectionValue(std::u16string_view value);

// "DRIVER={driver};Trusted_Connection=yes;SERVER=server;"
std::u16string TrustedConnectionString(std::u16string_view driver, std::u16string_view server);

// "DRIVER={driver};Trusted_Connection=no;SERVER=server;UID=user;PWD=password": no ';'
// after the password, and an empty password leaves "PWD=" at the end. A SQL Server driver
// takes Trusted_Connection=yes for an integrated (Kerberos) login that ignores UID and
// PWD, so a login by name and password must say no.
std::u16string LoginConnectionString(std::u16string_view driver, std::u16string_view server,
                                     std::u16string_view user, std::u16string_view password);

// The first step of a driver browse: "DRIVER=driver".
std::u16string BrowseRequestString(std::u16string_view driver);

// What the user is told when no driver of that name is registered with the driver
// manager, naming odbcinst.ini and ODBCRUN_DRIVER.
std::u16string MissingDriverText(std::u16string_view driver);

// What the user is told when a connect got no answer within its login timeout, naming the
// server (when it is known) and the seconds waited.
std::u16string LoginTimeoutText(std::u16string_view server, unsigned long seconds);

} // namespace odbcrun
