/*
 * Gives the first diagnostic, or a static empty record that lasts for the whole program.
 */
#include "odbcrun/core/server/Outcome.h"

namespace odbcrun {

const Diagnostic& Outcome::First() const {
    static const Diagnostic kNone;
    return m_diagnostics.empty() ? kNone : m_diagnostics.front();
}

} // namespace odbcrun
