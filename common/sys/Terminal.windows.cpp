#include "common/sys/Terminal.h"

#include <windows.h>

#include <iostream>

namespace common {

namespace {

// A console, not a file or a pipe: only a console has a mode to ask for.
bool IsConsole(DWORD stdHandle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stdHandle), &mode) != 0;
}

} // namespace

bool StdinIsTerminal() {
    return IsConsole(STD_INPUT_HANDLE);
}

bool StderrIsTerminal() {
    return IsConsole(STD_ERROR_HANDLE);
}

bool ReadHiddenLine(const std::string& prompt, std::ostream& err, std::string& line) {
    err << prompt << std::flush;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool haveConsole = GetConsoleMode(input, &saved) != 0;
    if (haveConsole)
        SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (haveConsole) {
        SetConsoleMode(input, saved);
        // The line end the user typed was not echoed either.
        err << "\n" << std::flush;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return ok;
}

} // namespace common
