#pragma once

#include <string>

namespace odbcrun {

// One diagnostic record, field by field, as the driver gave it.
struct Diagnostic {
    std::u16string m_strState; // SQLSTATE, five characters; empty when none could be read
    int m_nNative = 0;         // the server's own error number
    std::u16string m_strMessage;
};

// "message,SQLSTATE,native" on one line: line breaks in the message become blanks.
std::u16string DiagnosticLine(const Diagnostic& diagnostic);

} // namespace odbcrun
