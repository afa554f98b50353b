#pragma once

#include "plusrun/core/OutputScanner.h"

#include <string>
#include <string_view>

// The captured output of one SQL*Plus run, in arrival order, and what it has been found to
// hold.
class Transcript {
public:
    // Appends one chunk read from the child, up to its first NUL byte (the rest of that
    // chunk is dropped). Returns the code of the recognised text the output now holds, or
    // RUN_OK.
    int Append(std::string_view chunk);

    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
    OutputScanner m_scanner;
};
