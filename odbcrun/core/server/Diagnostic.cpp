/*
 * Joins a diagnostic record's fields into one comma-separated line.
 */
#include "odbcrun/core/server/Diagnostic.h"

#include <algorithm>
#include <string>

namespace odbcrun {

std::u16string DiagnosticLine(const Diagnostic& diagnostic) {
    const std::string native = std::to_string(diagnostic.m_nNative);
    std::u16string text = diagnostic.m_strMessage + u"," + diagnostic.m_strState + u",";
    text.append(native.begin(), native.end());
    // Each line-break unit becomes a blank of its own, so "\r\n" gives two blanks; an empty
    // SQLSTATE leaves two commas side by side.
    std::replace(text.begin(), text.end(), u'\r', u' ');
    std::replace(text.begin(), text.end(), u'\n', u' ');
    return text;
}

} // namespace odbcrun
