/*
 * Reports whether standard input and standard error are terminals, and reads a line with echo off
 * when standard input is one.
 */
#include "common/sys/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace common {

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool ReadHiddenLine(const std::string& prompt, std::ostream& err, std::string& line) {
    err << prompt << std::flush;
    termios saved{};
    // On a pipe or file the line is read unchanged, and no mode is set or restored.
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline, so the output moves past the prompt.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH discards input typed before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (haveTerminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    return ok;
}

} // namespace common
