/*
 * Exactly five units starting with "08" count as a lost connection; a bare "08" or an empty state
 * does not.
 */
#include "odbcrun/core/server/ConnectionLost.h"

namespace odbcrun {

bool IsConnectionLostState(std::u16string_view sqlState) {
    return sqlState.size() == 5 && sqlState.starts_with(u"08");
}

} // namespace odbcrun
