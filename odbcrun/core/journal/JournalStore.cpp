/*
 * Names a list's journal by appending ".journal" to the list file's path.
 */
#include "odbcrun/core/journal/JournalStore.h"

namespace odbcrun {

std::u16string JournalPathFor(const std::u16string& listPath) {
    return listPath + u".journal";
}

} // namespace odbcrun
