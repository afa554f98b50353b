// The arguments SQL*Plus is started with, whatever the user typed.
//
// The first byte chooses the client (bit 0: plus80, else sqlplus) and the authentication
// (bit 1: the operating system's); the rest is the client folder, the user name, the
// password, the database and the script, separated by NUL bytes. Whatever those hold
// (blanks, quotes, '@', '/', line ends), the child gets exactly three arguments: the
// program's path whole, the logon as one argument without the password, and "@" with the
// script; the password (the typed one, or the fixed one of the client's OS logon) is all
// that goes to its standard input, followed by one line end. No command line is parsed on
// this platform any more, so there is no round trip to check.
#include "FuzzCheck.h"

#include "plusrun/core/CommandLine.h"

#include <string>
#include <string_view>
#include <vector>

using namespace plusrun;

namespace {

std::string Describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += "[" + arg + "]";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool plus80 = (data[0] & 1) != 0;
    const bool osAuth = (data[0] & 2) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> fields(1);
    for (const char c : rest) {
        if (c == '\0' && fields.size() < 5) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    fields.resize(5);
    const std::string& bin = fields[0];
    const std::string& user = fields[1];
    const std::string& password = fields[2];
    const std::string& database = fields[3];
    const std::string& script = fields[4];

    const ClientFileNames names{"/plus80", "/sqlplus", "/bin"};
    const SqlPlusCommand command =
        BuildSqlPlusCommand(names, plus80 ? CLIENT_PLUS80 : CLIENT_SQLPLUS, osAuth, bin, user,
                            password, database, script);

    std::string logon;
    std::string input;
    if (!osAuth) {
        logon = user + "@" + database;
        input = password;
    } else if (plus80) {
        logon = "system@" + database;
        input = "vintner";
    } else {
        logon = "sys@" + database + " as sysdba";
        input = "qoz";
    }
    const std::vector<std::string> expected = {bin + (plus80 ? "/plus80" : "/sqlplus"), logon,
                                               "@" + script};
    FUZZ_CHECK(command.m_args == expected, "arguments %s, not %s", Describe(command.m_args).c_str(),
               Describe(expected).c_str());
    FUZZ_CHECK(command.m_strInput == input + "\n", "standard input [%s]",
               command.m_strInput.c_str());
    FUZZ_CHECK(command.m_strScript == script, "script [%s]", command.m_strScript.c_str());
    return 0;
}
